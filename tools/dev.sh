#!/usr/bin/env bash
# Hollisk's developer script: installs what a Debian machine lacks, builds, runs and tests.
#
#   tools/dev.sh run     install, build, make the demo boot volume (once), open the window
#   tools/dev.sh test    install, build, run the whole test suite
#   tools/dev.sh asan    the suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   tools/dev.sh tsan    the threaded tests under ThreadSanitizer
#   tools/dev.sh deps    only install what is missing
#   tools/dev.sh build   only build (build/)
# Extra arguments after test/asan/tsan go to ctest (e.g. -R Message -V).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}

PACKAGES=(
	cmake g++ make pkg-config
	libgtest-dev libgmock-dev libbenchmark-dev
	qt6-base-dev qt6-svg-dev libgl-dev libqt6svg6
	fonts-dejavu-core fonts-dejavu-extra adwaita-icon-theme hicolor-icon-theme shared-mime-info
	xdg-utils attr
	xvfb xauth xdotool x11-utils imagemagick libx11-dev libxcb1-dev
	desktop-file-utils dpkg-dev file
)

install_missing() {
	local missing=()
	local package
	for package in "${PACKAGES[@]}"; do
		if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
			missing+=("$package")
		fi
	done
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "Installing missing packages: ${missing[*]}"
	local apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
	if [ "$(id -u)" -eq 0 ]; then
		"${apt[@]}" update -q && "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
	elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
		sudo "${apt[@]}" update -q && sudo "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
	else
		echo "Please install the missing packages first:" >&2
		echo "  sudo apt-get install -y ${missing[*]}" >&2
		exit 1
	fi
}

# build <dir> [cmake options...]
build() {
	local dir=$1
	shift
	cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
	cmake --build "$ROOT/$dir" -j "$JOBS"
}

# run_tests <dir> [ctest args...]
run_tests() {
	local dir=$1
	shift
	# A runtime folder of the run's own, if none is given, gone with the run.
	if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
		XDG_RUNTIME_DIR=$(mktemp -d /tmp/hollisk-runtime.XXXXXX)
		export XDG_RUNTIME_DIR
		trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
	fi
	chmod 700 "$XDG_RUNTIME_DIR"
	ctest --test-dir "$ROOT/$dir" --output-on-failure -j "$JOBS" "$@"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
	deps)
		install_missing
		;;
	build)
		install_missing
		build build
		;;
	run)
		install_missing
		build build -DHOLLISK_BENCH=OFF
		boot=${HOLLISK_BOOT:-${XDG_DATA_HOME:-$HOME/.local/share}/hollisk/demo-boot}
		if [ -x "$ROOT/build/bin/Hollisk" ]; then
			if [ ! -e "$boot/.hollisk-demo" ] && [ -x "$ROOT/tools/make-demo.sh" ]; then
				"$ROOT/tools/make-demo.sh" "$boot"
			fi
			HOLLISK_BOOT=$boot exec "$ROOT/build/bin/Hollisk" "$@"
		fi
		# Until the browser window is built, check that the kits work together.
		exec "$ROOT/build/bin/smoke" "$@"
		;;
	test)
		install_missing
		build build
		run_tests build "$@"
		;;
	asan)
		install_missing
		build build-asan -DHOLLISK_ASAN=ON
		ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
		UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
			run_tests build-asan "$@"
		;;
	tsan)
		install_missing
		build build-tsan -DHOLLISK_TSAN=ON
		# Every test labelled "threads"; tests whose races lie inside Qt's own
		# uninstrumented code carry "gui" without "threads" and are left out.
		TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
			run_tests build-tsan -L '^threads$' "$@"
		;;
	*)
		sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
		exit 2
		;;
esac
