#!/usr/bin/env bash
# Builds the thread rules test and the library's internals under
# ThreadSanitizer (its own build directory, build/tsan) and runs it.
#
#   scripts/tsan.sh             # preset "tsan"
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

echo "== tsan: configure"
cmake --preset tsan >/dev/null

echo "== tsan: build"
cmake --build --preset tsan -j"${JOBS:-2}" --target thread_rules_test

echo "== tsan: test"
# Any report fails the test: the process exits with TSan's exit code.
ctest --preset tsan
