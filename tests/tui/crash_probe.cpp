// A program that brings up the terminal view as Tickerlens does and then goes
// the way its argument names: a write to a wild address, a write past a heap
// block (a sanitizer's report), abort, a stack overflow, SIGTERM to itself,
// or a plain return, after printing a line. The restore tests run it in
// a pseudo-terminal and look at what the terminal is left with.
#include <proto/exec.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An address no program owns, but not null: a real fault, which no sanitizer check stops first.
volatile int *Nowhere = reinterpret_cast<volatile int *>(16);

int Deeper(int depth)
{
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    return Deeper(depth + 1) + room[0];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || !OpenLibrary("muimaster.library", 19)) {
        std::printf("no view\n");
        return 2;
    }
    const char *how = argv[1];
    std::printf("printed before the end\n"); // caught while the screen is up; every way out writes it
    std::fflush(stdout);
    if (std::strcmp(how, "wild") == 0)
        *Nowhere = 1;
    else if (std::strcmp(how, "heap") == 0) {
        volatile char *one = new char[1];
        one[argc] = 1; // past its end: a sanitizer's report, where one watches
        delete[] one;
    }
    else if (std::strcmp(how, "abort") == 0)
        std::abort();
    else if (std::strcmp(how, "overflow") == 0)
        return Deeper(0);
    else if (std::strcmp(how, "term") == 0)
        raise(SIGTERM);
    return 0; // "exit": the view's atexit guard gives the terminal back
}
