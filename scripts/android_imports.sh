#!/usr/bin/env bash
# Fails when a shared library imports something that Android's C libraries
# (libc, libm, libdl, liblog) do not export to apps at API level 24, the
# oldest level the library supports. It reads the undefined dynamic symbols
# of each ELF file given, built for Linux (glibc), and names every import
# Android would not resolve, with the file importing it.
#
#   scripts/android_imports.sh LIB...
#
# The libraries given are shipped together: what one defines, the others may
# import (libolva_diagnostics.so imports OLVA_CreateRuntime). Exit status 0
# when all resolve, 1 when some would not, 2 on a usage or read error.
set -euo pipefail

list="$(cd "$(dirname "$0")/.." && pwd)/android/bionic-arm64-api24.txt"

if [ $# -eq 0 ]; then
    echo "usage: scripts/android_imports.sh LIB..." >&2
    exit 2
fi
for lib in "$@"; do
    if ! readelf -h "$lib" 2>/dev/null | grep -q 'Type: *DYN'; then
        echo "android imports: $lib is not an ELF shared library" >&2
        exit 2
    fi
done

# One "FILE <path>" line before each file's dynamic symbol table.
for lib in "$@"; do
    echo "FILE $lib"
    readelf -W --dyn-syms "$lib"
done | awk -v list="$list" '
BEGIN {
    while ((getline line < list) > 0) {
        if (line ~ /^#/ || line == "") continue
        split(line, f, " ")
        android[f[2]] = f[1]
        listed++
    }
    if (!listed) { print "android imports: cannot read " list > "/dev/stderr"; exit 2 }

    # glibc names for the very functions bionic spells otherwise. Nothing
    # else is mapped: glibc-only functions fail.
    spelled["__errno_location"] = "__errno"
    spelled["__getauxval"] = "getauxval"           # libgcc outline atomics on arm64
    n = split("scanf fscanf sscanf vscanf vfscanf vsscanf wscanf fwscanf swscanf vwscanf vfwscanf vswscanf", c99, " ")
    for (i = 1; i <= n; i++) spelled["__isoc99_" c99[i]] = c99[i]   # glibc C99 scanf
}
function symbol_name(   name) {
    name = ($NF ~ /^\([0-9]+\)$/) ? $(NF - 1) : $NF
    return name
}
# The C++ runtime (libc++_shared on Android) provides its own names; the C
# libraries export no mangled ones. __libc_single_threaded is read by
# libstdc++ inline code only, which libc++ builds do not carry.
function cxx_runtime(name) {
    return name ~ /^_Z/ || name ~ /^__cxa_/ || name ~ /^__gxx_/ || name ~ /^_Unwind_/ ||
           name == "__dynamic_cast" || name == "__libc_single_threaded"
}
$1 == "FILE" { file = $2; next }
$1 !~ /^[0-9]+:$/ || $5 == "LOCAL" { next }
{
    undefined = 0
    for (i = 6; i < NF; i++) if ($i == "UND") undefined = 1
    full = symbol_name()
    name = full
    sub(/@.*/, "", name)                           # glibc symbol version
    if (!undefined) { defined[name] = 1; next }
    # A weak reference left unresolved is null, not a load failure, on both
    # loaders; the start files (__gmon_start__, _ITM_*) test theirs first.
    if ($5 == "WEAK") next
    imports[++count] = file SUBSEP name SUBSEP full
}
END {
    if (!listed) exit 2
    bad = 0
    for (i = 1; i <= count; i++) {
        split(imports[i], f, SUBSEP)
        name = f[2]
        # Fortified calls (__*_chk) belong to the glibc ABI: bionic has some of
        # the names with other arguments (__fgets_chk), so a match proves
        # nothing. They fail whatever the list says.
        fortified = name ~ /^__.*_chk$/
        if (!fortified && (name in android || name in defined)) continue
        if (name in spelled && spelled[name] in android) continue
        if (cxx_runtime(name)) continue
        hint = fortified ? "; a fortified call: check a build without -D_FORTIFY_SOURCE" : ""
        as = (f[3] != name) ? " (" f[3] ")" : ""
        printf "android imports: %s imports %s%s: not in Android'\''s C libraries at API 24%s\n", f[1], name, as, hint
        bad++
    }
    if (bad) { printf "android imports: %d import(s) would not resolve on Android\n", bad; exit 1 }
    printf "android imports: every import resolves on Android at API 24 (%d checked)\n", count
}'
