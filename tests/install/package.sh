#!/usr/bin/env bash
# package.sh BUILD_DIR CPACK: makes the Debian package of the build, checks
# its control fields and files, unpacks it into a clean root (no root rights:
# dpkg-deb -x) and runs the programs from there: the tools tag two files and
# query them, and Hollisk shows its window on an X server of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
build=$1
cpack=$2

needs dpkg-deb dpkg
needs dpkg-shlibdeps dpkg-dev
needs file file
needs Xvfb xvfb
needs xdotool xdotool

app_pid=
xvfb_pid=
cleanup() {
	[ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
	[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
	cleanup_scratch
}
trap cleanup EXIT

# ---- The package -------------------------------------------------------------

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$SCRATCH/package" \
		>"$SCRATCH/cpack.log" 2>&1; then
	cat "$SCRATCH/cpack.log" >&2
	fail "cpack -G DEB failed"
fi
debs=("$SCRATCH"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

field() {
	dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = hollisk ] || fail "Package: $(field Package)"
for name in Maintainer Section Description; do
	[ -n "$(field "$name")" ] || fail "the package has no $name"
done
# The Qt libraries only the programs themselves link come from
# dpkg-shlibdeps; the fonts, opened by path, from the explicit list.
depends=$(field Depends)
for package in libqt6widgets6 libqt6svg6 fonts-dejavu-core; do
	[[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] \
		|| fail "Depends lacks $package: $depends"
done

root=$SCRATCH/root
dpkg-deb -x "$deb" "$root"
expect_tree "$root" "$here/installed-files.txt" usr/

# ---- The tools, from the unpacked package ------------------------------------

tools=$root/usr/lib/hollisk/bin
export HOLLISK_BOOT=$SCRATCH/boot
unset HOLLISK_VOLUMES
mkdir -p "$HOLLISK_BOOT/home/mail"
: >"$HOLLISK_BOOT/home/mail/42.eml"
: >"$HOLLISK_BOOT/home/mail/43.eml"
"$tools/addattr" MAIL:from "Ada <ada@example.org>" /boot/home/mail/42.eml
"$tools/addattr" MAIL:from "Bob <bob@example.org>" /boot/home/mail/43.eml
matches=$("$tools/query" 'MAIL:from=="*ada*"') || fail "query failed"
[ "$matches" = /boot/home/mail/42.eml ] || fail "query printed '$matches'"
# Something for the window to run.
mkdir -p "$HOLLISK_BOOT/home/config/settings/Morvane/Hollisk/Queries"
"$tools/mkquery" "/boot/home/config/settings/Morvane/Hollisk/Queries/From Ada" \
	'MAIL:from=="*ada*"' >/dev/null

# ---- Hollisk, from the unpacked package --------------------------------------

export XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOLLISK_OPENER=true
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>"$SCRATCH/xvfb.log"; }
xvfb_pid=$XVFB_PID
number=
read -r -t 30 -u "${XVFB[0]}" number || true
[ -n "$number" ] || { cat "$SCRATCH/xvfb.log" >&2; fail "Xvfb gave no display number"; }
export DISPLAY=:$number

"$root/usr/bin/Hollisk" >"$SCRATCH/hollisk.log" 2>&1 &
app_pid=$!
# Until its window is mapped, or it ends, or a minute has gone.
shown=
for _ in $(seq 600); do
	if xdotool search --all --onlyvisible --pid "$app_pid" --name '^Hollisk$' >/dev/null 2>&1; then
		shown=yes
		break
	fi
	kill -0 "$app_pid" 2>/dev/null || break
	sleep 0.1
done
if [ -z "$shown" ] || ! kill -0 "$app_pid" 2>/dev/null; then
	cat "$SCRATCH/hollisk.log" >&2
	fail "the packaged Hollisk showed no window, or ended"
fi
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "package, its tools and its program: ok"
