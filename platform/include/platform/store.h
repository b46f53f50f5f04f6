// The toolkit's settings store: named sets of key/value texts in ENV: (the
// running system's settings) or ENVARC: (permanent). The application object
// keeps its objects' settings here, the views their own settings (both in
// one "<base>.mui" set) and the desktop view its window places.
// A save replaces the old set atomically, an update changes some of its keys
// atomically; a load of a missing, unreadable or corrupt set returns false
// and leaves `values` as it was.
#pragma once

#include <map>
#include <string>

namespace platform {

enum class StorePlace { Env, EnvArc };

// `name` is a file name within the place, e.g. the application's base name.
bool StoreSave(const std::string &name, StorePlace place, const std::map<std::string, std::string> &values);
bool StoreLoad(const std::string &name, StorePlace place, std::map<std::string, std::string> &values);
// Puts `changes` into the stored set and keeps every other key it holds: the
// set is read, changed and written back under the lock of the save, so two
// programs changing one set at once lose neither's keys. A set that is
// missing, or that no load would take, starts empty; one that cannot be read
// is not written over. Fails as StoreSave does.
bool StoreUpdate(const std::string &name, StorePlace place, const std::map<std::string, std::string> &changes);
// After a StoreSave or StoreUpdate that returned false: "PATH: REASON", the
// file or folder that could not be had and the system's words; empty after a success.
const std::string &StoreSaveError();

} // namespace platform
