// The settings of the toolkit's configuration window, kept in the
// application's "<base>.mui" set that both views share: each window owns
// some of its keys (the desktop its fonts, the terminal its colours, both the
// table's look) and a save writes only those, so what the other view stored
// stays. SaveViewSettings is the one save of both windows and says when it
// could not write, as the program's own settings window does.
#include <platform/present.h>
#include <platform/store.h>

#include <ixemul/stdio.h>

namespace platform::present {

namespace {

std::string SetName(const std::string &baseName) { return baseName + ".mui"; }

} // namespace

std::map<std::string, std::string> LoadViewSettings(const std::string &baseName)
{
    std::map<std::string, std::string> values;
    StoreLoad(SetName(baseName), StorePlace::EnvArc, values);
    StoreLoad(SetName(baseName), StorePlace::Env, values); // the session's win, key by key
    return values;
}

bool SaveViewSettings(const std::string &baseName, bool permanent, const std::map<std::string, std::string> &owned)
{
    // The saved set first: when it cannot be written the session's stays as it was too.
    bool saved = (!permanent || StoreUpdate(SetName(baseName), StorePlace::EnvArc, owned)) &&
                 StoreUpdate(SetName(baseName), StorePlace::Env, owned);
    if (!saved)
        ixemul_printf("Settings not saved: %s\n", StoreSaveError().c_str());
    return saved;
}

} // namespace platform::present
