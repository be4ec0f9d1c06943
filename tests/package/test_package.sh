#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack into a folder of its
# own, unpacked with dpkg-deb, its programs run from there on the packaged
# sample library, far from the build tree; its desktop entry and AppStream
# metadata validated; lintian finds no error.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pelk_pid=
cleanup() {
    [ -n "$pelk_pid" ] && kill "$pelk_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- The package and what it holds ----
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/pelk_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "pelk_${version}_amd64.deb" ] || fail "package name $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/pelk /usr/bin/pelk-tool \
    /usr/share/pelk/sample/pelk.conf /usr/share/pelk/sample/fibr.dll \
    /usr/share/pelk/sample/data/data.dat /usr/share/pelk/sample/data/default \
    /usr/share/pelk/sample/splash/index.html /usr/share/pelk/sample/pelk.chm \
    /usr/share/applications/pelk.desktop \
    /usr/share/icons/hicolor/scalable/apps/pelk.svg \
    /usr/share/icons/hicolor/16x16/apps/pelk.png /usr/share/icons/hicolor/256x256/apps/pelk.png \
    /usr/share/metainfo/org.pelk.reader.metainfo.xml \
    /usr/share/man/man1/pelk.1.gz /usr/share/man/man1/pelk-tool.1.gz \
    /usr/share/doc/pelk/copyright /usr/share/doc/pelk/changelog.gz; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6svg6 libsqlite3-0 fonts-wqy-zenhei qt6-translations-l10n; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

# ---- Nothing of the build tree is needed ----
root="$work/root"
dpkg-deb -x "$deb" "$root"
sample="$root/usr/share/pelk/sample"
for exe in "$root/usr/bin/pelk" "$root/usr/bin/pelk-tool"; do
    if readelf -d "$exe" | grep -Eq 'RPATH|RUNPATH'; then
        fail "$exe has an RPATH: $(readelf -d "$exe" | grep -E 'RPATH|RUNPATH')"
    fi
    ldd "$exe" >"$work/ldd"
    if grep -q "not found" "$work/ldd" || grep -q "$build" "$work/ldd"; then
        fail "$exe links $(grep -E "not found|$build" "$work/ldd")"
    fi
done

# The programs run with a user of their own (no remembered installation)
# and from a folder that is neither the build tree nor the installation.
mkdir -p "$work/home"
run() {
    (cd "$work" && exec env -u LD_LIBRARY_PATH HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen "$@")
}

# ---- pelk-tool on the packaged sample, with its keys found there ----
run "$root/usr/bin/pelk-tool" --version | grep -qx "pelk-tool $version" || fail "pelk-tool --version"
run "$root/usr/bin/pelk-tool" search "$sample" --all 混凝土 >"$work/search" || fail "pelk-tool search"
grep -q '^\[混凝土\]检索结果：共找到[1-9][0-9]*本规范$' "$work/search" ||
    fail "pelk-tool search printed: $(head -3 "$work/search")"
grep -q '^  GB 59001-2021 混凝土结构构件设计规范$' "$work/search" || fail "pelk-tool search lacks the standard"
run "$root/usr/bin/pelk-tool" sql "$sample" "select count(*) from books" >"$work/sql" ||
    fail "pelk-tool sql"
[ "$(sed -n 2p "$work/sql")" -gt 0 ] || fail "pelk-tool sql printed: $(cat "$work/sql")"

# ---- pelk: its options, then its window on the sample ----
run "$root/usr/bin/pelk" --version | grep -qx "pelk $version" || fail "pelk --version"
status=0
run "$root/usr/bin/pelk" --no-such-option 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] ||
    fail "pelk --no-such-option: status $status, $(cat "$work/err")"

# Started as the menu starts it (no folder) and on the folder named: the
# window shows the packaged sample either way.
for args in "" "$sample"; do
    : >"$work/log"
    # Started here rather than through run(): a function run in the
    # background is a shell of its own, and $! would be that shell, not the
    # reader, which then outlived the test.
    (cd "$work" && exec env -u LD_LIBRARY_PATH HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
        QT_LOGGING_RULES="pelk.startup.info=true" "$root/usr/bin/pelk" $args) \
        >"$work/log" 2>&1 &
    pelk_pid=$!
    shown=
    for _ in $(seq 1 600); do
        if grep -q "main window shown on $sample\$" "$work/log"; then
            shown=1
            break
        fi
        kill -0 "$pelk_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pelk_pid" 2>/dev/null || true
    wait "$pelk_pid" 2>/dev/null || true
    pelk_pid=
    [ -n "$shown" ] || fail "pelk ${args:-(no folder)} showed no window: $(cat "$work/log")"
done

# ---- Validators ----
desktop-file-validate "$root/usr/share/applications/pelk.desktop" || fail "desktop-file-validate"
# A folder dropped on the launcher is the installation to open.
grep -qx 'Exec=pelk %f' "$root/usr/share/applications/pelk.desktop" ||
    fail "the desktop entry does not pass a folder: $(grep '^Exec=' "$root/usr/share/applications/pelk.desktop")"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.pelk.reader.metainfo.xml" ||
    fail "appstreamcli validate"
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian"; }
echo "package $(basename "$deb") passes"
