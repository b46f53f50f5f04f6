// The toolkit's texts, read once for both views: a Text's escape codes and
// highlighted character (ParseText), a requester's gadget string
// (ParseGadgets: "|" between gadgets, "*" the default, "_" before the key
// letter; answers 1, 2, ... from the left and 0 for the last) and its lines,
// and what the toolkit's about window says (AboutOf, "$VER: " taken off).
#include "attr.h"

#include <curl/curl.h>
#include <libraries/mui.h>
#include <platform/present.h>

#include <cctype>
#include <cwctype>

#ifndef TICKERLENS_VERSION
// Used when the build defines no version. It has to be a string literal, as AboutOf joins it to
// the literal before it.
#define TICKERLENS_VERSION "0.1"
#endif

namespace platform::present {

namespace {

// The code point of the UTF-8 character at `text` (a byte that starts none stands for itself).
LONG CodePoint(const std::string &text, size_t at)
{
    unsigned c = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character. For 0xC3 0xA9, 0xC3 >> 5 is 6, so one follows: 3 << 6 | 0x29 gives 0xE9.
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // ASCII, stray bytes and a sequence cut off by the end of the text all return the byte itself,
    // before anything past the end is read.
    if (more <= 0 || at + static_cast<size_t>(more) >= text.size())
        return static_cast<LONG>(c);
    unsigned code = more == 1 ? (c & 0x1F) : more == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= more; ++k) {
        unsigned next = static_cast<unsigned char>(text[at + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return static_cast<LONG>(c);
        code = (code << 6) | (next & 0x3F);
    }
    return static_cast<LONG>(code);
}

Gadget GadgetOf(std::string name, bool &isDefault)
{
    Gadget gadget;
    // The star counts only as the very first character; elsewhere it stays in the label.
    isDefault = !name.empty() && name[0] == '*';
    if (isDefault)
        name.erase(0, 1);
    size_t mark = name.find('_');
    // An underscore at the very end has no letter to mark and stays in the label.
    if (mark != std::string::npos && mark + 1 < name.size()) {
        name.erase(mark, 1);
        // With the underscore erased, `mark` is the byte index of the key letter itself: "*_Save"
        // becomes "Save" with key 0 and key code 's'.
        gadget.key = mark;
        gadget.keyCode = static_cast<LONG>(std::towlower(static_cast<wint_t>(CodePoint(name, mark))));
    }
    gadget.label = name;
    return gadget;
}

} // namespace

ParsedText ParseText(CONST_STRPTR preParse, CONST_STRPTR contents, LONG hiChar)
{
    ParsedText parsed;
    std::string all = std::string(preParse ? preParse : "") + (contents ? contents : "");
    for (size_t i = 0; i < all.size(); ++i) {
        // An escape as the last character has no code after it and is kept as text.
        if (all[i] != '\033' || i + 1 >= all.size()) {
            parsed.text += all[i];
            continue;
        }
        // Steps over the code letter as well, so neither it nor the escape reaches the text. Of
        // several alignment codes the last one holds.
        char code = all[++i];
        if (code == 'c')
            parsed.align = Align::Centre;
        else if (code == 'r')
            parsed.align = Align::Right;
        else if (code == 'l')
            parsed.align = Align::Left;
        else if ((code == 'I' || code == 'P') && i + 1 < all.size() && all[i + 1] == '[') {
            // Without a closing bracket the rest of the text is dropped.
            size_t end = all.find(']', i);
            i = end == std::string::npos ? all.size() : end; // images and pens: nothing to show
        }
        // other codes (bold, italic) only change the look: dropped
    }
    // Zero means no highlighted character. Only ASCII ones are looked for, since the text is
    // compared byte by byte; the first match, in either case, becomes the key's byte index.
    int wanted = std::tolower(static_cast<int>(hiChar & 0xFF));
    for (size_t i = 0; hiChar && wanted < 0x80 && i < parsed.text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(parsed.text[i])) == wanted) {
            parsed.key = i;
            break;
        }
    return parsed;
}

ParsedText TextOf(struct Object *text)
{
    // Stays zero, so nothing is highlighted, when the object does not deliver the attribute.
    IPTR hiChar = 0;
    GetAttr(MUIA_Text_HiChar, text, &hiChar);
    return ParseText(TextAttr(text, MUIA_Text_PreParse), TextAttr(text, MUIA_Text_Contents), static_cast<LONG>(hiChar));
}

Gadgets ParseGadgets(CONST_STRPTR text)
{
    Gadgets parsed;
    // A null or empty string gives a single "OK", which as the last gadget answers 0.
    std::string all = text && text[0] ? text : "OK";
    size_t start = 0;
    for (;;) {
        size_t end = all.find('|', start);
        bool isDefault = false;
        parsed.gadgets.push_back(GadgetOf(all.substr(start, end == std::string::npos ? end : end - start), isDefault));
        // If several gadgets carry a star, the last of them is the default.
        if (isDefault)
            parsed.chosen = static_cast<int>(parsed.gadgets.size()) - 1;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    size_t count = parsed.gadgets.size();
    // "Yes|No|Cancel" answers 1, 2 and 0; a single gadget answers 0.
    for (size_t i = 0; i < count; ++i)
        parsed.gadgets[i].answer = i + 1 == count ? 0 : static_cast<LONG>(i + 1);
    return parsed;
}

int GadgetOfKey(const Gadgets &gadgets, LONG key)
{
    // Folded the same way as keyCode in GadgetOf, so that the two can be compared directly.
    LONG wanted = key >= 0 && key < 0x110000 ? static_cast<LONG>(std::towlower(static_cast<wint_t>(key))) : key;
    // A keyCode of zero marks a gadget without a key and is passed over; of two gadgets with the
    // same key the left one wins.
    for (size_t i = 0; i < gadgets.gadgets.size(); ++i)
        if (gadgets.gadgets[i].keyCode && gadgets.gadgets[i].keyCode == wanted)
            return static_cast<int>(i);
    return -1;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Only empty lines at the end go: "a\n\nb\n" gives "a", "" and "b", and an empty text gives no
    // lines at all.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string VersionText(CONST_STRPTR version)
{
    std::string text = version ? version : "";
    // Searching backwards from position 0 tests the very start alone, so the marker further in is
    // left alone.
    if (text.rfind("$VER: ", 0) == 0)
        text.erase(0, 6);
    return text;
}

About AboutOf(struct Object *aboutWindow, const char *viewName, const std::vector<std::string> &builtOn)
{
    About about;
    about.heading = std::string("Tickerlens toolkit layer (") + viewName + ") " TICKERLENS_VERSION;
    IPTR app = 0;
    if (aboutWindow)
        GetAttr(MUIA_Aboutmui_Application, aboutWindow, &app);
    struct Object *application = reinterpret_cast<struct Object *>(app);
    CONST_STRPTR title = TextAttr(application, MUIA_Application_Title);
    std::string version = VersionText(TextAttr(application, MUIA_Application_Version));
    // The version text stands in for the title when there is one, but without a title the line is
    // left out altogether.
    if (title && title[0])
        about.lines.push_back("Showing: " + (version.empty() ? std::string(title) : version));
    about.lines.insert(about.lines.end(), builtOn.begin(), builtOn.end());
    // libcurl's own string, which names its version and the libraries it was built with.
    about.lines.push_back(curl_version());
    return about;
}

} // namespace platform::present
