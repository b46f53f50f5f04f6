// intuition.library of this layer, and the toolkit's requester: the hook
// gate (CallHookPkt), DisplayBeep and MUI_RequestA, the last two through
// vectors (layer.h) that testsupport/ takes over to keep what tests read.
// Every hook the layer calls goes through CallHookPkt.
#include "layer.h"

#include <libraries/mui.h>
#include <platform/view.h>
#include <proto/intuition.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// The toolkit's text formatting: %s %d %ld %u %lu %x %lx %c %%, one word per argument.
std::string FormatRequest(CONST_STRPTR format, const IPTR *params)
{
    std::string out;
    size_t next = 0;
    for (const char *at = format; *at; ++at) {
        if (*at != '%' || !params) {
            out += *at;
            continue;
        }
        const char *spec = at + 1;
        if (*spec == '%') {
            out += '%';
            at = spec;
            continue;
        }
        if (*spec == 'l')
            ++spec;
        char piece[32]; // a number of any width fits
        IPTR word = params[next];
        switch (*spec) {
        case 's': {
            const char *text = reinterpret_cast<const char *>(word);
            out += text ? text : "";
            break;
        }
        case 'd': snprintf(piece, sizeof piece, "%" PRId32, static_cast<int32_t>(word)); out += piece; break;
        case 'u': snprintf(piece, sizeof piece, "%" PRIu32, static_cast<uint32_t>(word)); out += piece; break;
        case 'x': snprintf(piece, sizeof piece, "%" PRIx32, static_cast<uint32_t>(word)); out += piece; break;
        case 'c': out += static_cast<char>(word); break;
        default: out.append(at, spec + (*spec ? 1 : 0)); at = *spec ? spec : spec - 1; continue;
        }
        ++next;
        at = spec;
    }
    return out;
}

LONG OwnRequest(struct Object *app, struct Object *window, CONST_STRPTR title, CONST_STRPTR gadgets,
               CONST_STRPTR text)
{
    return CurrentView()->Request(app, window, title, gadgets, text);
}

void OwnBeep() { CurrentView()->Beep(); }

} // namespace

constinit RequestEntry *RequestVector = OwnRequest;
constinit BeepEntry *BeepVector = OwnBeep;

} // namespace platform

using namespace platform;

IPTR CallHookPkt(struct Hook *hook, APTR object, APTR message)
{
    if (!hook || !hook->h_Entry)
        return 0;
    const struct EmulLibEntry *entry = reinterpret_cast<const struct EmulLibEntry *>(hook->h_Entry);
    if (entry->Trap != TRAP_LIB || !entry->Func)
        return 0;
    return entry->Func(hook, object, message);
}

void DisplayBeep(struct Screen *) { BeepVector(); }

LONG MUI_RequestA(struct Object *app, struct Object *window, ULONG, CONST_STRPTR title, CONST_STRPTR gadgets,
                  CONST_STRPTR format, APTR params)
{
    std::string text = FormatRequest(format ? format : "", static_cast<const IPTR *>(params));
    return RequestVector(app, window, title ? title : "", gadgets ? gadgets : "", text.c_str());
}
