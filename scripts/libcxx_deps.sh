#!/usr/bin/env bash
# Builds the compiled dependencies against libc++ for the libcxx preset:
# Debian ships JsonCpp and GoogleTest compiled against libstdc++, whose
# std::string and friends an application built with libc++ cannot share.
# JsonCpp comes from its Debian source package (the version installed
# here), GoogleTest from the sources Debian installs in /usr/src/googletest;
# nlohmann json is header-only. Both are installed into build/deps/libcxx,
# and a second run finds them there and builds nothing.
#
#   scripts/libcxx_deps.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh clang libc++-dev libc++abi-dev dpkg-dev

deps=$PWD/build/deps/libcxx
arch=$(dpkg --print-architecture)
jsoncpp_version=$(dpkg-query -W -f='${source:Version}' "libjsoncpp-dev:$arch")
gtest_version=$(dpkg-query -W -f='${source:Version}' googletest)
clang_version=$(clang++ --version | head -n 1)
stamp="jsoncpp ${jsoncpp_version}; googletest ${gtest_version}; ${clang_version}"
if [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "$stamp" ]; then
    echo "== libc++ dependencies: up to date in $deps"
    exit 0
fi
rm -rf "$deps"
mkdir -p "$deps/src"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# apt-get source needs a deb-src entry: a copy of the entry that already
# serves this machine's release, with the same options (its signing key).
if ! apt-get source --print-uris "libjsoncpp=${jsoncpp_version}" >/dev/null 2>&1; then
    . /etc/os-release
    site=$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT) $(TARGET_OF)' |
        awk -v release="$VERSION_CODENAME" '$2 == release && $3 == "main" && $4 == "deb" { print $1; exit }')
    if [ -z "$site" ]; then
        echo "libcxx deps: no Debian archive for '$VERSION_CODENAME main' among apt's sources" >&2
        exit 1
    fi
    echo "== adding deb-src for $site $VERSION_CODENAME to apt's sources"
    shopt -s nullglob
    # One-line form: "deb [options] URI suite components".
    grep -h -E "^deb (\[[^]]*\] )?${site}/? " /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/olva-deb-src.list >/dev/null || true
    # deb822 form: the stanza that names the site, with Types: deb-src.
    awk -v site="$site" 'BEGIN { RS = ""; ORS = "\n\n" }
        $0 ~ ("URIs:[ \t]*" site "/?([ \t\n]|$)") && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null | $sudo tee /etc/apt/sources.list.d/olva-deb-src.sources >/dev/null || true
    shopt -u nullglob
    $sudo apt-get update -qq
fi

echo "== JsonCpp ${jsoncpp_version} from its Debian source package"
(cd "$deps/src" && apt-get source -qq "libjsoncpp=${jsoncpp_version}" >/dev/null)
jsoncpp_src=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'libjsoncpp-*' | head -n 1)

libcxx=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_INSTALL_LIBDIR=lib
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -G Ninja)
cmake --no-warn-unused-cli -S "$jsoncpp_src" -B "$deps/build/jsoncpp" "${libcxx[@]}" \
    -DBUILD_SHARED_LIBS=ON -DBUILD_STATIC_LIBS=OFF -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF >/dev/null
cmake --build "$deps/build/jsoncpp" -j"${JOBS:-2}" >/dev/null
cmake --install "$deps/build/jsoncpp" >/dev/null

echo "== GoogleTest ${gtest_version} from /usr/src/googletest"
cmake -S /usr/src/googletest -B "$deps/build/googletest" "${libcxx[@]}" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
cmake --build "$deps/build/googletest" -j"${JOBS:-2}" >/dev/null
cmake --install "$deps/build/googletest" >/dev/null

rm -rf "$deps/src" "$deps/build"
echo "$stamp" >"$deps/stamp"
echo "== libc++ dependencies installed in $deps"
