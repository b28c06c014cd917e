#!/usr/bin/env bash
# Plants each kind of fault in a tiny target and checks that the driver fails, names the kind
# and leaves exactly the input that caused it: replaying the file gives the same fault.
#   planted_test.sh FUZZ_PLANTED_PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # kind-name seed-word
  local kind=$1 word=$2 dir="$work/$2"
  mkdir -p "$dir"
  PLANTED=$word "$program" --seconds 60 --timeout 1 --artifact-prefix "$dir/" >"$dir/log" 2>&1
  local status=$?
  local files=("$dir"/"$kind"-*)
  if [ "$status" -eq 0 ] || [ ! -f "${files[0]}" ] || [ "${#files[@]}" -ne 1 ]; then
    echo "FAIL $word: status $status, no single $kind-* file"; tail -5 "$dir/log"; failed=1; return
  fi
  local got
  got=$(head -c 4 "${files[0]}")
  if [ "$got" != "$word" ] || [ "$(stat -c %s "${files[0]}")" -le 4 ]; then
    echo "FAIL $word: the file holds another input"; failed=1; return
  fi
  if "$program" --timeout 1 "${files[0]}" >"$dir/replay" 2>&1; then
    echo "FAIL $word: replaying the file shows no fault"; failed=1; return
  fi
  echo "ok   $word -> $(basename "${files[0]}")"
}
check crash ASAN
check crash ABRT
check crash TRAP
check crash UBSN
check leak LEAK
check timeout HANG
exit $failed
