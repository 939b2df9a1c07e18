#!/usr/bin/env bash
# Drives the browser on a private X server: gui_test.sh CASE EXECUTABLE SCREENSHOT_DIR [ARGS...]
#
# Each case runs in a fresh temporary folder: a copy of the executable with copies of the sample
# databases beside it, and a fresh HOME so that FOX's registry starts empty. The case starts its
# own Xvfb (on a display number the server picks), drives the windows with xdotool, reads the
# clipboard with xclip, and ends what it started by process id. No window manager is needed:
# the keyboard focus is given to a window with xdotool windowfocus.
#
# The expected texts are those of the bundled sample classification.
set -euo pipefail

readonly first_chapter_code='A00-B98'
readonly search_text='cholera'
readonly first_hit_code='A00.-'
readonly umlaut_code='A02.0'
readonly umlaut_title='Darmentzündung durch Salmonellen'  # UTF-8

case_name=$1
executable=$2
screenshots=$3
shift 3
case_args=("$@")
mkdir -p "$screenshots"

work=$(mktemp -d /tmp/ordovis-gui.XXXXXX)
chmod 755 "$work"
xvfb_pid=''
app_pid=''

marker_pid=''

cleanup() {
  if [ -n "$marker_pid" ]; then kill "$marker_pid" 2>/dev/null || true; fi
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  if [ -n "$xvfb_pid" ]; then import -window root "$screenshots/failed-$case_name.png" 2>/dev/null || true; fi
  if [ -f "$work/stdout" ]; then echo "--- browser output:" >&2; cat "$work/stdout" "$work/stderr" >&2 || true; fi
  exit 1
}

# The browser and its databases, copied so that the test may remove or protect them.
install_browser() {
  mkdir -p "$work/app" "$work/home"
  chmod 777 "$work/home"
  cp "$executable" "$work/app/ordovis"
  local dir
  dir=$(dirname "$executable")
  for f in data1 data2 data3; do
    cp "$dir/$f.dat" "$dir/$f.ndx" "$work/app/" || fail "no sample database $dir/$f.dat beside the browser"
  done
}

start_display() {
  local fifo="$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local i
  for i in $(seq 200); do
    if [ -s "$fifo" ]; then
      export DISPLAY=":$(head -n1 "$fifo")"
      return
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  fail "Xvfb gave no display number"
}

# Marks the welcome dialog as shown, as an earlier start would have.
skip_welcome() {
  mkdir -p "$work/home/.foxrc/Morvane"
  printf '[1.0]\nfirststart=1\n' >"$work/home/.foxrc/Morvane/Ordovis"
  chmod -R a+rwX "$work/home"
}

start_browser() {
  HOME="$work/home" "$@" "$work/app/ordovis" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
}

# Prints the id of the visible window titled exactly $1, waiting for it at most 20 seconds.
wait_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) || true
  [ -n "$id" ] || fail "no window \"$1\""
  echo "$id"
}

focus() {
  xdotool windowfocus --sync "$1"
}

# Waits until the browser has ended and checks its exit code.
wait_exit() {
  local i
  for i in $(seq 200); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      local rc=0
      wait "$app_pid" || rc=$?
      app_pid=''
      [ "$rc" -eq 0 ] || fail "the browser ended with $rc"
      return
    fi
    sleep 0.05
  done
  fail "the browser did not end"
}

# "&Beenden" from the "&Datei" menu, by keyboard.
quit_browser() {
  xdotool mousemove 1 1
  focus "$1"
  xdotool key alt+d
  sleep 0.2
  xdotool key alt+b
  wait_exit
}

clipboard() {  # [TARGET]
  timeout 5 xclip -o -selection clipboard -t "${1:-UTF8_STRING}" 2>/dev/null || true
}

# Waits up to five seconds for the clipboard to hold the expected text: the browser may still be
# on its way to the copy when the request comes.
expect_clipboard() {  # expected, what
  local got i
  for i in $(seq 100); do
    got=$(clipboard)
    [ "$got" = "$1" ] && return
    sleep 0.05
  done
  fail "$2: clipboard holds \"$got\", expected \"$1\""
}

# For a command that must not change the clipboard: give the browser time to do it wrong first.
expect_clipboard_kept() {  # expected, what
  sleep 0.5
  expect_clipboard "$@"
}

shot() {
  import -window root "$screenshots/$1.png" || fail "no screenshot $1"
}

# The current tree item becomes the first chapter; the tree holds the focus.
select_first_chapter() {
  xdotool mousemove --window "$1" 300 330 click 1
  xdotool key Home
}

# The first code item: the first chapter opened, its first group opened, its first code.
select_first_code() {
  select_first_chapter "$1"
  xdotool key Right Down Right Down
}

# Chooses an entry of a menu by keyboard: window, the menu's hot key, the entry's position.
menu_command() {
  xdotool mousemove 1 1
  focus "$1"
  xdotool key "$2"
  sleep 0.2
  local i
  for i in $(seq "$3"); do xdotool key Down; done
  xdotool key Return
}

edit_menu_command() {  # window, position in the "&Bearbeiten" menu (1 to 3)
  menu_command "$1" alt+b "$2"
}

# A right click in the tree opens the context menu at the pointer; the press leaves the current
# item as it was.
open_context_menu() {
  sleep 0.6  # two right clicks closer than FOX's double-click time would count as one double click
  xdotool mousemove --window "$1" 300 300 click 3
  sleep 0.3
}

# A click on an entry (1 to 3) of the context menu that open_context_menu opened.
click_context_entry() {  # window, position
  xdotool mousemove --window "$1" 330 $(( 300 + $2 * 20 - 10 )) click 1
  sleep 0.2
}

open_search_tab() {
  xdotool mousemove --window "$1" 92 42 click 1
}

# Types a search and starts it; the text typed before is taken back character by character.
typed_search=''
search_for() {  # window, text
  xdotool mousemove --window "$1" 250 71 click 1
  xdotool key End
  xdotool key --repeat $((${#typed_search} + 1)) BackSpace
  [ -z "$2" ] || xdotool type --delay 20 "$2"
  typed_search=$2
  xdotool key Return
  sleep 0.3
}

select_first_hit() {
  xdotool mousemove --window "$1" 50 128 click 1
}

database_sums() {
  (cd "$work/app" && md5sum data1.dat data1.ndx data2.dat data2.ndx data3.dat data3.ndx)
}

registry_value() {
  local file="$work/home/.foxrc/Morvane/Ordovis"
  [ -f "$file" ] || fail "no registry file $file"
  sed -n 's/^firststart=//p' "$file"
}

# ---------------------------------------------------------------- the cases

# First start: the welcome dialog, closed by the given key, then the main window; the next start
# shows no welcome dialog.
case_first_start() {  # key
  install_browser
  start_display
  start_browser
  local dialog
  dialog=$(wait_window 'Erster Start \.\.\.')
  [ "$1" = Return ] && shot welcome-dialog
  focus "$dialog"
  xdotool key "$1"
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  quit_browser "$window"
  [ "$(registry_value)" = 1 ] || fail "firststart is \"$(registry_value)\" after the welcome dialog"

  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  if xdotool search --onlyvisible --name '^Erster Start' >/dev/null; then fail "welcome dialog shown again"; fi
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
  [ "$geometry" = 600x400 ] || fail "main window is $geometry"
  quit_browser "$window"
}

case_tree_copy() {
  install_browser
  skip_welcome
  start_display
  start_browser
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  select_first_chapter "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_chapter_code" "Ctrl+C on the first chapter"

  # Text copies do nothing on a chapter.
  edit_menu_command "$window" 2
  expect_clipboard_kept "$first_chapter_code" "\"&Text kopieren\" on a chapter"

  select_first_code "$window"
  shot main-window-chapter
  edit_menu_command "$window" 3
  local text code title
  for _ in $(seq 100); do
    text=$(clipboard)
    [ "$text" != "$first_chapter_code" ] && break
    sleep 0.05
  done
  code=${text%% - *}
  title=${text#* - }
  [ -n "$code" ] && [ -n "$title" ] && [ "$text" = "$code - $title" ] || fail "code and text copy gave \"$text\""
  edit_menu_command "$window" 2
  expect_clipboard "$title" "\"&Text kopieren\" on $code"
  edit_menu_command "$window" 1
  expect_clipboard "$code" "\"&Code kopieren\" on $code"

  # The context menu: its text entries work on a code and are disabled on a group.
  open_context_menu "$window"
  click_context_entry "$window" 2
  expect_clipboard "$title" "context menu \"&Text kopieren\" on $code"
  open_context_menu "$window"
  click_context_entry "$window" 1
  expect_clipboard "$code" "context menu \"&Code kopieren\" on $code"
  select_first_chapter "$window"
  xdotool key Down
  open_context_menu "$window"
  click_context_entry "$window" 3
  expect_clipboard_kept "$code" "disabled context menu entry on a group"
  click_context_entry "$window" 1
  local group
  group=$(clipboard)
  [ -n "$group" ] && [ "$group" != "$code" ] || fail "context menu \"&Code kopieren\" on a group gave \"$group\""
  quit_browser "$window"
}

case_search() {
  install_browser
  skip_welcome
  start_display
  start_browser
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  open_search_tab "$window"
  search_for "$window" "$search_text"
  shot search-hits
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "copy of the first hit"

  # Upper case finds the same first hit.
  search_for "$window" "${search_text^^}"
  select_first_hit "$window"
  edit_menu_command "$window" 1
  expect_clipboard "$first_hit_code" "copy of the first hit of an upper-case search"

  # No hit: the one "Keine Ergebnis" row, which copies nothing.
  search_for "$window" 'zqxjzqxj'
  shot search-no-hits
  select_first_hit "$window"
  xdotool key ctrl+c
  edit_menu_command "$window" 3
  expect_clipboard_kept "$first_hit_code" "copy from the \"Keine Ergebnis\" row"
  quit_browser "$window"
}

# A title with umlauts reaches a UTF-8 client intact, and a Latin-1 client as ISO-8859-1.
case_clipboard_umlauts() {
  install_browser
  skip_welcome
  start_display
  start_browser
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  open_search_tab "$window"
  search_for "$window" "$umlaut_code"
  select_first_hit "$window"
  edit_menu_command "$window" 2
  expect_clipboard "$umlaut_title" "\"&Text kopieren\" on $umlaut_code"
  # Clients that ask for the toolkit's own text types get ISO-8859-1 with a terminating zero.
  local type
  for type in STRING text/plain; do
    timeout 5 xclip -o -selection clipboard -t "$type" >"$work/pasted" || fail "no $type on the clipboard"
    printf '%s\0' "$umlaut_title" | iconv -f UTF-8 -t ISO-8859-1 >"$work/expected"
    cmp -s "$work/pasted" "$work/expected" || fail "$type gave \"$(od -c "$work/pasted" | head -n3)\""
  done
  quit_browser "$window"
}

case_missing_chapters() {
  install_browser
  rm "$work/app/data2.dat"
  skip_welcome
  start_display
  start_browser
  local box
  box=$(wait_window 'Datafile')
  focus "$box"
  xdotool key Return
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  quit_browser "$window"
  grep -qx 'No Index for Kapitel: 0' "$work/stdout" || fail "no \"No Index for Kapitel: 0\" on standard output"
  [ ! -e "$work/app/data2.dat" ] || fail "data2.dat was created"
}

# Start, browse, search, copy, About, Tips, quit: the six database files keep every byte.
case_files_unchanged() {
  install_browser
  skip_welcome
  local before
  before=$(database_sums)
  start_display
  start_browser
  local window dialog
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  select_first_code "$window"
  xdotool key ctrl+c
  edit_menu_command "$window" 3
  open_search_tab "$window"
  search_for "$window" "$search_text"
  select_first_hit "$window"
  edit_menu_command "$window" 3

  menu_command "$window" alt+h 2
  dialog=$(wait_window 'Über \.\.\.')
  shot about-dialog
  focus "$dialog"
  xdotool key Return
  menu_command "$window" alt+h 1
  dialog=$(wait_window 'Tips \.\.\. ')
  shot tips-dialog
  focus "$dialog"
  xdotool key Escape
  quit_browser "$window"
  [ "$(database_sums)" = "$before" ] || fail "a database file changed during the session"
}

# Database files nobody may write (as root, the browser runs as user nobody) are browsed read-only.
case_read_only() {
  install_browser
  skip_welcome
  chmod 444 "$work/app"/data*
  chmod 555 "$work/app"
  local before
  before=$(database_sums)
  start_display
  if [ "$(id -u)" -eq 0 ]; then
    start_browser setpriv --reuid=65534 --regid=65534 --clear-groups
  else
    start_browser
  fi
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  if xdotool search --onlyvisible --name '^Datafile$' >/dev/null; then fail "read-only databases were refused"; fi
  focus "$window"
  select_first_chapter "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_chapter_code" "Ctrl+C on the first chapter of read-only data"
  open_search_tab "$window"
  search_for "$window" "$search_text"
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "first hit in read-only data"
  quit_browser "$window"
  [ "$(database_sums)" = "$before" ] || fail "a read-only database file changed"
}

# Puts a text of our own on the clipboard, served by an xclip in the foreground that ends when the
# browser takes the clipboard.
mark_clipboard() {  # text
  if [ -n "$marker_pid" ]; then kill "$marker_pid" 2>/dev/null || true; wait "$marker_pid" 2>/dev/null || true; fi
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  marker_pid=$!
  expect_clipboard "$1" "our own text on the clipboard"
}

# Waits up to twenty seconds for the clipboard to hold something other than $1 (a search that lists
# every code takes its time in a sanitizer build); prints it.
clipboard_after() {  # previous
  local got i
  for i in $(seq 400); do
    got=$(clipboard)
    if [ -n "$got" ] && [ "$got" != "$1" ]; then
      printf '%s' "$got"
      return
    fi
    sleep 0.05
  done
  printf '%s' "$1"
}

# Sets `listed` to the codes of the result list, one a line, read by copying row after row from the
# first one: $2 rows, or only the first and the last one when $3 is "ends". With no hit, the one
# row copies nothing.
listed=''
read_listed_codes() {  # window, rows, [ends]
  local window=$1 rows=$2 ends=${3:-} code previous='(none)' i
  mark_clipboard "$previous"
  select_first_hit "$window"
  xdotool key Home ctrl+c  # the list may still be scrolled from the last search
  listed=''
  if [ "$rows" -eq 0 ]; then
    expect_clipboard_kept "$previous" "copy from the \"Keine Ergebnis\" row"
    return
  fi
  code=$(clipboard_after "$previous")
  listed=$code
  if [ "$ends" = ends ]; then
    xdotool key End ctrl+c
    listed+=$'\n'$(clipboard_after "$code")
    return
  fi
  for ((i = 1; i < rows; i++)); do
    previous=$code
    xdotool key Down ctrl+c
    code=$(clipboard_after "$previous")
    [ "$code" != "$previous" ] || fail "row $((i + 1)) of $rows copied nothing new after $listed"
    listed+=$'\n'$code
  done
  xdotool key Down ctrl+c  # past the last row: no row more
  expect_clipboard_kept "$code" "a row after the last expected one"
}

# The table of searches on the full 2015 edition: the browser beside an import of the edition,
# each text typed into the search field and the codes of the result list read row by row. Texts
# that find what the first rule finds are compared with ordovis-query --phrase. Of lists longer
# than ten rows only the first and the last row are read: a row takes a copy and a look at the
# clipboard, and the core's and the query tool's tests compare every row of every list.
case_search_edition() {
  local import=${case_args[0]} query=${case_args[1]} edition=${case_args[2]} table=${case_args[3]}
  if [ ! -f "$edition/icd10gm2015syst_kodes.txt" ]; then
    [ "${CI:-}" != true ] || fail "the 2015 edition is missing: $edition"
    echo "skipped: the 2015 edition is missing: $edition"
    exit 77
  fi
  mkdir -p "$work/app" "$work/home"
  chmod 777 "$work/home"
  cp "$executable" "$work/app/ordovis"
  "$import" --quiet -o "$work/app" "$edition" || fail "the import of $edition failed"
  skip_welcome
  start_display
  start_browser
  local window text hits expected rows ends
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  open_search_tab "$window"
  local line
  while IFS= read -r line; do
    case "$line" in '#'* | '') continue ;; esac
    text=${line%%$'\t'*}
    hits=${line#*$'\t'}
    if [ "${hits%% *}" = phrase ]; then
      expected=$(LC_ALL=C.UTF-8 "$query" --data "$work/app" --phrase "$text" | cut -f1) || true
    elif [ "$hits" = - ]; then
      expected=''
    else
      expected=$(tr ' ' '\n' <<<"$hits")
    fi
    rows=$(grep -c . <<<"$expected" || true)
    ends=''
    if [ "$rows" -gt 10 ]; then
      ends=ends
      expected=$(sed -n '1p;$p' <<<"$expected")
    fi
    search_for "$window" "$text"
    read_listed_codes "$window" "$rows" $ends
    [ "$listed" = "$expected" ] ||
      fail "\"$text\" listed $(tr '\n' ' ' <<<"$listed"), expected $(tr '\n' ' ' <<<"$expected")"
  done <"$table"
  quit_browser "$window"
}

# Top-level windows on the screen besides the root window and the given one.
other_top_windows() {  # window
  local root
  root=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1) || true
  xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | grep -v -x -e "$1" -e "$root" || true
}

# Drags from a window's point by steps of (dx, dy), with the left button down.
drag() {  # window, x, y, dx, dy
  xdotool mousemove --window "$1" "$2" "$3" mousedown 1
  local i
  for i in $(seq 8); do
    xdotool mousemove_relative -- "$4" "$5"
    sleep 0.05
  done
  xdotool mouseup 1
}

# The menu bar leaves the window by its grip into a floating shell and docks again.
case_menu_bar_floats() {
  install_browser
  skip_welcome
  start_display
  start_browser
  local window shell=''
  window=$(wait_window 'Morvane Ordovis 1.0')
  [ -z "$(other_top_windows "$window")" ] || fail "a second top-level window before the drag"
  drag "$window" 6 13 0 40
  for _ in $(seq 100); do
    shell=$(other_top_windows "$window" | head -n1)
    [ -n "$shell" ] && break
    sleep 0.05
  done
  [ -n "$shell" ] || fail "the menu bar did not float"
  shot menu-bar-floating
  drag "$shell" 7 12 0 -40
  for _ in $(seq 100); do
    [ -z "$(other_top_windows "$window")" ] && break
    sleep 0.05
  done
  [ -z "$(other_top_windows "$window")" ] || fail "the menu bar did not dock again"
  quit_browser "$window"
}

case "$case_name" in
  first_start_return) case_first_start Return ;;
  first_start_escape) case_first_start Escape ;;
  tree_copy) case_tree_copy ;;
  search) case_search ;;
  clipboard_umlauts) case_clipboard_umlauts ;;
  missing_chapters) case_missing_chapters ;;
  files_unchanged) case_files_unchanged ;;
  read_only) case_read_only ;;
  menu_bar_floats) case_menu_bar_floats ;;
  search_edition) case_search_edition ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
