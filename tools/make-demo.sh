#!/usr/bin/env bash
# make-demo.sh BOOTDIR: makes a boot volume that shows what Hollisk is for.
#
# In BOOTDIR (the host folder that becomes /boot): a MIME database with a few
# file types and the attributes their files carry, and every type the
# desktop knows; a few hundred files under /boot/home carrying those
# attributes (some with icons of their own), and downloads and notes with the
# attributes other desktop tools write (origin, tags, comment, rating); saved
# queries in two levels of groups, some collapsed, some with column and view
# state of their own, others relying on the file manager's default query
# templates; and Actions folders per query, per type and for all files.
# Writes BOOTDIR/.hollisk-demo when done.
#
# Uses the platform's tools from build/bin (or $HOLLISK_BIN): setmime,
# addattr, rmattr and mkquery. Run it again on the same folder to start the
# demo afresh.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
	echo "usage: $0 BOOTDIR" >&2
	exit 2
fi

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=${HOLLISK_BIN:-$ROOT/build/bin}
for tool in addattr mkquery rmattr setmime; do
	if [ ! -x "$BIN/$tool" ]; then
		echo "make-demo: $BIN/$tool is missing; build the tools first (tools/dev.sh build)" >&2
		exit 1
	fi
done
for host in setfattr od; do
	if ! command -v "$host" >/dev/null; then
		echo "make-demo: $host is needed (packages attr, coreutils)" >&2
		exit 1
	fi
done

mkdir -p "$1"
BOOT=$(cd "$1" && pwd)
# The tools see /boot as this folder.
export HOLLISK_BOOT=$BOOT
rm -f "$BOOT/.hollisk-demo"

HOME_DIR=$BOOT/home
SETTINGS=$HOME_DIR/config/settings
QUERIES=$SETTINGS/Morvane/Hollisk/Queries
ACTIONS=$SETTINGS/Morvane/Hollisk/Actions
TEMPLATES=$SETTINGS/Tracker/DefaultQueryTemplates
QUERY_TYPE=application/x-vnd.Be-query

# Same demo every time.
RANDOM=1977

attr() {	# attr [-t type] name value file...
	"$BIN/addattr" "$@" >/dev/null
}

# pick VARIABLE WORD...: sets the variable to one of the words, at random.
# Not through $(...): a subshell reseeds RANDOM, and the demo would differ
# from run to run.
pick() {
	local name=$1
	shift
	local words=("$@")
	printf -v "$name" '%s' "${words[RANDOM % ${#words[@]}]}"
}

# hex FILE: the file's bytes as hex digits, for raw attributes.
hex() {
	od -An -v -tx1 "$1" | tr -d ' \n'
}

# ---- File types --------------------------------------------------------------

"$BIN/setmime" text/x-email "E-mail" -L "Electronic mail message" \
	-a MAIL:from From string true false 150 left \
	-a MAIL:to To string true false 150 left \
	-a MAIL:subject Subject string true false 200 left \
	-a MAIL:when When time true false 120 left \
	-a MAIL:status Status string true true 60 left >/dev/null
"$BIN/setmime" audio/mpeg "MP3 audio" -L "MPEG layer 3 audio" \
	-a Audio:Artist Artist string true true 140 left \
	-a Audio:Album Album string true true 140 left \
	-a Audio:Title Title string true true 160 left \
	-a Audio:Track Track int32 true true 50 right \
	-a Audio:Year Year int32 true true 50 right \
	-a Audio:Bitrate Bitrate uint16 true false 50 right \
	-a Audio:Rating Rating int8 true false 45 right \
	-a Audio:Grade Grade CHAR true false 45 center \
	-a Audio:Samples Samples int64 true false 90 right \
	-a Audio:Plays Plays uint64 true false 60 right \
	-a Audio:Size "Sound size" size_t true false 60 right >/dev/null
"$BIN/setmime" application/x-person "Person" -L "Contact card" \
	-a META:name Name string true true 140 left \
	-a META:company Company string true true 120 left \
	-a META:email E-mail string true true 160 left \
	-a META:wphone Phone string true true 100 left >/dev/null
for image in png:PNG jpeg:JPEG; do
	"$BIN/setmime" "image/${image%%:*}" "${image#*:} image" \
		-a Media:Width Width int32 true false 60 right \
		-a Media:Height Height int32 true false 60 right >/dev/null
done
"$BIN/setmime" text/plain "Plain text" -L "Text without markup" >/dev/null
"$BIN/setmime" "$QUERY_TYPE" "Query" -L "Saved file system query" >/dev/null
# Every type the desktop knows, with its description, so that files typed by
# their desktop names below show a Kind; and the generic type ("Generic
# file"), whose attribute information lists what desktop tools write. The
# types above keep their own descriptions.
"$BIN/setmime" --import >/dev/null

# ---- Icons ------------------------------------------------------------------

ICONS=$(mktemp -d)
trap 'rm -rf "$ICONS"' EXIT
cat >"$ICONS/person.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<circle cx="8" cy="5" r="3.5" fill="#3a7bd5"/><path d="M1.5 15.5c0-4 3-6 6.5-6s6.5 2 6.5 6z" fill="#3a7bd5"/>
</svg>
SVG
cat >"$ICONS/urgent.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="0.5" y="3" width="15" height="10" rx="1" fill="#f5d76e" stroke="#a07800"/>
<path d="M1 3.5l7 5 7-5" fill="none" stroke="#a07800"/><circle cx="13" cy="12" r="3" fill="#d62828"/>
</svg>
SVG
cat >"$ICONS/record.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="7.5" fill="#222"/><circle cx="8" cy="8" r="2.5" fill="#e94f37"/>
</svg>
SVG
PERSON_ICON=$(hex "$ICONS/person.svg")
URGENT_ICON=$(hex "$ICONS/urgent.svg")
RECORD_ICON=$(hex "$ICONS/record.svg")

# ---- Mail -------------------------------------------------------------------

FIRST=(Ada Grace Alan Edsger Barbara Ken Dennis Margaret Linus Radia Donald Frances)
LAST=(Lovelace Hopper Turing Dijkstra Liskov Thompson Ritchie Hamilton Torvalds Perlman Knuth Allen)
COMPANIES=(Morvane Trawlmoor "Fish Merchants" Keelhaul Saltmarsh)
TOPICS=("Quarterly report" "Lunch on Friday?" "Build is broken" "Release notes" "Holiday plans"
	"Re: the tree view" "Invoice 2231" "Meeting moved" "New query syntax" "Fish merchant!")

mkdir -p "$HOME_DIR/mail/inbox" "$HOME_DIR/mail/archive"
for i in $(seq 1 140); do
	pick first "${FIRST[@]}"
	pick last "${LAST[@]}"
	pick subject "${TOPICS[@]}"
	folder=inbox
	year=2026
	if [ $((i % 3)) -eq 0 ]; then
		folder=archive
		year=$((2021 + RANDOM % 5))
	fi
	printf -v month '%02d' $((1 + RANDOM % 12))
	printf -v day '%02d' $((1 + RANDOM % 28))
	file=$HOME_DIR/mail/$folder/$(printf 'message %03d' "$i")
	printf 'From: %s %s <%s@example.com>\nSubject: %s\n\nSee you soon.\n' \
		"$first" "$last" "${first,,}" "$subject" >"$file"
	status=Read
	[ "$folder" = inbox ] && [ $((RANDOM % 3)) -eq 0 ] && status=New
	attr -t mime BEOS:TYPE text/x-email "$file"
	attr MAIL:from "$first $last <${first,,}@example.com>" "$file"
	attr MAIL:to "you@example.com" "$file"
	attr MAIL:subject "$subject" "$file"
	attr -t time MAIL:when "$year-$month-$day 09:$((10 + RANDOM % 50))" "$file"
	attr MAIL:status "$status" "$file"
	if [ "$status" = New ] && [ $((i % 2)) -eq 0 ]; then
		attr -t raw BEOS:V:STD_ICON "$URGENT_ICON" "$file"
	fi
done

# ---- Music ------------------------------------------------------------------

ARTISTS=("Miles Davis" "Nina Simone" "John Coltrane" "Ella Fitzgerald" "Thelonious Monk"
	"Billie Holiday" "Dave Brubeck" "Sarah Vaughan")
ALBUMS=("Blue Harbour" "Night Tide" "Salt and Smoke" "The Long Pier" "Northern Lights")
SONGS=("Low Water" "Gull" "Mooring" "Quayside Blues" "Driftwood" "Lantern" "Harbour Lights"
	"Slack Tide" "Bell Buoy" "Nets at Dawn")
for artist in "${ARTISTS[@]}"; do
	pick album "${ALBUMS[@]}"
	year=$((1955 + RANDOM % 30))
	dir=$HOME_DIR/music/$artist/$album
	mkdir -p "$dir"
	for track in $(seq 1 12); do
		pick title "${SONGS[@]}"
		file=$dir/$(printf '%02d %s.mp3' "$track" "$title")
		head -c $((2000 + RANDOM % 4000)) /dev/zero >"$file"
		attr -t mime BEOS:TYPE audio/mpeg "$file"
		attr Audio:Artist "$artist" "$file"
		attr Audio:Album "$album" "$file"
		attr Audio:Title "$title" "$file"
		attr -t int32 Audio:Track "$track" "$file"
		attr -t int32 Audio:Year "$year" "$file"
		pick bitrate 128 192 256 320
		attr -t uint16 Audio:Bitrate "$bitrate" "$file"
		attr -t int8 Audio:Rating $((RANDOM % 6)) "$file"
		pick grade A B C D
		attr -t CHAR Audio:Grade "$(printf '%02x' "'$grade")" "$file"
		# Long recordings sampled finely: more samples than 32 bits hold.
		attr -t int64 Audio:Samples $((4294967296 + RANDOM * 1000)) "$file"
		attr -t uint64 Audio:Plays $((RANDOM % 500)) "$file"
		attr -t size_t Audio:Size "$(stat -c %s "$file")" "$file"
		if [ "$track" -eq 1 ]; then
			attr -t raw BEOS:V:STD_ICON "$RECORD_ICON" "$file"
		fi
	done
done

# ---- People -----------------------------------------------------------------

mkdir -p "$HOME_DIR/people"
for first in "${FIRST[@]}"; do
	lasts=()
	for _ in 1 2 3; do
		pick last "${LAST[@]}"
		lasts+=("$last")
	done
	for last in "${lasts[@]}"; do
		file="$HOME_DIR/people/$first $last"
		[ -e "$file" ] && continue
		: >"$file"
		attr -t mime BEOS:TYPE application/x-person "$file"
		attr META:name "$first $last" "$file"
		pick company "${COMPANIES[@]}"
		attr META:company "$company" "$file"
		attr META:email "${first,,}.${last,,}@example.com" "$file"
		printf -v phone '%04d' $((RANDOM % 10000))
		attr META:wphone "+44 20 7946 $phone" "$file"
		attr -t raw BEOS:V:STD_ICON "$PERSON_ICON" "$file"
	done
done

# ---- Pictures and notes -----------------------------------------------------

mkdir -p "$HOME_DIR/pictures" "$HOME_DIR/notes"
# A one-pixel PNG, so that viewers open the files.
PNG=89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005000201a5e1c1a50000000049454e44ae426082
printf "$(sed 's/../\\x&/g' <<<"$PNG")" >"$ICONS/pixel.png"
for i in $(seq 1 40); do
	pick width 320 640 800 1024 1600 1920 3840
	height=$((width * 3 / 4))
	if [ $((i % 4)) -eq 0 ]; then
		file=$HOME_DIR/pictures/$(printf 'scan %02d.jpg' "$i")
		type=image/jpeg
		head -c 1200 /dev/zero >"$file"
	else
		file=$HOME_DIR/pictures/$(printf 'harbour %02d.png' "$i")
		type=image/png
		cp "$ICONS/pixel.png" "$file"
	fi
	attr -t mime BEOS:TYPE "$type" "$file"
	attr -t int32 Media:Width "$width" "$file"
	attr -t int32 Media:Height "$height" "$file"
done
for i in $(seq 1 24); do
	file=$HOME_DIR/notes/$(printf 'note %02d.txt' "$i")
	pick topic "${TOPICS[@]}"
	printf 'Note %d: %s\n' "$i" "$topic" >"$file"
	attr -t mime BEOS:TYPE text/plain "$file"
	# Half of them old, so that "recent" means something.
	if [ $((i % 2)) -eq 0 ]; then
		touch -d "$((20 + i)) days ago" "$file"
	fi
done
cp "$HOME_DIR/notes/note 01.txt" "$HOME_DIR/notes/demo readme.txt"

# ---- Downloads and tags -----------------------------------------------------

# What other desktop tools leave on files, written as they write it: the host
# attribute user.NAME holding plain text. wget --xattr and curl --xattr keep
# a download's address in xdg.origin.url; file managers keep tags (separated
# by commas) in xdg.tags, a comment in xdg.comment and a rating of 0 to 10 in
# baloo.rating.
xdg() {	# xdg NAME VALUE FILE
	setfattr -n "user.$1" -v "$2" "$3"
}

# download NAME TYPE URL: a file as a download tool leaves it, typed.
download() {
	local file=$HOME_DIR/downloads/$1
	case "$2" in
		image/png) cp "$ICONS/pixel.png" "$file" ;;
		image/svg+xml) cp "$ICONS/record.svg" "$file" ;;
		application/pdf) printf '%%PDF-1.4\n%% %s\n%%%%EOF\n' "$1" >"$file" ;;
		*) printf '%s\n' "$1" >"$file" ;;
	esac
	attr -t mime BEOS:TYPE "$2" "$file"
	xdg xdg.origin.url "$3" "$file"
}

mkdir -p "$HOME_DIR/downloads"
download "tide tables 2026.pdf" application/pdf https://harbour.example.org/tides/2026.pdf
download "harbour map.png" image/png https://maps.example.org/harbour/map.png
download "record sleeve.svg" image/svg+xml https://music.example.com/sleeves/record.svg
download "fish prices.csv" text/csv https://market.example.com/prices/today.csv
download "release notes.txt" text/plain https://morvane.example.com/release/notes.txt
xdg xdg.tags "harbour,work" "$HOME_DIR/downloads/tide tables 2026.pdf"
xdg xdg.comment "For the Friday crossing" "$HOME_DIR/downloads/tide tables 2026.pdf"
xdg baloo.rating 8 "$HOME_DIR/downloads/tide tables 2026.pdf"
xdg xdg.tags "harbour" "$HOME_DIR/downloads/harbour map.png"
xdg baloo.rating 6 "$HOME_DIR/downloads/harbour map.png"
xdg xdg.tags "work,market" "$HOME_DIR/downloads/fish prices.csv"
# Notes tagged in the file manager, never downloaded.
for i in 03 07 12; do
	file="$HOME_DIR/notes/note $i.txt"
	xdg xdg.tags "work" "$file"
	xdg xdg.comment "Talk about this on Monday" "$file"
	xdg baloo.rating 4 "$file"
done
xdg xdg.tags "holiday" "$HOME_DIR/notes/note 05.txt"

# ---- Default query templates -----------------------------------------------

# template TYPE-FILE MKQUERY-OPTIONS...: the file manager's default column and
# view state for one file type. mkquery writes both states along with a saved
# query's own attributes; a template is not a saved query, so it gets no
# volumes and loses the others again, and a search for saved queries does not
# find it.
template() {
	local file=$TEMPLATES/$1
	shift
	"$BIN/mkquery" -a "$@" "$file" ''
	"$BIN/rmattr" BEOS:TYPE "$file"
	"$BIN/rmattr" _trk/qrystr "$file"
	"$BIN/rmattr" _trk/qryinitmime "$file"
}

mkdir -p "$TEMPLATES"
# E-mail results: who, what and when, the newest first.
template text_x-email \
	-c Name:name:B_STRING_TYPE:160 -c From:MAIL:from:B_STRING_TYPE:170 \
	-c Subject:MAIL:subject:B_STRING_TYPE:220 -c When:MAIL:when:B_TIME_TYPE:130 \
	-s MAIL:when:descending --then name
# Music results: by artist, then title.
template audio_mpeg \
	-c Title:Audio:Title:B_STRING_TYPE:180 -c Artist:Audio:Artist:B_STRING_TYPE:150 \
	-c Album:Audio:Album:B_STRING_TYPE:150 -c Track:Audio:Track:B_INT32_TYPE:50 \
	-c Year:Audio:Year:B_INT32_TYPE:50 \
	-s Audio:Artist --then Audio:Title

# ---- Saved queries ----------------------------------------------------------

# query FILE PREDICATE [MKQUERY-OPTIONS...]: a saved query as the file manager
# writes it, for the boot volume.
query() {
	local file=$1 predicate=$2
	shift 2
	mkdir -p "$(dirname "$file")"
	"$BIN/mkquery" "$@" "$file" "$predicate"
}

# collapse FOLDER 0|1: the browser's stored collapse flag, one byte of type
# string (the platform's attribute NAME is the extended attribute user.NAME,
# with no type companion for a string).
collapse() {
	setfattr -n user.hollisk:collapse -v "0x0$2" "$1"
}

mkdir -p "$QUERIES"
# Its own layout: sender and subject only, sorted by sender.
query "$QUERIES/Mail/Unread mail" 'MAIL:status == "New"' -t "E-mail" \
	-c Name:name:B_STRING_TYPE:140 -c From:MAIL:from:B_STRING_TYPE:200 \
	-c Subject:MAIL:subject:B_STRING_TYPE:260 \
	-s MAIL:from --then MAIL:subject
query "$QUERIES/Mail/From Ada" 'MAIL:from == "Ada*"' -t "E-mail"
query "$QUERIES/Mail/Archive/Before 2024" 'MAIL:when < %2024-01-01%' -t "E-mail"
query "$QUERIES/Mail/Archive/Invoices" 'MAIL:subject == "Invoice*"' -t "E-mail"
collapse "$QUERIES/Mail/Archive" 1
collapse "$QUERIES/Mail" 0

query "$QUERIES/Music/Opening tracks" 'Audio:Track == 1' -t "MP3 audio"
query "$QUERIES/Music/Before 1970" 'Audio:Year < 1970' -t "MP3 audio"
query "$QUERIES/Music/Singers/Nina and Ella" \
	'Audio:Artist == "Nina Simone" || Audio:Artist == "Ella Fitzgerald"' -t "MP3 audio"
query "$QUERIES/Music/Singers/Billie" 'Audio:Artist == "Billie*"' -t "MP3 audio"
collapse "$QUERIES/Music/Singers" 1

query "$QUERIES/People/Colleagues" 'META:company == "Morvane"' -t "Person"
query "$QUERIES/People/Everyone" 'META:name == "*"' -t "Person"
collapse "$QUERIES/People" 1

# Files of any type, shown with the generic type's columns: Tags, Comment,
# Origin and Rating.
query "$QUERIES/Desktop/Downloaded" 'xdg.origin.url == "*"' -t "Generic file"
query "$QUERIES/Desktop/Tagged work" 'xdg.tags == "*work*"' -t "Generic file"

query "$QUERIES/Big pictures" 'Media:Width >= 1600' -t "PNG image"
query "$QUERIES/Recent notes" 'BEOS:TYPE == "text/plain" && last_modified > %7 days ago%' \
	-t "Plain text"
query "$QUERIES/Anything demo" 'name == "*demo*"'
# A query kept elsewhere, shown through a link.
query "$HOME_DIR/queries/Large files" 'size > 5000'
ln -sfn "$HOME_DIR/queries/Large files" "$QUERIES/Large files"

# ---- Actions ----------------------------------------------------------------

# One of each kind that the default lookup and the menus know:
#   Unread mail/_DEFAULT_     the saved query's own default: a link to a program
#   text_x-email/_DEFAULT_    a type's default (for mail any other query finds)
#   text_plain/_DEFAULT_      a type's default that is a desktop entry, by a link
#   Generic/_DEFAULT          the default of every other file
# Menus: mail found by "Unread mail" shows three groups (the query's, the
# type's and the generic actions), a song two (its type's and the generic
# ones), a note desktop entries with the icons they name, one by its path and
# one by its theme name. "demo readme.txt" has no type: its type group is the
# Actions folder itself.
rm -rf "$ACTIONS"

# script FILE LINE [folder]: an executable that records what it was asked to
# do and opens the files (with "folder": the first file's folder) with the
# desktop's opener.
script() {
	local open='"$1"'
	if [ "${3:-}" = folder ]; then
		open='"$(dirname "$1")"'
	fi
	mkdir -p "$(dirname "$1")"
	cat >"$1" <<EOF
#!/bin/sh
# Hollisk demo action: $2
for file in "\$@"; do
	printf '%s: %s\n' '$2' "\$file" >>'$HOME_DIR/actions.log'
done
command -v xdg-open >/dev/null && [ \$# -gt 0 ] && exec xdg-open $open
exit 0
EOF
	chmod 755 "$1"
}

# desktop FILE NAME PROGRAM ICON: a desktop entry that runs the program with
# the files and names its icon (a theme name or a picture's path).
desktop() {
	mkdir -p "$(dirname "$1")"
	cat >"$1" <<EOF
[Desktop Entry]
Type=Application
Name=$2
Exec="$3" %F
Icon=$4
EOF
}

script "$HOME_DIR/config/bin/open-mail" "read mail"
script "$HOME_DIR/config/bin/play" "play"
script "$HOME_DIR/config/bin/view-picture" "view picture"
script "$HOME_DIR/config/bin/open-file" "open"
script "$HOME_DIR/config/bin/edit-note" "edit note"
script "$HOME_DIR/config/bin/open-folder" "open folder" folder
mkdir -p "$HOME_DIR/config/icons"
cat >"$HOME_DIR/config/icons/edit-note.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect x="2.5" y="1.5" width="10" height="13" fill="#fff8dc" stroke="#8a6d3b"/>
<path d="M4.5 5h6M4.5 8h6M4.5 11h4" stroke="#8a6d3b"/><path d="M9 13l5-7 1.5 1-5 7-2 .5z" fill="#2e7d32"/>
</svg>
SVG

mkdir -p "$ACTIONS/Unread mail" "$ACTIONS/text_x-email" "$ACTIONS/audio_mpeg" \
	"$ACTIONS/image_png" "$ACTIONS/text_plain" "$ACTIONS/Generic"
ln -sfn "$HOME_DIR/config/bin/open-mail" "$ACTIONS/Unread mail/_DEFAULT_"
script "$ACTIONS/Unread mail/Mark as read" "mark as read"
ln -sfn "$HOME_DIR/config/bin/open-mail" "$ACTIONS/text_x-email/_DEFAULT_"
script "$ACTIONS/text_x-email/Reply" "reply"
script "$ACTIONS/text_x-email/Forward" "forward"
ln -sfn "$HOME_DIR/config/bin/play" "$ACTIONS/audio_mpeg/_DEFAULT_"
ln -sfn "$HOME_DIR/config/bin/play" "$ACTIONS/audio_mpeg/Play"
script "$ACTIONS/audio_mpeg/Add to playlist" "add to playlist"
ln -sfn "$HOME_DIR/config/bin/view-picture" "$ACTIONS/image_png/View"
desktop "$ACTIONS/text_plain/Edit note.desktop" "Edit note" "$HOME_DIR/config/bin/edit-note" \
	"$HOME_DIR/config/icons/edit-note.svg"
ln -sfn "Edit note.desktop" "$ACTIONS/text_plain/_DEFAULT_"
ln -sfn "$HOME_DIR/config/bin/open-file" "$ACTIONS/Generic/_DEFAULT"
script "$ACTIONS/Generic/Show path" "show path"
desktop "$ACTIONS/Generic/Open folder.desktop" "Open folder" \
	"$HOME_DIR/config/bin/open-folder" folder

touch "$BOOT/.hollisk-demo"
echo "Demo boot volume ready in $BOOT"
