#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer into
# build-fuzz/ (or $VANTREL_FUZZ_DIR) and runs one of them for a given time:
#
#   scripts/fuzz.sh collection_read_fuzz 600
#   scripts/fuzz.sh collection_manifest_fuzz 600
#   scripts/fuzz.sh pugc_info_fuzz 600
#   scripts/fuzz.sh backup_check_fuzz 600
#   scripts/fuzz.sh journal_fuzz 600
#
# The run grows a working corpus in build-fuzz/corpus/<target>, seeded from
# the committed one; a finding is written as build-fuzz/findings/<target>/crash-*
# (fix it, then add the file to the committed corpus, which replays as a test).
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET="${1:?target: collection_read_fuzz, collection_manifest_fuzz, pugc_info_fuzz, backup_check_fuzz or journal_fuzz}"
SECONDS_TO_RUN="${2:-600}"
BUILD_DIR="${VANTREL_FUZZ_DIR:-build-fuzz}"

# The installer skips recommended packages, and clang's libFuzzer runtime
# is only recommended: name it.
missing=()
command -v clang++ >/dev/null || missing+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || missing+=(libclang-rt-14-dev)
if ((${#missing[@]})); then
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

case "$TARGET" in
  collection_read_fuzz) seeds=(tests/collections/fuzz_corpus/archive tests/collections/hostile) ;;
  collection_manifest_fuzz) seeds=(tests/collections/fuzz_corpus/manifest) ;;
  pugc_info_fuzz) seeds=(tests/inbox/fuzz_corpus tests/inbox/fixtures) ;;
  backup_check_fuzz) seeds=(tests/backup/fuzz_corpus) ;;
  journal_fuzz) seeds=(tests/cleanup/fuzz_corpus) ;;
  *) echo "unknown target $TARGET" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DVANTREL_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DVANTREL_BUILD_UI=OFF -DVANTREL_BUILD_SHELL=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target "$TARGET"

corpus="$BUILD_DIR/corpus/$TARGET"
findings="$BUILD_DIR/findings/$TARGET"
mkdir -p "$corpus" "$findings"
# Bombs inflate to 20 MiB per entry; the limit is the reader's own bound
# with room for the sanitizer.
"$BUILD_DIR/tests/$TARGET" "$corpus" "${seeds[@]}" -max_total_time="$SECONDS_TO_RUN" -max_len=262144 \
  -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$findings/" -print_final_stats=1
