#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from this build tree, checks it with lintian and checks what it
# declares and holds, unpacks it into a scratch root and starts the programs from there.
set -euo pipefail
cpack_config=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! cpack --config "$cpack_config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack did not build the package"
fi
debs=("$scratch"/out/torvane-workbench_*.deb)
[ -f "${debs[0]}" ] || fail "no torvane-workbench_*.deb in $(ls "$scratch/out")"
deb=${debs[0]}

# The dependencies found by dpkg-shlibdeps, plus the fonts the Chinese captions and the
# control pictures of the character dumps need.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 fonts-noto-cjk fonts-symbola; do
    grep -Eq "(^|[ ,|])$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# Errors and warnings fail; pedantic and informational tags are shown but pass.
if ! lintian --no-cfg --fail-on error,warning --display-info --pedantic --show-overrides "$deb" \
    >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian"
fi
cat "$scratch/lintian.log"

root=$scratch/root
dpkg -x "$deb" "$root"
for path in usr/bin/torvane-workbench usr/bin/torvane-drive-sim usr/bin/torvane-cli \
    usr/share/man/man1/torvane-workbench.1.gz usr/share/man/man1/torvane-drive-sim.1.gz \
    usr/share/man/man1/torvane-cli.1.gz \
    usr/share/applications/com.torvane.Workbench.desktop \
    usr/share/icons/hicolor/scalable/apps/com.torvane.Workbench.svg \
    usr/share/metainfo/com.torvane.Workbench.metainfo.xml \
    usr/share/doc/torvane-workbench/README; do
    [ -e "$root/$path" ] || fail "the package lacks /$path"
done
grep -q dialout "$root/usr/share/doc/torvane-workbench/README" ||
    fail "the README does not name the dialout group"

version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/com.torvane.Workbench.metainfo.xml" ||
    fail "the metainfo has no release $version"
zcat "$root/usr/share/doc/torvane-workbench/changelog.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's last entry is $changelog_version, the package $version"

# Metainfo, launcher and icon as installed, checked together.
desktop_file=$root/usr/share/applications/com.torvane.Workbench.desktop
exec_line=$(grep '^Exec=' "$desktop_file")
[ -x "$root/usr/bin/${exec_line#Exec=}" ] || fail "$exec_line names no program of the package"
icon_line=$(grep '^Icon=' "$desktop_file")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/${icon_line#Icon=}.svg" ] ||
    fail "$icon_line names no icon of the package"
desktop-file-validate "$desktop_file" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli validate-tree"

timeout 60 "$root/usr/bin/torvane-drive-sim" --help >"$scratch/help.txt" ||
    fail "torvane-drive-sim --help ended with status $?"
grep -q -- --device "$scratch/help.txt" || fail "torvane-drive-sim --help shows no options"

timeout 60 "$root/usr/bin/torvane-cli" --help >"$scratch/cli-help.txt" ||
    fail "torvane-cli --help ended with status $?"
grep -q "Exit codes" "$scratch/cli-help.txt" || fail "torvane-cli --help shows no exit codes"

# A workbench that does not start and quit on its own is a failure, not a hang.
QT_QPA_PLATFORM=offscreen timeout 60 "$root/usr/bin/torvane-workbench" --check-start ||
    fail "torvane-workbench --check-start ended with status $?"
echo "checked $(basename "$deb")"
