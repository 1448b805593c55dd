#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks what it holds, what
# it depends on, and that the program inside runs.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb objdump; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in ./usr/bin/harbor-terminal ./usr/share/harbor-terminal/direwolf.conf \
         ./usr/share/applications/harbor-terminal.desktop \
         ./usr/share/icons/hicolor/scalable/apps/harbor-terminal.svg; do
  grep -qxF "$f" "$work/files" || fail "$f is not in the package"
done
# Nothing of the build tree (tests, tools, libraries) leaks in.
extra=$(grep -v '/$' "$work/files" | grep -vxF -e ./usr/bin/harbor-terminal \
        -e ./usr/share/harbor-terminal/direwolf.conf -e ./usr/share/applications/harbor-terminal.desktop \
        -e ./usr/share/icons/hicolor/scalable/apps/harbor-terminal.svg || true)
[[ -z $extra ]] || fail "unexpected files: $extra"

[[ $(dpkg-deb -f "$deb" Package) == harbor-terminal ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'qt6-qpa-plugins' <<<"$depends" || fail "Depends lacks the Qt platform plugins: $depends"

dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin/harbor-terminal"
# Every library the program loads must come from a package it depends on.
if command -v dpkg-query >/dev/null; then
  for lib in $(objdump -p "$bin" | awk '$1 == "NEEDED" {print $2}'); do
    # No early exit in awk: ldconfig would die of SIGPIPE and pipefail end the script.
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !found {print $NF; found = 1}')
    [[ -n $path ]] || fail "$lib is not on this machine"
    owner=
    for candidate in "$(readlink -f "$path")" "$path" "${path#/usr}" "/usr$path"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1) || true
      if [[ -n $owner ]]; then break; fi
    done
    [[ -n $owner ]] || fail "no package owns $path"
    sed 's/, /\n/g; s/ *([^)]*)//g' <<<"$depends" | grep -qxF "$owner" \
      || fail "$lib comes from $owner, which Depends does not name"
  done
fi

"$bin" --help >"$work/help" 2>&1 || fail "--help exited $?"
grep -q -- '--console' "$work/help" || fail "--help does not list --console"
HARBOR_HOME="$work/home" "$bin" --console </dev/null >"$work/console" 2>&1 \
  || { cat "$work/console"; fail "--console with no input exited non-zero"; }

conf="$work/root/usr/share/harbor-terminal/direwolf.conf"
for line in 'KISSPORT 8100' 'AGWPORT 0' 'MYCALL N0CALL'; do
  grep -qx "$line" "$conf" || fail "direwolf.conf lacks \"$line\""
done
grep -q '^#ADEVICE ' "$conf" || fail "direwolf.conf lacks the commented ADEVICE line"
grep -q '^ADEVICE' "$conf" && fail "direwolf.conf must leave ADEVICE commented"

desktop="$work/root/usr/share/applications/harbor-terminal.desktop"
grep -qx 'Exec=harbor-terminal' "$desktop" || fail "desktop Exec"
grep -qx 'Icon=harbor-terminal' "$desktop" || fail "desktop Icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "desktop file"; fi
python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
  "$work/root/usr/share/icons/hicolor/scalable/apps/harbor-terminal.svg" || fail "icon is not an SVG document"
echo "package OK: $(basename "$deb")"
