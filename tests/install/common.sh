# What the install checks share: failing with a reason, a scratch folder
# that goes when the check ends, a tree's file list and the host programs
# a check needs.

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

# needs PROGRAM PACKAGE: the Debian package is named, so the fix is one line.
needs() {
	command -v "$1" >/dev/null || fail "$1 is missing: apt-get install $2 (or tools/dev.sh deps)"
}

# Every file, link and empty folder below a folder, one relative path a line,
# in byte order: what an install left there, with nothing to hide a stray.
list_tree() {
	(cd "$1" && find . -mindepth 1 \( ! -type d -o -type d -empty \) | sed 's|^\./||' | LC_ALL=C sort)
}

# expect_tree ROOT LISTFILE [PREFIX]: the tree holds exactly the listed
# paths, each under PREFIX.
expect_tree() {
	local root=$1 list=$2 prefix=${3:-}
	local got
	got=$(list_tree "$root")
	if ! diff -u --label expected --label installed \
			<(sed "s|^|$prefix|" "$list") <(printf '%s\n' "$got"); then
		fail "$root does not hold exactly the files of $list"
	fi
}

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/hollisk-install.XXXXXX")
cleanup_scratch() {
	rm -rf "$SCRATCH"
}
trap cleanup_scratch EXIT
