// What -D_FORTIFY_SOURCE makes of snprintf into a buffer of known size,
// written out so that every build type imports it: glibc's __snprintf_chk,
// whose name Android's libc has too.
#include <stddef.h>

int __snprintf_chk(char* out, size_t size, int flag, size_t out_size, const char* format, ...);

int olva_imports_fortified(const char* text)
{
    char buffer[16];
    return __snprintf_chk(buffer, sizeof buffer, 1, sizeof buffer, "%s", text);
}
