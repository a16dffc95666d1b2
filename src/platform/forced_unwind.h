// Thread cancellation on glibc unwinds the cancelled thread's stack with an
// exception that must reach the thread's start. libstdc++ lets catch (...)
// stop it, so a wall that catches everything first rethrows it; libc++ runs
// only cleanups during a forced unwind, and bionic has no cancellation at
// all, so there is nothing to let through there.
//
//   OLVA_HOLDS_FORCED_UNWIND_CATCH int f() {
//       try { ... } OLVA_LET_FORCED_UNWIND_THROUGH catch (...) { ... }
//   }
//
// libstdc++ hands that catch clause no object, and UndefinedBehaviorSanitizer
// reports the reference bound to it; the function that holds the clause
// opts out of that one check.
#pragma once

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#define OLVA_LET_FORCED_UNWIND_THROUGH \
    catch (abi::__forced_unwind&)      \
    {                                  \
        throw;                         \
    }
#define OLVA_HOLDS_FORCED_UNWIND_CATCH __attribute__((no_sanitize("null")))
#else
#define OLVA_LET_FORCED_UNWIND_THROUGH
#define OLVA_HOLDS_FORCED_UNWIND_CATCH
#endif
