#!/usr/bin/env bash
# Makes the Debian package from a finished build, checks its contents and dependencies, unpacks it into a fresh
# root and starts the unpacked program offscreen as a new user with an empty data folder.
# Usage: tst_Package.sh <build folder>
set -uo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
check() { # check <description> <command...>
    local what=$1; shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# --- the package -----------------------------------------------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack makes the package"
    exit 1
fi
deb=$(ls "$work"/out/ykyf_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || { fail "the package file ykyf_<version>_<arch>.deb is written"; exit 1; }
pass "package $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

check "package name" [ "$(dpkg-deb -f "$deb" Package)" = ykyf ]
check "package version is the program's" grep -qx "$version" <(sed -n 's/.*YkyfVersion\[\] = "\(.*\)";/\1/p' "$build/generated/app/Version.h")
check "architecture" [ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ]

share=/usr/share/ykyf
expected=(
    /usr/bin/ykyf
    "$share/defGround.jpg"
    "$share/药库药房管理系统说明书.doc"
    "$share/药库药房管理系统说明书.pdf"
    /usr/share/applications/ykyf.desktop
    /usr/share/icons/hicolor/scalable/apps/ykyf.svg
)
for template in "$build"/bin/RepMod/*.fr3; do
    expected+=("$share/RepMod/$(basename "$template")")
done
[ "${#expected[@]}" -ge 29 ] || fail "the build holds the report templates (${#expected[@]} files expected)"
for file in "${expected[@]}"; do
    grep -qxF "$file" "$work/contents" || fail "package holds $file"
done
pass "package holds the program, ${#expected[@]} files in all"
stray=$(grep -v '/$' "$work/contents" | grep -vE '^/usr/(bin|share)/' || true)
check "nothing installed outside /usr/bin and /usr/share" [ -z "$stray" ]

for dependency in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libqt6sql6-sqlite \
                  qt6-qpa-plugins fonts-noto-cjk fonts-dejavu-core libc6 libstdc\\+\\+6; do
    echo "$depends" | grep -qE "(^|, )$dependency( |,|$)" || fail "Depends names $dependency"
done
pass "Depends names Qt 6, the SQLite driver, the platform plugins and the fonts"
recommends=$(dpkg-deb -f "$deb" Recommends)
for recommended in libqt6sql6-psql postgresql-client; do
    echo "$recommends" | grep -qE "(^|, )$recommended( |,|$)" || fail "Recommends names $recommended (server mode)"
done
pass "Recommends: $recommends"
for doc in copyright changelog.gz; do
    grep -qxF "/usr/share/doc/ykyf/$doc" "$work/contents" || fail "package holds /usr/share/doc/ykyf/$doc"
done
if command -v lintian >/dev/null; then
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
    status=$?
    cat "$work/lintian"
    check "lintian finds no error" [ "$status" -eq 0 ]
else
    fail "lintian is installed (scripts/install-deps)"
fi
check "no dictionary data at run time: the input-code tables are built in" \
    bash -c "! grep -q rime <<<'$depends'"

# --- unpacked into a fresh root ----------------------------------------------------------------------------------
root="$work/root"
dpkg -x "$deb" "$root" || { fail "dpkg -x unpacks the package"; exit 1; }
desktop="$root/usr/share/applications/ykyf.desktop"
for line in "Type=Application" "Name=药库药房管理系统" "Name[zh_CN]=药库药房管理系统" "Exec=ykyf" "Icon=ykyf" \
            "Categories=Office;" "Terminal=false"; do
    grep -qxF "$line" "$desktop" || fail "desktop entry has $line"
done
grep -qE '^GenericName=[A-Za-z ]+$' "$desktop" || fail "desktop entry has an English GenericName"
pass "desktop entry"
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate accepts the entry" desktop-file-validate "$desktop"
fi
check "icon is an SVG picture" grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/ykyf.svg"
check "PDF manual" bash -c "head -c 5 '$root$share/药库药房管理系统说明书.pdf' | grep -q '%PDF-'"
check "the installed program is stripped" bash -c "readelf -S '$root/usr/bin/ykyf' | grep -q '\.dynsym' && ! readelf -S '$root/usr/bin/ykyf' | grep -q '\.symtab'"
find "$root" -type f | sort >"$work/root.before"

home="$work/home"
mkdir -p "$home"
# the unpacked program as a new user of a fresh desktop session, offscreen; env runs it in its own place, so the
# process started in the background is the program itself
program=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
         XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$root/usr/bin/ykyf")
run() { "${program[@]}" "$@"; }
mkdir -m 700 "$work/runtime"

run --version >"$work/version" 2>&1
check "--version tells the version" grep -qx "ykyf $version" "$work/version"

data="$home/.local/share/ykyf"
run --self-check >"$work/check" 2>&1
status=$?
cat "$work/check"
check "self-check passes" [ "$status" -eq 0 ]
check "self-check names the data folder" grep -qxF "数据文件夹：$data" "$work/check"
check "self-check names the shipped files' folder" grep -qxF "程序文件夹：$root$share" "$work/check"
check "the new database is in the data folder" [ -s "$data/d.mdb" ]
check "the backup folder is in the data folder" [ -d "$data/dbbak" ]
copied=$(ls "$data"/RepMod/*.fr3 2>/dev/null | wc -l)
check "the shipped report templates are copied for the operator ($copied)" \
    [ "$copied" -eq "$(ls "$root$share"/RepMod/*.fr3 | wc -l)" ]
check "the copies are the shipped templates" diff -rq -x .shipped.ini "$root$share/RepMod" "$data/RepMod"

# the program as the menu starts it: it stays up (waiting for its login) and writes only into the data folder
rm -f "$data/d.mdb"
"${program[@]}" >"$work/gui.log" 2>&1 &
pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
    [ -s "$data/d.mdb" ] && break
    sleep 0.2
done
sleep 1
if kill -0 "$pid" 2>/dev/null; then
    pass "the program starts and waits for its login"
    check "the process waiting is the program" grep -q "^$root/usr/bin/ykyf" <(tr '\0' '\n' <"/proc/$pid/cmdline")
    kill "$pid"
    wait "$pid" 2>/dev/null
    check "the program is stopped" bash -c "! pgrep -f '^$root/usr/bin/ykyf' >/dev/null"
else
    cat "$work/gui.log"
    fail "the program starts and waits for its login"
fi
pid=""
check "the started program made its database in the data folder" [ -s "$data/d.mdb" ]
find "$root" -type f | sort >"$work/root.after"
check "nothing is written beside the installed program" diff "$work/root.before" "$work/root.after"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
