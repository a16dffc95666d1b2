// Calls only what Android's C libraries have, some under glibc's own names:
// errno (__errno_location) and sscanf (__isoc99_sscanf).
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int compare(const void* a, const void* b)
{
    return *(const int*)a - *(const int*)b;
}

int olva_imports_listed(const char* text)
{
    int values[2] = {0, 0};
    if (sscanf(text, "%d %d", &values[0], &values[1]) != 2) {
        fprintf(stderr, "%s\n", strerror(errno));
        return -1;
    }
    qsort(values, 2, sizeof values[0], compare);
    void* self = dlopen(getenv("OLVA_IMPORTS_UNUSED"), RTLD_NOW);
    if (self != NULL) {
        dlclose(self);
    }
    return values[0];
}
