// Calls two functions that glibc has and Android's C library does not.
#define _GNU_SOURCE
#include <stdlib.h>

static int compare(const void* a, const void* b, void* context)
{
    (void)context;
    return *(const int*)a - *(const int*)b;
}

int olva_imports_glibc_only(int* values, size_t count)
{
    if (secure_getenv("OLVA_IMPORTS_UNUSED") != NULL) {
        return -1;
    }
    qsort_r(values, count, sizeof *values, compare, NULL);
    return 0;
}
