// Thread cancellation on glibc unwinds the cancelled thread's stack with an
// exception that must reach the thread's start. libstdc++ lets catch (...)
// stop it, so a wall that catches everything first rethrows it; libc++ runs
// only cleanups during a forced unwind, and bionic has no cancellation at
// all, so there is nothing to let through there.
//
//   try { ... } OLVA_LET_FORCED_UNWIND_THROUGH catch (...) { ... }
#pragma once

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#define OLVA_LET_FORCED_UNWIND_THROUGH \
    catch (abi::__forced_unwind&)      \
    {                                  \
        throw;                         \
    }
#else
#define OLVA_LET_FORCED_UNWIND_THROUGH
#endif
