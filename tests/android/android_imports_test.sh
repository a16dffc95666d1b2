#!/usr/bin/env bash
# Runs scripts/android_imports.sh on this folder's tiny libraries: it must
# name every import Android's C libraries lack, with the file importing it,
# and nothing else.
#
#   android_imports_test.sh CHECK GLIBC_ONLY FORTIFIED LISTED LISTED_CXX
set -uo pipefail
check=$1 glibc_only=$2 fortified=$3 listed=$4 listed_cxx=$5
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The cases prove something only if the libraries import what they are meant
# to: glibc's own spellings, the C++ runtime's names, each other's functions.
imports() { readelf -W --dyn-syms "$1" | grep -w UND | awk '{ print ($NF ~ /^\(/) ? $(NF - 1) : $NF }' | sed 's/@.*//'; }
for pair in "$glibc_only qsort_r" "$glibc_only secure_getenv" "$listed __errno_location" \
            "$listed __isoc99_sscanf" "$listed_cxx __gxx_personality_v0" "$listed_cxx __cxa_begin_catch" \
            "$listed_cxx olva_imports_listed" "$fortified __snprintf_chk"; do
    read -r lib symbol <<<"$pair"
    imports "$lib" | grep -qx "$symbol" || fail "$(basename "$lib") does not import $symbol"
done

# exit status | libraries checked together | the "LIB SYMBOL" pairs named
cases=(
    "1|$glibc_only|$glibc_only qsort_r;$glibc_only secure_getenv"
    "0|$listed $listed_cxx|"
    "1|$listed_cxx|$listed_cxx olva_imports_listed"
    "1|$fortified|$fortified __snprintf_chk"
    "1|$listed $glibc_only $listed_cxx|$glibc_only qsort_r;$glibc_only secure_getenv"
    "2|$check|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r status libs named <<<"$case"
    # shellcheck disable=SC2086 # the libraries are separate words
    out=$(bash "$check" $libs 2>&1)
    got=$?
    [ "$got" -eq "$status" ] || fail "$libs: exit status $got, not $status; output:"$'\n'"$out"
    expected=$(tr ';' '\n' <<<"$named" | sed '/^$/d' | sort)
    actual=$(sed -n 's/^android imports: \([^ ]*\) imports \([^ :]*\).*/\1 \2/p' <<<"$out" | sort)
    [ "$actual" = "$expected" ] || fail "$libs: named"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "android imports: all cases passed"
