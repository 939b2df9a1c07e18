#!/usr/bin/env bash
# Installs Ordovis as an administrator or a package would, and checks what a user then meets:
#   install_test.sh CMAKE CPACK BUILD_DIR VERSION
#
# `cmake --install` into a temporary DESTDIR: the layout; the installed programs through their
# links in bin/, finding the program folder by default; --help and --version of all three (the
# browser's without a display); the manual pages; the menu entry and the metainfo; the browser
# once on a private Xvfb with the installed sample; an edition imported system-wide and one in a
# user's copy of the program folder. Then the Debian package: its control data and files, its
# programs run from where it was unpacked, and its maintainer scripts.
set -euo pipefail

cmake=$1
cpack=$2
build=$3
version=$4

work=$(mktemp -d /tmp/ordovis-install-test.XXXXXX)
root=$work/root
program_folder=$root/usr/lib/ordovis
xvfb_pid=''
app_pid=''

cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_equal() {  # expected, actual, what
  [ "$1" = "$2" ] || fail "$3: expected
$1
--- got
$2"
}

# Every file and link below the prefix, as "mode path [link target]", the sample databases apart:
# the package leaves them out.
readonly sample_databases='-rw-r--r-- usr/lib/ordovis/data1.dat
-rw-r--r-- usr/lib/ordovis/data1.ndx
-rw-r--r-- usr/lib/ordovis/data2.dat
-rw-r--r-- usr/lib/ordovis/data2.ndx
-rw-r--r-- usr/lib/ordovis/data3.dat
-rw-r--r-- usr/lib/ordovis/data3.ndx
-rw-r--r-- usr/lib/ordovis/data4.dat
-rw-r--r-- usr/lib/ordovis/data4.ndx
-rw-r--r-- usr/lib/ordovis/ordovis.manifest'
readonly packaged_files='lrwxrwxrwx usr/bin/ordovis ../lib/ordovis/ordovis
lrwxrwxrwx usr/bin/ordovis-import ../lib/ordovis/ordovis-import
lrwxrwxrwx usr/bin/ordovis-query ../lib/ordovis/ordovis-query
-rwxr-xr-x usr/lib/ordovis/ordovis
-rwxr-xr-x usr/lib/ordovis/ordovis-import
-rwxr-xr-x usr/lib/ordovis/ordovis-query
-rw-r--r-- usr/share/applications/de.morvane.Ordovis.desktop
-rw-r--r-- usr/share/doc/ordovis/README.md
-rw-r--r-- usr/share/doc/ordovis/changelog.gz
-rw-r--r-- usr/share/doc/ordovis/copyright
-rw-r--r-- usr/share/icons/hicolor/128x128/apps/de.morvane.Ordovis.png
-rw-r--r-- usr/share/icons/hicolor/256x256/apps/de.morvane.Ordovis.png
-rw-r--r-- usr/share/icons/hicolor/48x48/apps/de.morvane.Ordovis.png
-rw-r--r-- usr/share/icons/hicolor/64x64/apps/de.morvane.Ordovis.png
-rw-r--r-- usr/share/icons/hicolor/scalable/apps/de.morvane.Ordovis.svg
-rw-r--r-- usr/share/lintian/overrides/ordovis
-rw-r--r-- usr/share/man/man1/ordovis-import.1.gz
-rw-r--r-- usr/share/man/man1/ordovis-query.1.gz
-rw-r--r-- usr/share/man/man1/ordovis.1.gz
-rw-r--r-- usr/share/metainfo/de.morvane.ordovis.metainfo.xml
-rw-r--r-- usr/share/ordovis/sample/README.md
-rw-r--r-- usr/share/ordovis/sample/sample_gruppen.txt
-rw-r--r-- usr/share/ordovis/sample/sample_kapitel.txt
-rw-r--r-- usr/share/ordovis/sample/sample_kodes.txt'
readonly sample_first_chapter='A00-B98 - Bestimmte Infektionskrankheiten und Parasitosen (Auswahl)'

files_below() {  # dir
  (cd "$1" && find . ! -type d -printf '%M %P %l\n' | sed 's/ $//' | LC_ALL=C sort)
}

query() {  # ordovis-query executable, arguments
  LC_ALL=C.UTF-8 "$@"
}

# A made-up edition of one chapter, group and code, in the publisher's layout.
write_edition() {  # folder, code, title
  mkdir -p "$1"
  printf '01;Erdachtes Kapitel\r\n' >"$1/kapitel.txt"
  printf 'X00;X09;01;Erdachte Gruppe\r\n' >"$1/gruppen.txt"
  printf '3;T;X;01;X00;%s;x;x;%s%s\r\n' "$2" "$3" ';;;;;;;;;;;;;;;;;;;;;' >"$1/kodes.txt"
}

# ---------------------------------------------------------------- cmake --install

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
expect_equal "$(printf '%s\n%s\n' "$sample_databases" "$packaged_files" | LC_ALL=C sort)" \
  "$(files_below "$root")" "installed files"

# The tools through their links find the program folder, and in it the sample.
tree=$(query "$root/usr/bin/ordovis-query" --tree)
expect_equal "$sample_first_chapter" "$(head -n1 <<<"$tree")" "installed ordovis-query --tree"
expect_equal "A00.-	Cholera" "$(query "$root/usr/bin/ordovis-query" --search cholera | head -n1)" \
  "installed ordovis-query --search"
"$root/usr/bin/ordovis-import" --help | grep -qF "default: beside the browser, $program_folder/)" ||
  fail "ordovis-import does not name $program_folder/ as its default"

# --help and --version answer on standard output with status 0; the browser's need no display.
for program in ordovis ordovis-import ordovis-query; do
  out=$(env -u DISPLAY "$root/usr/bin/$program" --version) || fail "$program --version failed"
  expect_equal "$program (Ordovis) $version" "$(head -n1 <<<"$out")" "$program --version"
  env -u DISPLAY "$root/usr/bin/$program" --help >"$work/help" || fail "$program --help failed"
  grep -q "^usage: $program " "$work/help" || fail "$program --help: $(cat "$work/help")"

  # The manual page renders without a warning and names every option of the usage.
  page=$root/usr/share/man/man1/$program.1.gz
  MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/page-warnings" ||
    fail "man -l $page failed"
  [ ! -s "$work/page-warnings" ] || fail "$program.1: $(cat "$work/page-warnings")"
  grep -q "^NAME" "$work/page" || fail "$program.1 renders no NAME section"
  zcat "$page" | grep -q "^\.TH .* \"Ordovis $version\"" || fail "$program.1 is not of version $version"
  # (--option is the placeholder of "--option=VALUE".)
  for option in $(grep -oE -- '(^|[^a-z])--?[a-z][a-z-]*' "$work/help" | grep -oE -- '--?[a-z-]+' |
                  grep -vx -- --option | sort -u); do
    grep -qF -- "$option" "$work/page" || fail "$program.1 does not describe $option"
  done
done

# The menu entry starts the linked browser and shows an installed icon; both files validate.
desktop=$root/usr/share/applications/de.morvane.Ordovis.desktop
metainfo=$root/usr/share/metainfo/de.morvane.ordovis.metainfo.xml
grep -qx 'Exec=ordovis' "$desktop" || fail "the menu entry does not start ordovis"
grep -qx 'Icon=de.morvane.Ordovis' "$desktop" || fail "the menu entry names another icon"
grep -qF '<launchable type="desktop-id">de.morvane.Ordovis.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch the menu entry"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
expect_equal "ordovis ($version) unstable; urgency=medium" \
  "$(zcat "$root/usr/share/doc/ordovis/changelog.gz" | head -n1)" "the changelog's last entry"
for size in 48 64 128 256; do
  expect_equal "${size}x${size}" \
    "$(identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/de.morvane.Ordovis.png")" \
    "the ${size}x${size} icon"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate is not installed: the menu entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream" ||
    fail "appstreamcli validate: $(cat "$work/appstream")"
else
  echo "appstreamcli is not installed: the metainfo is not validated"
fi

# ---------------------------------------------------------------- the installed browser

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/home/.foxrc/Morvane"
printf '[1.0]\nfirststart=1\n' >"$work/home/.foxrc/Morvane/Ordovis"
HOME=$work/home "$root/usr/bin/ordovis" >"$work/browser.out" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Morvane Ordovis 1.0$' | head -n1) ||
  true
[ -n "$window" ] || fail "no main window: $(cat "$work/browser.out")"
grep -qxF "$program_folder/data2.dat $program_folder/data2.ndx" "$work/browser.out" ||
  fail "the browser did not open the program folder's databases: $(cat "$work/browser.out")"
# The first chapter of the tree, copied with Ctrl+C, is the sample's.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 300 330 click 1
xdotool key Home ctrl+c
copied=''
for _ in $(seq 100); do
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
  [ "$copied" = A00-B98 ] && break
  sleep 0.05
done
expect_equal A00-B98 "$copied" "the installed browser's first chapter"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=''

# ---------------------------------------------------------------- editions

# An administrator's import goes into the program folder, replacing the sample for every user.
write_edition "$work/edition" X00 'Erdachte Krankheit'
(cd "$work" && zip -qr edition.zip edition)
"$root/usr/bin/ordovis-import" --quiet "$work/edition.zip" || fail "import into the program folder"
expect_equal "X00	Erdachte Krankheit" "$(query "$root/usr/bin/ordovis-query" --search erdacht)" \
  "query after the system-wide import"
# The import leaves its lock file beside the databases, for the imports after it.
expect_equal "$(printf '%s\n%s\n%s\n' "$sample_databases" "$packaged_files" \
                "-rw-r--r-- usr/lib/ordovis/.ordovis-import.lock" | LC_ALL=C sort)" \
  "$(files_below "$root")" "installed files after the import"

# A user without root rights imports into a copy of the program folder; the installed one stays.
cp -r "$program_folder" "$work/own"
write_edition "$work/own-edition" X01 'Eigene Krankheit'
"$work/own/ordovis-import" --quiet "$work/own-edition" || fail "import into a copy of the program folder"
expect_equal "X01	Eigene Krankheit" "$(query "$work/own/ordovis-query" --search krankheit)" \
  "query of the user's copy"
expect_equal "X00	Erdachte Krankheit" "$(query "$root/usr/bin/ordovis-query" --search krankheit)" \
  "query of the installed folder after the user's import"

# ---------------------------------------------------------------- the Debian package

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work/package/"ordovis_"$version"_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no package: $(ls "$work/package")"
deb=${debs[0]}

expect_equal "ordovis $version science" "$(dpkg-deb -f "$deb" Package Version Section | sed 's/^[A-Za-z]*: //' | paste -sd' ')" \
  "the package's name, version and section"
# The runtime libraries of the three executables, nothing for building or testing.
expect_equal "libc6 libfox-1.6-0 libgcc-s1 libstdc++6 libzip4" \
  "$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | LC_ALL=C sort | paste -sd' ')" \
  "the package's dependencies"
expect_equal "$(LC_ALL=C sort <<<"$packaged_files")" \
  "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $6, $8 }' | sed 's/ $//' | LC_ALL=C sort)" \
  "the package's files"

dpkg-deb -x "$deb" "$work/unpacked"
expect_equal "ordovis-query (Ordovis) $version" \
  "$("$work/unpacked/usr/bin/ordovis-query" --version | head -n1)" "the unpacked ordovis-query --version"

# The maintainer scripts, pointed at the unpacked tree: the first configuration imports the
# sample; a later one, and a removal, keep the edition there; a purge removes the databases.
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  [ -x "$work/control/$script" ] || fail "the package has no executable $script"
  sed "s|='/usr/|='$work/unpacked/usr/|" "$work/control/$script" >"$work/$script"
done
unpacked_folder=$work/unpacked/usr/lib/ordovis
sh "$work/postinst" configure || fail "postinst configure"
expect_equal "$sample_first_chapter" "$(query "$unpacked_folder/ordovis-query" --tree | head -n1)" \
  "the tree after the package's first configuration"
"$unpacked_folder/ordovis-import" --quiet "$work/edition" || fail "import into the unpacked folder"
sh "$work/postinst" configure "$version" || fail "postinst configure on an upgrade"
sh "$work/postrm" remove || fail "postrm remove"
expect_equal "X00	Erdachte Krankheit" "$(query "$unpacked_folder/ordovis-query" --search erdacht)" \
  "the imported edition after an upgrade and a removal"
sh "$work/postrm" purge || fail "postrm purge"
expect_equal "ordovis ordovis-import ordovis-query" "$(ls -A "$unpacked_folder" | paste -sd' ')" \
  "the program folder after a purge"

echo "install test passed"
