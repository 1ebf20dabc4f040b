# Sourced by the world scripts. run_each_test PROGRAM FILTER [optional] runs
# every test of the GoogleTest program that matches FILTER in a process of its
# own inside the world's namespace (in_ns), so that no test inherits another's
# process state; "optional" lets a program have no test of that filter. Prints
# "passed NAME" or the failed test's output, sets status=1 on a failure and
# calls fail when a required filter matches nothing. Needs $work.
run_each_test() {
    local program=$1 line suite tests=() test
    while IFS= read -r line; do
        line=${line%$'\r'}
        line=${line%%  #*}   # parameterised tests: drop the parameter comment
        case "$line" in
            "  "*) tests+=("$suite${line#  }") ;;
            *.) suite=$line ;;
        esac
    done < <(in_ns /usr/lib/wine/wine64 "$program" --gtest_list_tests --gtest_filter="$2")
    if [ ${#tests[@]} -eq 0 ]; then
        [ "${3:-}" = optional ] && return 0
        fail "no tests match $2"
    fi
    echo "${#tests[@]} tests of $2"
    for test in "${tests[@]}"; do
        in_ns /usr/lib/wine/wine64 "$program" --gtest_filter="$test" > "$work/test.log" 2>&1
        if [ $? -eq 0 ] && grep -q '\[  PASSED  \] 1 test' "$work/test.log"; then
            echo "  passed $test"
        else
            status=1
            cat "$work/test.log"
        fi
    done
}
