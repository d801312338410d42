#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, ASan and UBSan) and runs each for
# a bounded time, one after the other, starting from its seed corpus in fuzz/corpus/<target>.
# Fails on the first finding: a crash, a sanitizer report, a failed check, a timeout or a
# memory blow-up. The input that found it is kept as build/fuzz/findings/<target>-*.
#
#     fuzz/run_all.sh [SECONDS]     # SECONDS per target, default 30
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"

cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$build" --target fuzz_all -j "${JOBS:-$(nproc)}"

# target:longest input. The line reader needs room for a line past 32,767 bytes.
targets=(config_lines:70000 walk:8192 console:4096 framed_box:512 name_intake:1024)

mkdir -p "$build/findings"
for entry in "${targets[@]}"; do
    name="${entry%%:*}"
    max_len="${entry##*:}"
    # The fuzzer's own corpus grows in the build tree; the seeds stay as they are.
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzz_$name for ${seconds}s"
    if ! "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name-" \
        "$corpus" "$root/fuzz/corpus/$name" >"$build/findings/$name.log" 2>&1; then
        tail -n 60 "$build/findings/$name.log"
        echo "fuzz_$name: FINDING (see $build/findings/)" >&2
        exit 1
    fi
    grep -E '^Done|stat::number_of_executed_units|stat::peak_rss_mb' "$build/findings/$name.log" || true
done
echo "fuzzing: no findings"
