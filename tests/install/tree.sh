#!/usr/bin/env bash
# tree.sh BUILD_DIR CMAKE: installs the build into a clean prefix, as
# `cmake --install` does for anyone, and checks that the prefix holds exactly
# the listed files and that its desktop entry validates and names the
# installed program and icon.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=$1
cmake=$2

needs desktop-file-validate desktop-file-utils

prefix=$SCRATCH/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$SCRATCH/install.log" 2>&1; then
	cat "$SCRATCH/install.log" >&2
	fail "cmake --install $build failed"
fi
expect_tree "$prefix" "$here/installed-files.txt"

# Warnings and hints too: a menu shows an entry they flag wrongly or not at all.
entry=$prefix/share/applications/Hollisk.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"

# The menu starts Exec through PATH and finds Icon in the icon theme, so
# both must name what the install put there.
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$prefix/bin/$program" ] || fail "the entry's Exec=$program is not in $prefix/bin"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] \
	|| fail "the entry's Icon=$icon is not an installed hicolor icon"
echo "installed tree and desktop entry: ok"
