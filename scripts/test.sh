#!/usr/bin/env bash
# Runs every test: installs what is missing, builds under AddressSanitizer
# and UndefinedBehaviorSanitizer, starts a private MariaDB server through the
# CTest fixture, runs the tests and stops the server; then runs the
# concurrency tests again under ThreadSanitizer. Between the two, it builds
# the programs and libraries at -O2 with warnings as errors, and compiles
# the libraries with clang, so the project keeps building with both.
#
#   scripts/test.sh [CTEST_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
jobs=$(nproc)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# mariadbd and the system tools are not built with the sanitizers.
# Benchmarks are built (not run) so they keep compiling.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=address,undefined -DNUV_BUILD_BENCH=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 "$@")

# g++ at -O2 sees what the -O0 build above cannot (format and string
# truncation, array bounds): the programs, tools and libraries build as the
# demo builds them, with warnings as errors. Tests and benchmarks are left
# out of this build to keep it within the CI time.
cmake -S . -B build-werror -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_WERROR=ON -DNUV_BUILD_TESTS=OFF \
  -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build build-werror -j "$jobs" >build-werror/build.log 2>&1 ||
  { grep -E -A8 ' (error|warning):' build-werror/build.log || tail -40 build-werror/build.log; exit 1; }

# clang compiles every library (no link of tests, nothing run): clang 14
# once crashed on a construct g++ took, and nothing else builds with it.
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DNUV_BUILD_TESTS=OFF >/dev/null
cmake --build build-clang -j "$jobs" --target nuv_libraries >build-clang/build.log 2>&1 ||
  { cat build-clang/build.log; exit 1; }

export TSAN_OPTIONS=halt_on_error=1
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target concurrency_tests
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L concurrency --timeout 900)
