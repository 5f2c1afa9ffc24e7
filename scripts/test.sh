#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, then runs the
# whole test suite through CTest on the offscreen platform; then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWORKBENCH_SANITIZE=ON \
    -DWORKBENCH_WERROR=ON >/dev/null
cmake --build build/asan
(cd build/asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)

# Fuzz targets: a separate clang build (libFuzzer needs it), each target run for a few
# seconds from its seed corpus.
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWORKBENCH_FUZZ=ON \
    -DWORKBENCH_FUZZ_SECONDS=4 -DWORKBENCH_TESTS=OFF -DWORKBENCH_BENCH=OFF -DWORKBENCH_WERROR=ON \
    >/dev/null
cmake --build build/fuzz --target fuzz
(cd build/fuzz && ctest --output-on-failure -j2)
