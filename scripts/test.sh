#!/usr/bin/env bash
# Installs what is missing and checks the formatting of the sources first (it
# fails fastest); builds everything with warnings as errors and runs every
# test; builds the Release configuration (-O3 finds warnings of its own) with
# warnings as errors, without running it, and packages it (scripts/check-deb.sh);
# builds the command line alone and installs it (scripts/check-install.sh);
# then builds the tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them once more;
# last, with clang, builds the fuzz targets and fuzzes each for a short while
# (scripts/fuzz-run.sh, all at once). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Format check (clang-format)"
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINSCOPE_WERROR=ON
cmake --build build --target format-check

echo "== Build and test (RelWithDebInfo, -Werror)"
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --timeout 600

echo "== Build only (Release, -Werror), and the Debian packages of it"
cmake -S . -B build-release "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTWINSCOPE_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-release -j "$jobs"
bash scripts/check-deb.sh build-release

echo "== The command line alone: built and installed without the window"
# Only its target in a folder configured for everything, then a folder
# without the window (README.md's recipe): each installs the CLI's files only.
cmake -S . -B build-cli "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTWINSCOPE_WERROR=ON \
  -DTWINSCOPE_GUI=ON -DTWINSCOPE_TESTS=OFF -DTWINSCOPE_BENCH=OFF
cmake --build build-cli -j "$jobs" --target twinscope-cli
bash scripts/check-install.sh build-cli cli
cmake -S . -B build-cli -DTWINSCOPE_GUI=OFF
cmake --build build-cli -j "$jobs"
bash scripts/check-install.sh build-cli cli

echo "== Build and test under ASan + UBSan"
cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DTWINSCOPE_WERROR=ON \
  -DTWINSCOPE_SANITIZE=ON -DTWINSCOPE_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j "$jobs" --timeout 900

echo "== Fuzz every target for ${TWINSCOPE_FUZZ_SECONDS:=60} s, all at once (clang, libFuzzer)"
# The probe is a fuzz target of nothing: clang without its fuzzer runtime
# (libclang-rt-dev) cannot link one.
if command -v clang++ >/dev/null && echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTWINSCOPE_FUZZ=ON -DTWINSCOPE_GUI=OFF -DTWINSCOPE_TESTS=OFF \
    -DTWINSCOPE_BENCH=OFF
  cmake --build build-fuzz -j "$jobs"
  bash scripts/fuzz-run.sh build-fuzz "$TWINSCOPE_FUZZ_SECONDS"
else
  echo "clang++ with libFuzzer not found: the fuzz run is skipped"
fi
