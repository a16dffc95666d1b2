// The Android log: the real one on Android and wherever liblog is installed
// (OLVA_WITH_LIBLOG, set by CMakeLists.txt), a stand-in elsewhere.
#pragma once

#if defined(__ANDROID__) || defined(ANDROID) || defined(OLVA_WITH_LIBLOG)
#include <android/log.h>
#else
#include "platform/android_log_stub.h"
#endif
