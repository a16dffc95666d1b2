#!/usr/bin/env bash
# Builds everything the default preset builds but the benchmarks with clang
# and libc++ (the C++ runtime Android's NDK ships) and runs the whole test
# suite: through ctest, then every test program whole and shuffled, as
# scripts/test.sh does for the default build. JsonCpp and GoogleTest are
# built against libc++ first (scripts/libcxx_deps.sh, cached in build/).
#
#   scripts/libcxx.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/libcxx_deps.sh

echo "== libcxx: configure and build"
cmake --preset libcxx >/dev/null
cmake --build --preset libcxx
echo "== libcxx: test"
ctest --preset libcxx -j2
echo "== libcxx: test programs whole and shuffled"
scripts/test_whole.sh build/libcxx
