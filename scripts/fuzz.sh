# Fuzzing of the parsers of outside input (tests/fuzz): a native clang build
# with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, one harness
# per parser, seeds and kept regressions in tests/fuzz/corpus/NAME/.
# Sourced by ./nimbex (`./nimbex fuzz [SECONDS]`); `bash scripts/fuzz.sh
# replay` is the test that runs every harness once over its seeds.

if [ "${BASH_SOURCE[0]}" = "$0" ]; then   # run directly: the replay test
    set -euo pipefail
    ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    BUILD="${NIMBEX_BUILD_DIR:-$ROOT/build}"
    DEPS="${NIMBEX_DEPS_DIR:-/var/cache/nimbex}"
fi

FUZZ_CLANG=/usr/bin/clang++-14
FUZZ_SEEDS="$ROOT/tests/fuzz/corpus"
FUZZ_FINDINGS="$ROOT/out/fuzz"
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

build_fuzz() {
    local dir="$BUILD/fuzz"
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT/tests/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
              -DCMAKE_CXX_COMPILER="$FUZZ_CLANG" -DNIMBEX_DEPS="$DEPS" >/dev/null
    fi
    cmake --build "$dir" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; return 1; }
}

fuzz_harnesses() {   # the built harnesses, one path a line
    find "$BUILD/fuzz/harness" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort
}

# One harness once over its seeds: quiet on success, libFuzzer's report otherwise.
replay_one() {   # $1: harness path
    local harness=$1 name log
    name=$(basename "$harness"); name=${name#fuzz_}
    log="$BUILD/fuzz/replay-$name.log"
    if "$harness" -runs=0 "$FUZZ_SEEDS/$name" >"$log" 2>&1; then
        echo "fuzz replay: $name: $(find "$FUZZ_SEEDS/$name" -type f | wc -l) inputs clean"
        return 0
    fi
    echo "fuzz replay: $name FAILED"
    cat "$log"
    return 1
}

cmd_fuzz_replay() {
    build_fuzz
    local harness rc=0
    for harness in $(fuzz_harnesses); do replay_one "$harness" || rc=1; done
    return $rc
}

# One harness for a while from its seeds; new inputs go to a working corpus in
# the build folder, a crashing one to out/fuzz/NAME-crash-<sha1>.
fuzz_one() {   # $1: harness path, $2: seconds
    local harness=$1 seconds=$2 name work log rc=0
    name=$(basename "$harness"); name=${name#fuzz_}
    work="$BUILD/fuzz/corpus/$name"
    log="$BUILD/fuzz/run-$name.log"
    mkdir -p "$work" "$FUZZ_FINDINGS"
    "$harness" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
               -artifact_prefix="$FUZZ_FINDINGS/$name-" "$work" "$FUZZ_SEEDS/$name" >"$log" 2>&1 || rc=$?
    local status execs rate
    status=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
    if [ "$rc" = 0 ]; then
        echo "fuzz: $name: clean, ${execs:-?} executions in $seconds s (${rate:-?}/s), $status"
        return 0
    fi
    echo "fuzz: $name: FINDING after ${execs:-?} executions (exit $rc); log $log"
    # The report up to its summary line, and where the input went.
    sed -n '/^==[0-9]*==ERROR\|runtime error\|fuzz check failed\|^==[0-9]*== ERROR/,/^SUMMARY/p' "$log" | head -n 40
    grep -E 'Test unit written to' "$log" || true
    return 1
}

cmd_fuzz() {   # [SECONDS] per harness, default 60
    local seconds=${1:-60}
    case "$seconds" in ''|*[!0-9]*) echo "usage: ./nimbex fuzz [SECONDS]" >&2; return 2 ;; esac
    setup_if_needed
    build_fuzz
    local harness rc=0
    # One harness at a time: the machine's cores are shared.
    for harness in $(fuzz_harnesses); do fuzz_one "$harness" "$seconds" || rc=1; done
    [ "$rc" = 0 ] || echo "fuzz: findings saved under $FUZZ_FINDINGS" >&2
    return $rc
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        replay) cmd_fuzz_replay ;;
        *) echo "usage: bash scripts/fuzz.sh replay" >&2; exit 2 ;;
    esac
fi
