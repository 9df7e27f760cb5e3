#!/usr/bin/env bash
# Runs the whole test suite: installs the dependencies, builds the release configuration with its
# plug-in bundles, tests and benchmarks (benchmarks are built, not run), runs every test under CTest,
# then the AddressSanitizer and ThreadSanitizer configurations of the unit tests, the vector tests on
# older processors under qemu-user, and a bounded run of each libFuzzer target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$top/scripts/deps.sh"
export PATH="/usr/lib/ccache:$PATH"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

status=0
summary=()
total_passed=0
total_failed=0

run_ctest() {
    local name=$1 dir=$2; shift 2
    local log
    log=$(mktemp)
    echo "=== ctest: $name ==="
    if (cd "$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log"; then
        summary+=("$name: passed")
    else
        summary+=("$name: FAILED")
        # The tests that failed, by name, so that the summary at the end of a long log tells them.
        while IFS= read -r failed_test; do
            summary+=("    $failed_test")
        done < <(sed -n '/The following tests FAILED:/,/^Errors while running CTest/p' "$log" \
                     | grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+//' || true)
        status=1
    fi
    # "N% tests passed, F tests failed out of T"
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        local failed all
        failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<< "$line")
        all=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<< "$line")
        total_passed=$((total_passed + all - failed))
        total_failed=$((total_failed + failed))
    else
        status=1
    fi
    rm -f "$log"
}

# 1. Main configuration: plug-in, tools, tests and benchmarks.
cmake -S "$top" -B "$top/build/ci" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build/ci" -j "$jobs"
run_ctest "release" "$top/build/ci" -LE "opt-in"

# 2. Sanitizer configurations of the unit tests (no plug-in bundles).
for sanitizer in address thread; do
    dir="$top/build/ci-$sanitizer"
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMVIRA_SANITIZE=$sanitizer \
        -DTAMVIRA_BUILD_PLUGIN=OFF -DTAMVIRA_BUILD_BENCH=OFF
    cmake --build "$dir" -j "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ASAN_OPTIONS="detect_leaks=1" \
        run_ctest "$sanitizer sanitizer" "$dir" -LE "opt-in|integration|no-$sanitizer"
done

# 3. Vector kernels on older processors: no instruction of a higher class may leak into a lower one.
if [ -x "$top/tools/ci/qemu-vector-tests.sh" ]; then
    echo "=== qemu-user vector tests ==="
    if "$top/tools/ci/qemu-vector-tests.sh" "$top/build/ci"; then
        summary+=("qemu-user vector tests: passed")
    else
        summary+=("qemu-user vector tests: FAILED"); status=1
    fi
fi

# 4. Fuzz targets (clang, libFuzzer), a bounded time each.
if [ -f "$top/fuzz/CMakeLists.txt" ]; then
    dir="$top/build/ci-fuzz"
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAMVIRA_BUILD_FUZZ=ON -DTAMVIRA_BUILD_PLUGIN=OFF -DTAMVIRA_BUILD_TESTS=OFF -DTAMVIRA_BUILD_BENCH=OFF
    cmake --build "$dir" -j "$jobs"
    for fuzzer in "$dir"/fuzz/tamvira_fuzz_*; do
        [ -x "$fuzzer" ] || continue
        name=$(basename "$fuzzer")
        corpus="$top/fuzz/corpus/${name#tamvira_fuzz_}"
        work=$(mktemp -d)
        [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
        echo "=== $name (60 s) ==="
        if "$fuzzer" -max_total_time=60 -rss_limit_mb=2048 -timeout=10 "$work" > "$work.log" 2>&1; then
            summary+=("$name: no finding in 60 s")
        else
            tail -n 40 "$work.log"; summary+=("$name: FAILED"); status=1
        fi
        rm -rf "$work" "$work.log"
    done
fi

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
[ $status -eq 0 ] || [ $total_failed -gt 0 ] || total_failed=1
echo "tests: $total_passed passed, $total_failed failed"
exit $status
