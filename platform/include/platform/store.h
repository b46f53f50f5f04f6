// The toolkit's settings store: named sets of key/value texts in ENV: (the
// running system's settings) or ENVARC: (permanent). The application object
// keeps its objects' settings here, the desktop view its own settings and
// window places.
// A save replaces the old set atomically; a load of a missing, unreadable or
// corrupt set returns false and leaves `values` as it was.
#pragma once

#include <map>
#include <string>

namespace platform {

enum class StorePlace { Env, EnvArc };

// `name` is a file name within the place, e.g. the application's base name.
bool StoreSave(const std::string &name, StorePlace place, const std::map<std::string, std::string> &values);
bool StoreLoad(const std::string &name, StorePlace place, std::map<std::string, std::string> &values);
// After a StoreSave that returned false: "PATH: REASON", the file or folder
// that could not be written and the system's words; empty after a success.
const std::string &StoreSaveError();

} // namespace platform
