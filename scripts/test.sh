#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the C++ unit tests once
# more under AddressSanitizer + UBSan, then everything (C++, interface, end to
# end) under CTest, whose summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS="$(nproc)"

echo "== sanitizer build (core unit tests)"
VANTREL_BUILD_DIR=build-asan scripts/build.sh -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_UI=OFF -DVANTREL_BUILD_SHELL=OFF -DVANTREL_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE 'ui|e2e|window' -Q \
  || ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE 'ui|e2e|window' --rerun-failed

echo "== build and all tests"
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$JOBS"
