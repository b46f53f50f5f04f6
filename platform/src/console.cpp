// The console: the layer's printf writes standard output, as the C library's
// does, and also sets the console line of every live application object
// (MUIA_Application_Console), which the view shows at the bottom of the main
// window. The line is the text printed since the last line end, or the last
// whole line when nothing followed it; NewInput empties it at each command.
#include "layer.h"
#include "object.h"

#include <ixemul/stdio.h>
#undef printf

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Longer lines are cut: the console shows one line, not a log.
const size_t ConsoleLineMax = 512;
// Most messages fit here; longer ones are formatted again into a string.
const size_t PrintBufferSize = 256;

std::string Partial; // printed since the last line end
std::string Last;    // the last whole line
bool Printing = false; // Show is setting a printed line

void AppendByte(std::string &line, unsigned char byte)
{
    if (line.size() < ConsoleLineMax)
        line += static_cast<char>(byte);
}

// A full line may end inside a UTF-8 sequence: that piece goes.
void TrimCutSequence(std::string &line)
{
    if (line.size() < ConsoleLineMax)
        return;
    size_t at = line.size();
    while (at > 0 && (static_cast<unsigned char>(line[at - 1]) & 0xC0) == 0x80)
        --at;
    if (at > 0 && static_cast<unsigned char>(line[at - 1]) >= 0xC0) {
        unsigned char lead = static_cast<unsigned char>(line[at - 1]);
        size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (line.size() - (at - 1) < need)
            line.resize(at - 1);
    }
}

void Show(const std::string &line)
{
    Printing = true;
    for (Object *root : LiveRoots())
        if (IsLive(root) && root->IsA(Kind::Application))
            SetOne(root, MUIA_Application_Console, reinterpret_cast<IPTR>(line.c_str()), true);
    Printing = false;
}

} // namespace

void Console_Printed(const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            TrimCutSequence(Partial);
            Last.swap(Partial);
            Partial.clear();
        } else if (byte == '\r') {
            Partial.clear(); // a terminal starts the line over
        } else if (byte == '\t') {
            AppendByte(Partial, ' ');
        } else if (byte >= 0x20 && byte != 0x7F) {
            AppendByte(Partial, byte);
        }
    }
    TrimCutSequence(Partial);
    Show(Partial.empty() ? Last : Partial);
}

bool Console_Printing() { return Printing; }

void Console_Clear()
{
    Partial.clear();
    Last.clear();
}

void ResetConsole() { Console_Clear(); }

} // namespace platform

int ixemul_printf(const char *format, ...)
{
    char small[platform::PrintBufferSize];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    std::string large;
    const char *text = small;
    if (length >= static_cast<int>(sizeof small)) {
        large.resize(static_cast<size_t>(length) + 1);
        vsnprintf(large.data(), large.size(), format, again);
        text = large.c_str();
    }
    va_end(again);
    if (length < 0)
        return length;
    size_t size = static_cast<size_t>(length);
    if (fwrite(text, 1, size, stdout) != size)
        length = -1;
    fflush(stdout); // a message is seen at once, also when standard output is a pipe
    platform::Console_Printed(text, size);
    return length;
}
