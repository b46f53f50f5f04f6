// Starts fontconfig and ends without taking it down, as every program on the
// desktop view does: the caches it keeps until exit are no leak of ours, and
// a sanitizer build's leak check passes only with the suppressions of
// scripts/lsan.supp in force. Exit 0, else the leak check's code.
#include <fontconfig/fontconfig.h>

int main()
{
    return FcInit() ? 0 : 2;
}
