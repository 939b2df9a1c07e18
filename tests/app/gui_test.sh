#!/usr/bin/env bash
# Drives the browser on a private X server:
#   gui_test.sh CASE EXECUTABLE SCREENSHOT_DIR [openbox|bare] [CASE ARGS...]
#
# Each case runs in a fresh temporary folder: a copy of the executable with copies of the sample
# databases beside it, and a fresh HOME so that FOX's registry starts empty. The case starts its
# own Xvfb (on a display number the server picks), drives the windows with xdotool, by keys and
# by mouse clicks, reads the clipboard with xclip, and ends what it started by process id.
# Without a window manager the keyboard focus is given to a window with xdotool windowfocus; with
# "openbox" the case runs under that window manager, started on the private display, which
# decorates, places and focuses the windows as on a desktop.
#
# The expected texts are those of the bundled sample classification.
set -euo pipefail

readonly first_chapter_code='A00-B98'
readonly second_chapter_code='E10-E14'
readonly third_chapter_code='M00-M14'
# A search whose first hits are not the first codes of the classification.
readonly hits_text='salmonell'
readonly hit_codes=('A02.-' 'A02.0' 'A02.2-' 'A02.20' 'A02.21')
readonly hit_titles=('Andere Salmonellen-Infektionen' 'Darmentzündung durch Salmonellen')
readonly search_text='cholera'
readonly first_hit_code='A00.-'
readonly umlaut_code='A02.0'
readonly umlaut_title='Darmentzündung durch Salmonellen'  # UTF-8

case_name=$1
executable=$2
screenshots=$3
window_manager=${4:-}
[ "$window_manager" != bare ] || window_manager=''
shift 3
[ $# -eq 0 ] || shift
case_args=("$@")
mkdir -p "$screenshots"
shot_prefix=${window_manager:+$window_manager-}
rm -f "$screenshots/failed-$shot_prefix$case_name.png"  # from an earlier run

work=$(mktemp -d /tmp/ordovis-gui.XXXXXX)
chmod 755 "$work"
xvfb_pid=''
wm_pid=''
app_pid=''
marker_pid=''

cleanup() {
  if [ -n "$marker_pid" ]; then kill "$marker_pid" 2>/dev/null || true; fi
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  if [ -n "$xvfb_pid" ]; then import -window root "$screenshots/failed-$shot_prefix$case_name.png" 2>/dev/null || true; fi
  if [ -f "$work/stdout" ]; then echo "--- browser output:" >&2; cat "$work/stdout" "$work/stderr" >&2 || true; fi
  exit 1
}

# The files a case reads besides its own (the publisher's, ORDOVIS_SHARED_DIR): without them the
# case is skipped (status 77), but not on CI.
need_files() {
  local source
  for source in "$@"; do
    if [ ! -f "$source" ]; then
      [ "${CI:-}" != true ] || fail "a shared file is missing: $source"
      echo "skipped: a shared file is missing: $source (ORDOVIS_SHARED_DIR=${ORDOVIS_SHARED_DIR:-})"
      exit 77
    fi
  done
}

# The browser alone, in a folder of its own that a case fills, and a home for its settings.
install_bare_browser() {
  mkdir -p "$work/app" "$work/home"
  chmod 777 "$work/home"
  cp "$executable" "$work/app/ordovis"
}

# The browser and its databases, copied so that the test may remove or protect them.
install_browser() {
  install_bare_browser
  local dir
  dir=$(dirname "$executable")
  cp "$dir"/data*.dat "$dir"/data*.ndx "$dir"/ordovis.manifest "$work/app/" ||
    fail "no sample databases beside the browser"
}

start_display() {
  local fifo="$work/display"
  # -noreset: by default the server resets when its last client leaves, and refuses a client that
  # connects meanwhile; the driver's own probe is that last client, just before the browser starts.
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local i
  for i in $(seq 400); do
    # The number is whole once its line has ended; the server then answers a client.
    if [ "$(wc -l <"$fifo")" -ge 1 ]; then
      export DISPLAY=":$(head -n1 "$fifo")"
      if xprop -root >/dev/null 2>&1; then
        [ -z "$window_manager" ] || start_window_manager
        return
      fi
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  fail "Xvfb did not come up"
}

# Openbox with its packaged settings (a HOME of its own), ready once it has named its check window
# on the root window, as window managers do.
start_window_manager() {
  [ "$window_manager" = openbox ] || fail "unknown window manager $window_manager"
  mkdir -p "$work/wmhome"
  local attempt i
  # On a loaded machine openbox may find the new server not yet ready for a second client: retry.
  for attempt in 1 2 3; do
    HOME="$work/wmhome" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for i in $(seq 400); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$wm_pid" 2>/dev/null && fail "openbox did not take the display"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=''
    sleep 0.5
  done
  fail "openbox did not start: $(cat "$work/openbox.log")"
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

# Prints the id of the visible window titled exactly $1, waiting for it at most 30 seconds. Each
# look is a search of its own: a search fails when a window it visits goes meanwhile (the splash).
wait_window() {
  local id i
  for i in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    [ -z "$app_pid" ] || browser_running || fail "the browser ended before showing \"$1\""
    sleep 0.1
  done
  fail "no window \"$1\""
}

# Gives a window the keyboard focus: through the window manager when there is one.
focus() {
  if [ -n "$window_manager" ]; then
    timeout 10 xdotool windowactivate --sync "$1" || fail "window $1 was not activated"
  else
    timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 got no focus"
  fi
}

# Starts the browser on the installed copy, past the welcome dialog, and gives its main window the
# focus; sets the caller's `window`.
start_main_window() {
  skip_welcome
  start_display
  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
}

# Waits at most ten seconds for the visible window titled exactly $1 to go.
wait_window_gone() {  # title, what
  local i
  for i in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    browser_running || fail "the browser ended while $2"
    sleep 0.05
  done
  fail "$2: the window \"$1\" stays"
}

browser_running() {
  [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null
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
  import -window root "$screenshots/$shot_prefix$1.png" || fail "no screenshot $1"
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

# The entries of the "&Bearbeiten" menu by their position.
readonly copy_code=1 copy_billing=2 copy_text=3 copy_code_text=4

edit_menu_command() {  # window, position in the "&Bearbeiten" menu (1 to 4)
  menu_command "$1" alt+b "$2"
}

# The centre of a row of the tree (0: the first item shown) and of the result list, in window
# coordinates; the tree's rows start below the tabs, the list's below its header.
tree_row_y() { echo $(( 65 + 19 * $1 )); }
hit_row_y() { echo $(( 128 + 19 * $1 )); }
# Below the last row of the tree as long as fewer than 13 rows are open, and of the results.
readonly empty_space_y=330

right_click() {  # window, x, y
  sleep 0.6  # two right clicks closer than FOX's double-click time would count as one double click
  xdotool mousemove --window "$1" "$2" "$3" click 3
}

# The id of the open context menu: a top-level window four menu entries high (a tool tip has
# one line, the main window and the dialogs are larger).
context_menu() {
  local w geometry width height
  for w in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/ *Geometry: //p')
    [ -n "$geometry" ] || continue
    width=${geometry%x*}
    height=${geometry#*x}
    if [ "$height" -ge 60 ] && [ "$height" -le 110 ] && [ "$width" -le 500 ]; then
      echo "$w"
      return
    fi
  done
}

wait_context_menu() {  # what
  local i
  for i in $(seq 100); do
    [ -n "$(context_menu)" ] && return
    sleep 0.05
  done
  fail "$1: no context menu"
}

wait_context_menu_gone() {  # what
  local i
  for i in $(seq 100); do
    [ -z "$(context_menu)" ] && return
    browser_running || fail "the browser ended: $1"
    sleep 0.05
  done
  fail "$1: the context menu stays open"
}

# For a right click that must open nothing: give the browser time to open it wrongly first.
expect_no_context_menu() {  # what
  sleep 1
  [ -z "$(context_menu)" ] || fail "$1 opened a context menu"
}

# A right click on a row of the tree opens the context menu for that row's item.
open_context_menu() {  # window, tree row
  right_click "$1" 300 "$(tree_row_y "$2")"
  wait_context_menu "right click on tree row $2"
}

open_hit_context_menu() {  # window, result row
  right_click "$1" 150 "$(hit_row_y "$2")"
  wait_context_menu "right click on result row $2"
}

# A click on an entry (1 to 4, as in the "&Bearbeiten" menu) of the open context menu. As a hand
# does, the pointer comes to rest on the entry before the click: the entry takes a click only once
# it has seen the pointer come.
click_context_entry() {  # position
  local menu
  menu=$(context_menu)
  [ -n "$menu" ] || fail "no context menu to choose entry $1 from"
  hover "$menu" 40 $(( 20 * $1 - 8 ))
  sleep 0.5
  xdotool click 1
  sleep 0.2
}

open_search_tab() {
  xdotool mousemove --window "$1" 92 42 click 1
}

open_browser_tab() {
  xdotool mousemove --window "$1" 36 42 click 1
}

# Types a search and starts it; the text typed before is taken back character by character.
typed_search=''
search_for() {  # window, text
  xdotool mousemove --window "$1" 250 71 click 1
  xdotool key End
  xdotool key --repeat $((${#typed_search} + 40)) BackSpace  # and what a case typed itself
  [ -z "$2" ] || xdotool type --delay 20 "$2"
  typed_search=$2
  xdotool key Return
  sleep 0.3
}

select_first_hit() {
  select_hit "$1" 0
}

select_hit() {  # window, result row
  xdotool mousemove --window "$1" 50 "$(hit_row_y "$2")" click 1
}

database_sums() {
  (cd "$work/app" && md5sum data*.dat data*.ndx)
}

registry_value() {
  local file="$work/home/.foxrc/Morvane/Ordovis"
  [ -f "$file" ] || fail "no registry file $file"
  sed -n 's/^firststart=//p' "$file"
}

# ---------------------------------------------------------------- the cases

# Closes a dialog of the browser: by a key, by a mouse click on "&Weiter", by Tab (which leaves
# the focus on "&Weiter") and the focus then going to another window, or by the window manager's
# close button.
close_dialog() {  # dialog window, how
  case "$2" in
    Return | Escape)
      focus "$1"
      xdotool key "$2"
      ;;
    click)
      focus "$1"
      click_weiter "$1"
      ;;
    tab_away)
      focus "$1"
      xdotool key Tab
      sleep 0.3
      focus_root
      ;;
    close_button)
      click_close_button "$1"
      ;;
    *) fail "no way to close a dialog called $2" ;;
  esac
}

# "&Weiter" sits in the dialog's bottom right corner, 4 pixels in from both edges.
click_weiter() {  # dialog window
  local geometry width height
  geometry=$(xdotool getwindowgeometry "$1" | sed -n 's/ *Geometry: //p')
  width=${geometry%x*}
  height=${geometry#*x}
  xdotool mousemove --window "$1" $(( width - 30 )) $(( height - 14 )) click 1
}

root_window() {
  xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1
}

focus_root() {
  xdotool windowfocus "$(root_window)"
}

# The close button at the right end of the title bar of openbox's frame around the window.
click_close_button() {  # window
  [ -n "$window_manager" ] || fail "no window manager, no close button"
  local root frame parent width
  root=$(printf '0x%x' "$(root_window)")
  frame=$(printf '0x%x' "$1")
  for _ in $(seq 10); do
    parent=$(xwininfo -tree -id "$frame" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$parent" ] || fail "no parent window of $frame"
    [ "$parent" = "$root" ] && break
    frame=$parent
  done
  width=$(xwininfo -id "$frame" | sed -n 's/^ *Width: //p')
  xdotool mousemove --window "$frame" $(( width - 11 )) 9 click 1
}

# First start: the welcome dialog, closed the given way, then the main window; the next start
# shows no welcome dialog.
case_first_start() {  # how
  install_browser
  start_display
  start_browser
  local dialog
  dialog=$(wait_window 'Erster Start \.\.\.')
  [ "$1" = Return ] && shot welcome-dialog
  close_dialog "$dialog" "$1"
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  wait_window_gone 'Erster Start \.\.\.' "closing the welcome dialog ($1)"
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

# About and Tips close the same ways, each once; the browser goes on after each.
case_dialogs() {
  install_browser
  skip_welcome
  start_display
  start_browser
  local window dialog how ways=(click tab_away Return Escape)
  [ -n "$window_manager" ] && ways+=(close_button)
  window=$(wait_window 'Morvane Ordovis 1.0')
  for how in "${ways[@]}"; do
    menu_command "$window" alt+h 2
    dialog=$(wait_window 'Über \.\.\.')
    close_dialog "$dialog" "$how"
    wait_window_gone 'Über \.\.\.' "closing About ($how)"
    menu_command "$window" alt+h 1
    dialog=$(wait_window 'Tips \.\.\. ')
    close_dialog "$dialog" "$how"
    wait_window_gone 'Tips \.\.\. ' "closing Tips ($how)"
  done
  shot dialogs-closed
  quit_browser "$window"
}

case_tree_copy() {
  install_browser
  local window
  start_main_window
  select_first_chapter "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_chapter_code" "Ctrl+C on the first chapter"

  # Text copies do nothing on a chapter.
  edit_menu_command "$window" $copy_text
  expect_clipboard_kept "$first_chapter_code" "\"&Text kopieren\" on a chapter"

  select_first_code "$window"
  shot main-window-chapter
  edit_menu_command "$window" $copy_code_text
  local text code title
  for _ in $(seq 100); do
    text=$(clipboard)
    [ "$text" != "$first_chapter_code" ] && break
    sleep 0.05
  done
  code=${text%% - *}
  title=${text#* - }
  [ -n "$code" ] && [ -n "$title" ] && [ "$text" = "$code - $title" ] || fail "code and text copy gave \"$text\""
  edit_menu_command "$window" $copy_text
  expect_clipboard "$title" "\"&Text kopieren\" on $code"
  edit_menu_command "$window" $copy_code
  expect_clipboard "$code" "\"&Code kopieren\" on $code"

  # The context menu: its text entries work on a code and are disabled on a group. The code is
  # the third row (chapter, group, code), the group the second.
  open_context_menu "$window" 2
  click_context_entry $copy_text
  expect_clipboard "$title" "context menu \"&Text kopieren\" on $code"
  open_context_menu "$window" 2
  click_context_entry $copy_code
  expect_clipboard "$code" "context menu \"&Code kopieren\" on $code"
  open_context_menu "$window" 1
  click_context_entry $copy_code_text
  expect_clipboard_kept "$code" "disabled context menu entry on a group"
  click_context_entry $copy_code
  local group
  group=$(clipboard)
  [ -n "$group" ] && [ "$group" != "$code" ] || fail "context menu \"&Code kopieren\" on a group gave \"$group\""
  quit_browser "$window"
}

case_search() {
  install_browser
  local window
  start_main_window
  open_search_tab "$window"
  search_for "$window" "$search_text"
  shot search-hits
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "copy of the first hit"

  # Upper case finds the same first hit.
  search_for "$window" "${search_text^^}"
  select_first_hit "$window"
  edit_menu_command "$window" $copy_code
  expect_clipboard "$first_hit_code" "copy of the first hit of an upper-case search"

  # No hit: the one "Keine Ergebnis" row, which copies nothing.
  search_for "$window" 'zqxjzqxj'
  shot search-no-hits
  select_first_hit "$window"
  xdotool key ctrl+c
  edit_menu_command "$window" $copy_code_text
  expect_clipboard_kept "$first_hit_code" "copy from the \"Keine Ergebnis\" row"
  quit_browser "$window"
}

# The bytes of $work/pasted, for a message.
pasted() { od -c "$work/pasted" | head -n3; }

# The clipboard's bytes for one target in a file; false when the browser does not offer it.
clipboard_bytes() {  # target, file
  timeout 5 xclip -o -selection clipboard -t "$1" >"$2" 2>/dev/null && [ -s "$2" ]
}

# Every target gives the text without a terminating zero: STRING in ISO-8859-1, UTF8_STRING and
# text/plain;charset=utf-8 in UTF-8; text/plain, whose charset is ASCII, only a text of ASCII.
# TARGETS names what is offered.
expect_clipboard_targets() {  # UTF-8 text
  local type expected_targets
  printf '%s' "$1" | iconv -f UTF-8 -t ISO-8859-1 >"$work/expected-latin1"
  printf '%s' "$1" >"$work/expected-utf8"
  clipboard_bytes STRING "$work/pasted" || fail "no STRING on the clipboard for \"$1\""
  cmp -s "$work/pasted" "$work/expected-latin1" || fail "STRING gave $(pasted)"
  for type in UTF8_STRING 'text/plain;charset=utf-8'; do
    clipboard_bytes "$type" "$work/pasted" || fail "no $type on the clipboard for \"$1\""
    cmp -s "$work/pasted" "$work/expected-utf8" || fail "$type gave $(pasted)"
  done
  expected_targets=$'STRING\nUTF8_STRING\ntext/plain;charset=utf-8'
  if LC_ALL=C grep -q '[^ -~]' "$work/expected-utf8"; then
    if clipboard_bytes text/plain "$work/pasted"; then
      fail "text/plain gave $(pasted) for \"$1\""
    fi
  else
    clipboard_bytes text/plain "$work/pasted" || fail "no text/plain on the clipboard for \"$1\""
    cmp -s "$work/pasted" "$work/expected-utf8" || fail "text/plain gave $(pasted)"
    expected_targets+=$'\ntext/plain'
  fi
  local offered
  offered=$(clipboard TARGETS | grep -v -x -e TARGETS -e TIMESTAMP -e MULTIPLE | sort)
  [ "$offered" = "$(sort <<<"$expected_targets")" ] ||
    fail "the clipboard offers $(tr '\n' ' ' <<<"$offered")for \"$1\""
}

# A title with umlauts reaches each client in the encoding it asks for, and no client gets a zero.
case_clipboard_umlauts() {
  install_browser
  local window
  start_main_window
  open_search_tab "$window"
  search_for "$window" "$umlaut_code"
  select_first_hit "$window"
  edit_menu_command "$window" $copy_text
  expect_clipboard "$umlaut_title" "\"&Text kopieren\" on $umlaut_code"
  expect_clipboard_targets "$umlaut_title"
  edit_menu_command "$window" $copy_code_text
  expect_clipboard "$umlaut_code - $umlaut_title" "\"Text &und Code kopieren\" on $umlaut_code"
  expect_clipboard_targets "$umlaut_code - $umlaut_title"
  xdotool key ctrl+c
  expect_clipboard "$umlaut_code" "Ctrl+C on $umlaut_code"
  expect_clipboard_targets "$umlaut_code"
  quit_browser "$window"
}

# "Code für die &Abrechnung kopieren" (menu, context menu, Ctrl+Shift+C) copies the code as billing
# data writes it, without dash, star and exclamation mark, in the tree and in the result list; of a
# chapter or a group nothing.
case_billing_copy() {
  install_browser
  local window code billing
  start_main_window
  select_first_code "$window"
  xdotool key ctrl+shift+c
  expect_clipboard 'A00' "Ctrl+Shift+C on A00.-"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "Ctrl+C on A00.-"
  edit_menu_command "$window" $copy_billing
  expect_clipboard 'A00' "\"Code für die &Abrechnung kopieren\" on A00.-"
  mark_clipboard '(none)'
  open_context_menu "$window" 2
  click_context_entry $copy_billing
  expect_clipboard 'A00' "the context menu's billing copy on A00.-"
  mark_clipboard '(none)'
  open_context_menu "$window" 1
  click_context_entry $copy_billing
  expect_clipboard_kept '(none)' "the disabled billing copy on a group"
  xdotool key Escape
  wait_context_menu_gone "Escape after the disabled entry"
  select_first_chapter "$window"
  xdotool key ctrl+shift+c
  expect_clipboard_kept '(none)' "Ctrl+Shift+C on a chapter"

  open_search_tab "$window"
  while read -r code billing; do
    search_for "$window" "$code"
    select_first_hit "$window"
    xdotool key ctrl+shift+c
    expect_clipboard "$billing" "Ctrl+Shift+C on the hit $code"
  done <<'CODES'
E11.9- E11.9
M14.2* M14.2
B95.0! B95.0
B95.-! B95
CODES
  expect_clipboard_targets 'B95'
  search_for "$window" "$hits_text"
  mark_clipboard '(none)'
  open_hit_context_menu "$window" 2
  click_context_entry $copy_billing
  expect_clipboard 'A02.2' "the context menu's billing copy on the hit ${hit_codes[2]}"
  quit_browser "$window"
}

# The keyboard alone: the tree has the focus from the start; the arrows, Home and End, the Page
# keys and Return (a level opened and closed) work in it. Tab goes from the tree to the tab's header
# and back; on the search tab from the field to the button, the result list and the header.
# Alt+R and Alt+S bring the tabs forward, Alt+B opens "&Bearbeiten", and Ctrl+F, F1 and Ctrl+Q do
# what the menus say.
case_keyboard() {
  install_browser
  local window
  start_main_window
  xdotool key Home Right Down Right Down ctrl+c
  expect_clipboard "$first_hit_code" "the first code, reached by keys from the start"
  xdotool key End ctrl+c
  expect_clipboard 'Z20-Z29' "End"
  xdotool key Prior ctrl+c
  expect_clipboard "$first_chapter_code" "Page Up"
  xdotool key Next ctrl+c
  expect_clipboard 'Z20-Z29' "Page Down"
  xdotool key Return Down Return Down ctrl+c
  expect_clipboard 'Z20.-' "Return opening the last chapter and its group"
  xdotool key Up Return Down ctrl+c
  expect_clipboard 'Z20-Z29' "Return closing the group"
  xdotool key Up Up ctrl+c
  expect_clipboard 'U00-U85' "Up"

  # On the tab's header Up moves nothing in the tree; back in the tree it does.
  xdotool key Tab Up ctrl+c
  expect_clipboard_kept 'U00-U85' "Up on the header after Tab"
  xdotool key Tab Up ctrl+c
  expect_clipboard 'S00-S09' "Up in the tree after Tab and Tab"
  xdotool key shift+Tab Up ctrl+c
  expect_clipboard_kept 'S00-S09' "Up on the header after Shift+Tab"
  xdotool key shift+Tab Up ctrl+c
  expect_clipboard "$third_chapter_code" "Up in the tree after Shift+Tab and Shift+Tab"

  xdotool key alt+s
  sleep 0.3
  xdotool type --delay 20 "$hits_text"
  xdotool key Return
  sleep 0.3
  xdotool key Tab Tab Down Down ctrl+c
  expect_clipboard "${hit_codes[2]}" "the third hit, reached by Tab from the field"
  shot keyboard-result-list
  # From the list to the header and into the field, whose text is replaced by what is typed.
  xdotool key Tab Tab
  xdotool type --delay 20 "$search_text"
  xdotool key Return
  sleep 0.3
  xdotool key shift+Tab shift+Tab Down ctrl+c
  expect_clipboard 'A00.0' "the second hit, reached by Shift+Tab from the field through the header"

  xdotool key alt+r
  sleep 0.3
  xdotool key Up ctrl+c
  expect_clipboard "$second_chapter_code" "Up in the tree after Alt+R"
  xdotool key ctrl+f
  sleep 0.3
  xdotool type --delay 20 "$hits_text"
  xdotool key Return
  sleep 0.3
  xdotool key Tab Tab alt+b
  sleep 0.3
  xdotool key Down Down Return
  expect_clipboard 'A02' "the billing copy of the first hit, from the menu Alt+B opened"
  xdotool key F1
  local dialog
  dialog=$(wait_window 'Tips \.\.\. ')
  focus "$dialog"
  xdotool key Escape
  wait_window_gone 'Tips \.\.\. ' "closing the Tips F1 opened"
  focus "$window"
  xdotool key ctrl+q
  wait_exit
}

# The status line names the code of the tab in front: the tree's on "Browser", the result list's on
# "Suche"; the edition field says from the start that the sample is not for coding.
case_status_line() {
  install_browser
  local window tree_ink hit_ink
  start_main_window
  [ "$(edition_ink "$window")" -gt 100 ] || fail "the sample is not named at the start"
  [ "$(details_ink "$window")" -eq 0 ] || fail "the status line shows details at the start"
  select_first_code "$window"
  sleep 0.3
  tree_ink=$(details_ink "$window")
  [ "$tree_ink" -gt 100 ] || fail "no details of the tree's code ($tree_ink dark pixels)"
  shot status-line
  xdotool key alt+s
  sleep 0.3
  [ "$(details_ink "$window")" -eq 0 ] || fail "the tree's code shows behind the search tab"
  search_for "$window" "$umlaut_code"
  sleep 0.3
  hit_ink=$(details_ink "$window")
  [ "$hit_ink" -gt 100 ] && [ "$hit_ink" -ne "$tree_ink" ] ||
    fail "the first hit's details do not show ($hit_ink dark pixels, the tree's $tree_ink)"
  xdotool key alt+r
  sleep 0.3
  [ "$(details_ink "$window")" -eq "$tree_ink" ] || fail "the tree's code does not show again"
  quit_browser "$window"
}

# A visible window the size of the splash, if any.
splash_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 480x308$'; then
      echo "$w"
      return
    fi
  done
}

# No databases, or another program's files in their place: the "Datafile" boxes come over the
# window once the splash is gone; the window then says in its tree area what is missing and how to
# import an edition, as text that can be selected and copied, and the status line says so too.
case_no_data() {  # none | foreign
  install_bare_browser
  local f
  if [ "$1" = foreign ]; then
    for f in data1 data2 data3 data4; do
      printf 'Notizen eines anderen Programms %s\n' $(seq 200) >"$work/app/$f.dat"
      cp "$work/app/$f.dat" "$work/app/$f.ndx"
    done
  fi
  skip_welcome
  start_display
  start_browser
  local box window i
  for i in 1 2 3; do
    box=$(wait_window 'Datafile')
    [ -z "$(splash_window)" ] || fail "box $i lies under the splash"
    xdotool search --onlyvisible --name '^Morvane Ordovis 1\.0$' >/dev/null ||
      fail "box $i before the window"
    [ "$i" -gt 1 ] || shot "no-data-$1-box"
    focus "$box"
    xdotool key Return
    for _ in $(seq 100); do
      xdotool search --onlyvisible --name '^Datafile$' 2>/dev/null | grep -qx "$box" || break
      sleep 0.05
    done
  done
  window=$(wait_window 'Morvane Ordovis 1.0')
  sleep 0.5
  if xdotool search --onlyvisible --name '^Datafile$' >/dev/null 2>&1; then fail "a fourth box"; fi
  focus "$window"
  shot "no-data-$1"
  [ "$(details_ink "$window")" -gt 100 ] || fail "the status line does not say what is missing"
  # With no edition the menu "&Ausgabe" is disabled: Alt+A opens nothing.
  note_top_windows
  xdotool key alt+a
  sleep 0.5
  [ -z "$(new_top_windows)" ] || fail "Alt+A opened a menu without an edition"
  xdotool key Escape
  mark_clipboard '(none)'
  xdotool key ctrl+a ctrl+c
  local text
  text=$(clipboard_after '(none)')
  grep -qF "ordovis-import -o $work/app/ ~/Downloads/icd10gm2024syst-meta.zip" <<<"$text" ||
    fail "no import command in the tree area: $text"
  if [ "$1" = foreign ]; then
    grep -qF "Kapitel: data2.dat, data2.ndx - keine Datenbank von Ordovis" <<<"$text" ||
      fail "the tree area does not say that the files are another program's: $text"
  else
    grep -qF "Kapitel: data2.dat, data2.ndx"$'\n' <<<"$text" ||
      fail "the tree area does not name the missing chapters: $text"
  fi
  quit_browser "$window"
}

# Where and how large the window is; without a window manager only how large: there nothing but
# the program places a window (a user cannot move it).
place_of() {  # window
  local what='Geometry'
  [ -z "$window_manager" ] || what='Position\|Geometry'
  xdotool getwindowgeometry "$1" | sed -n "s/ *\($what\): \([0-9,x]*\).*/\2/p" | tr '\n' ' '
}

# The window opens where and as large as it was when it was last closed (FOX's registry, beside
# "firststart"): by "&Beenden", and under a window manager by its close button.
case_window_place() {
  install_browser
  local window before ways=(quit)
  [ -n "$window_manager" ] && ways+=(close_button)
  start_main_window
  local how x=40
  for how in "${ways[@]}"; do
    xdotool windowsize --sync "$window" 700 450
    xdotool windowmove --sync "$window" "$x" 50
    sleep 0.5
    before=$(place_of "$window")
    if [ "$how" = quit ]; then
      quit_browser "$window"
    else
      click_close_button "$window"
      wait_exit
    fi
    grep -qx 'width=700' "$work/home/.foxrc/Morvane/Ordovis" || fail "no width kept ($how)"
    grep -qx 'firststart=1' "$work/home/.foxrc/Morvane/Ordovis" || fail "firststart lost ($how)"
    start_browser
    window=$(wait_window 'Morvane Ordovis 1.0')
    sleep 0.5
    [ "$(place_of "$window")" = "$before" ] ||
      fail "closed ($how) at $before, opened at $(place_of "$window")"
    focus "$window"
    x=$((x + 60))
  done
  quit_browser "$window"
}

# The "Datafile" box that names damage at the start: waited for, photographed (when a shot name
# is given) and closed with Return, as a user would.
close_datafile_box() {  # [shot name]
  local box
  box=$(wait_window 'Datafile')
  [ -z "${1:-}" ] || shot "$1"
  focus "$box"
  xdotool key Return
}

case_missing_chapters() {
  install_browser
  rm "$work/app/data2.dat"
  skip_welcome
  start_display
  start_browser
  close_datafile_box
  close_datafile_box  # the check against the manifest names the file
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  quit_browser "$window"
  grep -qx 'No Index for Kapitel: 0' "$work/stdout" || fail "no \"No Index for Kapitel: 0\" on standard output"
  [ ! -e "$work/app/data2.dat" ] || fail "data2.dat was created"
}

# A code database changed after the import: a console line and a "Datafile" box name it, and the
# window still opens with what it can read.
case_changed_file() {
  install_browser
  printf 'X' | dd of="$work/app/data3.dat" bs=1 seek=100 conv=notrunc status=none
  skip_welcome
  start_display
  start_browser
  close_datafile_box changed-file
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  select_first_chapter "$window"
  quit_browser "$window"
  grep -q "^$work/app/data3.dat: changed since the import" "$work/stdout" ||
    fail "no console line naming data3.dat"
}

# A damaged code index (a byte of its root address) in a folder of an older import, which has no
# manifest to catch it first (nor details): the walk names the file on the console and in a
# "Datafile" box instead of taking the damage for the end of the codes, and the window still opens
# with what it could read.
case_damaged_index() {
  install_browser
  rm "$work/app/ordovis.manifest" "$work/app"/data4.*
  printf '\x8a' | dd of="$work/app/data3.ndx" bs=1 seek=74 conv=notrunc status=none
  skip_welcome
  start_display
  start_browser
  close_datafile_box damaged-index
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  quit_browser "$window"
  grep -q "^$work/app/data3.ndx: damaged: " "$work/stdout" ||
    fail "no console line naming data3.ndx: $(cat "$work/stdout")"
}

# The tree's levels are made when first opened: by a double click (a chapter), a click on the box
# (a group) and the Right key (a code). The rows then shown, read one by one with Ctrl+C, are those
# that ordovis-query --tree gives for the same folder with these three levels open. Typing a code
# finds it in a level never opened.
case_tree_levels() {
  local query=${case_args[0]}
  install_browser
  local window
  start_main_window
  xdotool mousemove --window "$window" 150 "$(tree_row_y 0)" click --repeat 2 --delay 80 1
  sleep 0.3
  xdotool mousemove --window "$window" 33 "$(tree_row_y 1)" click 1  # the box of the first group
  sleep 0.3
  xdotool mousemove --window "$window" 200 "$(tree_row_y 3)" click 1  # its second code
  xdotool key Right
  sleep 0.3
  shot tree-levels
  local code='(none)' previous row=0
  "$query" --data "$work/app" --tree | awk -v open="$first_chapter_code A00-A09 A02.-" '
    BEGIN { n = split(open, o, " "); for (i = 1; i <= n; i++) opened[o[i]] = 1 }
    {
      match($0, /^ */)
      depth = RLENGTH / 2
      code = substr($0, RLENGTH + 1)
      sub(/ - .*/, "", code)
      shown = 1
      for (d = 0; d < depth; d++) if (!opened[above[d]]) shown = 0
      above[depth] = code
      if (shown) print code
    }' >"$work/expected"
  [ "$(sed -n 5p "$work/expected")" = 'A02.0' ] || fail "the tree's own listing: $(cat "$work/expected")"
  mark_clipboard "$code"
  xdotool key Home
  while read -r expected; do
    previous=$code
    xdotool key ctrl+c
    code=$(clipboard_after "$previous")
    [ "$code" = "$expected" ] || fail "row $row shows $code, the walk $expected"
    xdotool key Down
    row=$((row + 1))
  done <"$work/expected"
  xdotool key ctrl+c
  expect_clipboard_kept "$code" "a row after the last one the walk gives"
  # Typed: a code of a level never opened becomes current, its path open.
  xdotool type --delay 30 'E11.9'
  xdotool key ctrl+c
  expect_clipboard 'E11.9-' "E11.9 typed in the tree"
  sleep 1.2  # the tree forgets what was typed
  xdotool key Left ctrl+c
  expect_clipboard 'E11.-' "Left from the code typed for"
  shot tree-typed
  quit_browser "$window"
}

# A code record of the third chapter damaged in a folder of an older import, which has no manifest
# to catch it at the start (nor details): the window opens without a box; opening a level runs the
# walk, which names the file on the console and in one "Datafile" box, and the tree shows what
# could be read: the first chapter whole, the third chapter's first group, no level below the
# chapters after it. Opening more levels tells nothing more.
case_damaged_codes_on_open() {
  install_browser
  rm "$work/app/ordovis.manifest" "$work/app"/data4.*
  local at
  at=$(grep -obUa 'M00\.06' "$work/app/data3.dat" | head -n1 | cut -d: -f1)
  [ -n "$at" ] || fail "no code M00.06 in data3.dat"
  # The length of its code string, before the string.
  printf '\xff\xff\xff\x7f' | dd of="$work/app/data3.dat" bs=1 seek=$((at - 4)) conv=notrunc status=none
  local window
  start_main_window
  sleep 0.5
  if xdotool search --onlyvisible --name '^Datafile$' >/dev/null 2>&1; then fail "a box at the start"; fi
  xdotool mousemove --window "$window" 150 "$(tree_row_y 0)" click --repeat 2 --delay 80 1
  close_datafile_box damaged-codes-on-open
  wait_window_gone 'Datafile' "closing the box of the walk"
  focus "$window"
  # The rows: the first chapter and its two groups, the second chapter, the third.
  xdotool mousemove --window "$window" 200 "$(tree_row_y 1)" click 1
  xdotool key ctrl+c
  expect_clipboard 'A00-A09' "the first chapter's first group, read before the damage"
  xdotool key Down Down Down Right Down ctrl+c
  expect_clipboard 'M00-M03' "the third chapter's first group, read before the damage"
  xdotool key Right Down ctrl+c
  expect_clipboard 'M00.-' "its first code, read before the damage"
  xdotool key End Right Down ctrl+c
  expect_clipboard 'Z20-Z29' "the last chapter, which the walk did not reach, opened"
  sleep 0.5
  shot damaged-codes-opened
  if xdotool search --onlyvisible --name '^Datafile$' >/dev/null 2>&1; then fail "a second box"; fi
  quit_browser "$window"
  [ "$(grep -c "^$work/app/data3.dat: damaged: " "$work/stdout")" -eq 1 ] ||
    fail "not one console line naming data3.dat: $(cat "$work/stdout")"
}

# An import that holds the program folder (here the script itself, by the folder's exclusive lock,
# as a stopped import would): the browser says on its console that it waits, shows the splash
# meanwhile, gives up after the time ORDOVIS_WAIT_SECONDS sets, says so in a "Datafile" box over
# its window (the splash gone) and opens with what it reads.
case_import_holds_folder() {
  install_browser
  skip_welcome
  start_display
  local lock
  exec {lock}<"$work/app"
  flock -x "$lock" || fail "the folder could not be locked"
  start_browser env ORDOVIS_WAIT_SECONDS=1
  local i
  for i in $(seq 100); do
    [ -n "$(splash_window)" ] && break
    sleep 0.02
  done
  [ -n "$(splash_window)" ] || fail "no splash while the browser waits"
  shot import-holds-folder-splash
  close_datafile_box import-holds-folder
  [ -z "$(splash_window)" ] || fail "the splash stays with the box"
  exec {lock}<&-
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  select_first_chapter "$window"
  quit_browser "$window"
  grep -qx "waiting for the import into $work/app/ to finish" "$work/stdout" ||
    fail "no console line saying that the browser waits"
  grep -qx "$work/app/: the import into it has not finished within 1 second, so the files may be of two editions" \
    "$work/stdout" || fail "no console line saying that the browser gave up waiting"
}

# Start, browse, search, copy, About, Tips, quit: the database files keep every byte.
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
  edit_menu_command "$window" $copy_code_text
  open_search_tab "$window"
  search_for "$window" "$search_text"
  select_first_hit "$window"
  edit_menu_command "$window" $copy_code_text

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

# A right click makes the item under the pointer current and the menu acts on it; the menu closes
# on Escape and on a click outside it; a right click on empty space opens none.
case_context_menu() {
  install_browser
  local window
  start_main_window
  select_first_chapter "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_chapter_code" "Ctrl+C on the first chapter"

  open_context_menu "$window" 1
  shot context-menu
  click_context_entry $copy_code
  expect_clipboard "$second_chapter_code" "\"&Code kopieren\" after a right click on the second chapter"

  open_context_menu "$window" 2
  xdotool key Escape
  wait_context_menu_gone "Escape"
  open_context_menu "$window" 2
  xdotool mousemove --window "$window" 300 "$empty_space_y" click 1
  wait_context_menu_gone "a click in the window outside the menu"
  open_context_menu "$window" 2
  xdotool mousemove 5 5 click 1
  wait_context_menu_gone "a click outside the window"
  shot context-menu-closed

  # The menus closed without a choice: the item last right-clicked is current, and the window
  # takes keys again.
  focus "$window"
  xdotool key ctrl+c
  expect_clipboard "$third_chapter_code" "Ctrl+C after the closed menus"

  right_click "$window" 300 "$empty_space_y"
  expect_no_context_menu "a right click below the tree's items"
  quit_browser "$window"
}

case_hit_context_menu() {
  install_browser
  local window
  start_main_window
  open_search_tab "$window"
  search_for "$window" "$hits_text"
  select_first_hit "$window"
  open_hit_context_menu "$window" 2
  click_context_entry $copy_code
  expect_clipboard "${hit_codes[2]}" "\"&Code kopieren\" after a right click on the third hit"
  open_hit_context_menu "$window" 1
  click_context_entry $copy_code_text
  expect_clipboard "${hit_codes[1]} - ${hit_titles[1]}" "\"&Text und Code kopieren\" on the second hit"
  open_hit_context_menu "$window" 3
  xdotool key Escape
  wait_context_menu_gone "Escape in the result list"
  right_click "$window" 150 "$(hit_row_y 8)"
  expect_no_context_menu "a right click below the results"
  quit_browser "$window"
}

# Bringing the search tab forward puts the focus in the search field, its text selected: by a
# click on the tab, and by Alt+S from the tree, which runs no search of its own.
case_search_tab() {
  install_browser
  local window
  start_main_window
  open_search_tab "$window"
  xdotool type --delay 20 "$hits_text"
  xdotool key Return
  sleep 0.3
  shot search-typed
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "${hit_codes[0]}" "first hit after a click on \"&Suche\" and typing"

  open_browser_tab "$window"
  select_first_chapter "$window"
  xdotool key alt+s
  sleep 0.3
  shot search-tab-by-alt-s
  xdotool type --delay 20 "$search_text"
  xdotool key Return
  sleep 0.3
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "first hit after Alt+S from the tree and typing"
  quit_browser "$window"
}

# A double click or Return on a hit shows its code in the tree: Left then goes to its parent.
case_show_hit() {
  install_browser
  local window
  start_main_window
  open_search_tab "$window"
  search_for "$window" "$hits_text"
  xdotool mousemove --window "$window" 50 "$(hit_row_y 1)" click --repeat 2 --delay 80 1
  sleep 0.3
  shot hit-in-tree
  xdotool key ctrl+c
  expect_clipboard "${hit_codes[1]}" "Ctrl+C after a double click on the second hit"
  xdotool key Left ctrl+c
  expect_clipboard "${hit_codes[0]}" "the parent of the hit shown in the tree"

  open_search_tab "$window"
  select_hit "$window" 4
  xdotool key Return
  sleep 0.3
  xdotool key Left ctrl+c
  expect_clipboard "${hit_codes[2]}" "the parent of the hit shown by Return"
  quit_browser "$window"
}

# A tool tip is a one-line top-level window; prints its width once it is shown.
wait_tooltip() {  # what
  local i w geometry
  for i in $(seq 100); do
    for w in $(xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/ *Geometry: //p')
      [ -n "$geometry" ] || continue
      if [ "${geometry#*x}" -lt 40 ] && [ "${geometry%x*}" -gt 20 ]; then
        echo "${geometry%x*}"
        return
      fi
    done
    sleep 0.05
  done
  fail "$1: no tool tip"
}

# Rests the pointer on a point of the window, moved onto it as a hand would.
hover() {  # window, x, y
  xdotool mousemove --window "$1" $(( $2 - 6 )) $(( $3 - 2 ))
  sleep 0.1
  xdotool mousemove --window "$1" $(( $2 - 3 )) $(( $3 - 1 ))
  sleep 0.1
  xdotool mousemove --window "$1" "$2" "$3"
}

# Tree items and result rows show their whole text as a tool tip.
case_tooltips() {
  install_browser
  local window width
  start_main_window
  hover "$window" 120 "$(tree_row_y 0)"
  wait_tooltip "pointer on the first chapter" >/dev/null
  open_search_tab "$window"
  search_for "$window" "$hits_text"
  hover "$window" 60 "$(hit_row_y 1)"
  width=$(wait_tooltip "pointer on the second hit")
  shot tooltip-hit
  # Code and title, not the code alone (about 40 pixels).
  [ "$width" -gt 200 ] || fail "the tool tip of a hit is $width pixels wide"
  quit_browser "$window"
}

# A lost index file beside a writable data file is rebuilt at the start, once.
case_lost_index() {
  install_browser
  skip_welcome
  rm "$work/app/data3.ndx"
  start_display
  start_browser
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  grep -qx "Rebuilt the missing index $work/app/data3.ndx from $work/app/data3.dat" "$work/stdout" ||
    fail "no console line about the rebuilt index"
  focus "$window"
  select_first_code "$window"
  shot index-rebuilt
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "Ctrl+C on the first code of the rebuilt index"
  open_search_tab "$window"
  search_for "$window" "$hits_text"
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard "${hit_codes[0]}" "first hit in the rebuilt index"
  quit_browser "$window"

  [ -f "$work/app/data3.ndx" ] || fail "no index file after the rebuild"
  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  if grep -q Rebuilt "$work/stdout"; then fail "the index was rebuilt again"; fi
  quit_browser "$window"
}

# Beside a data file that may not be written, a lost index file is not made anew: the "Datafile"
# box, a second one that says who can rebuild it, and no file is created (the folder may be
# written, as root the browser runs as nobody).
case_lost_index_read_only() {
  install_browser
  skip_welcome
  rm "$work/app/data3.ndx"
  chmod 444 "$work/app"/data*
  chmod 777 "$work/app"
  start_display
  if [ "$(id -u)" -eq 0 ]; then
    start_browser setpriv --reuid=65534 --regid=65534 --clear-groups
  else
    start_browser
  fi
  close_datafile_box lost-index-read-only
  close_datafile_box
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  quit_browser "$window"
  [ ! -e "$work/app/data3.ndx" ] || fail "an index file was created beside a read-only data file"
  grep -q "data3.ndx: lost or damaged, and .*data3.dat may not be written; it is rebuilt when" \
    "$work/stdout" || fail "no console line saying who can rebuild the index"
}

# Waits until $1 main windows of the browser are shown and prints their ids; a "Datafile" box
# meanwhile fails the case.
wait_main_windows_without_box() {  # count
  local ids i
  for i in $(seq 300); do
    if xdotool search --onlyvisible --name '^Datafile$' >/dev/null 2>&1; then
      fail "a \"Datafile\" box: $(cat "$work"/stdout* 2>/dev/null)"
    fi
    ids=$(xdotool search --onlyvisible --name '^Morvane Ordovis 1\.0$' 2>/dev/null) || true
    if [ "$(grep -c . <<<"$ids")" -ge "$1" ]; then
      echo "$ids"
      return
    fi
    sleep 0.1
  done
  fail "not $1 main windows"
}

# A lost index is rebuilt as an import replaces an edition: the import's manifest vouches for the
# new file, so that neither the next start nor a query calls the folder damaged. Two browsers that
# start at once rebuild it once.
case_rebuilt_index() {
  local query=${case_args[0]}
  install_browser
  rm "$work/app/data3.ndx"
  skip_welcome
  start_display
  local first second window rebuilt windows
  HOME="$work/home" "$work/app/ordovis" >"$work/stdout1" 2>&1 &
  first=$!
  HOME="$work/home" "$work/app/ordovis" >"$work/stdout2" 2>&1 &
  second=$!
  wait_main_windows_without_box 2 >"$work/windows"
  mapfile -t windows <"$work/windows"
  # Apart, so that a click reaches each: a window manager gives the focus to the window clicked.
  xdotool windowmove "${windows[0]}" 0 0 windowmove "${windows[1]}" 424 368
  sleep 0.3
  for window in "${windows[@]}"; do
    xdotool mousemove --window "$window" 300 150 click 1
    xdotool mousemove 1 1
    focus "$window"
    xdotool key alt+d
    sleep 0.2
    xdotool key alt+b
  done
  for app_pid in "$first" "$second"; do wait_exit; done
  rebuilt=$(cat "$work/stdout1" "$work/stdout2" | grep -c '^Rebuilt the missing index' || true)
  [ "$rebuilt" -eq 1 ] || fail "the index was rebuilt $rebuilt times: $(cat "$work"/stdout?)"
  [ -f "$work/app/data3.ndx" ] || fail "no index file after the rebuild"
  for f in "$work/app"/.ordovis-import-* "$work/app/.ordovis-journal"; do
    [ ! -e "$f" ] || fail "left behind: $f"
  done
  start_browser
  window=$(wait_main_windows_without_box 1)
  sleep 0.5
  if xdotool search --onlyvisible --name '^Datafile$' >/dev/null 2>&1; then
    fail "a \"Datafile\" box at the start after the rebuild"
  fi
  quit_browser "$window"
  if grep -q Rebuilt "$work/stdout"; then fail "the index was rebuilt again"; fi
  "$query" --data "$work/app" --search "$search_text" >"$work/query" 2>&1 ||
    fail "ordovis-query after the rebuild: $(cat "$work/query")"
  grep -q "^$first_hit_code"$'\t' "$work/query" || fail "the query found no $first_hit_code"
}

# The sample as another edition (of 2017) in which A00.0 may not be coded, in folder $1.
write_variant_sample() {
  local source=$1 to=$2
  mkdir -p "$to"
  cp "$source/sample_kapitel.txt" "$to/variant2017_kapitel.txt"
  cp "$source/sample_gruppen.txt" "$to/variant2017_gruppen.txt"
  sed '/;A00\.0;/s/;P;P;/;V;V;/' "$source/sample_kodes.txt" >"$to/variant2017_kodes.txt"
}

# The status line's right side, where the edition is named: the number of its dark pixels.
edition_ink() { ink "$1" 150x16+448+382; }
# Its left side, where the details of a code are named.
details_ink() { ink "$1" 360x16+0+382; }
# The line above the status line, where a code's history is told. Without it the tab book reaches
# down there, and its frame leaves a few dark pixels: a line of text has hundreds.
readonly history_line=590x15+0+366
history_told() { [ "$(ink "$1" "$history_line")" -gt 100 ]; }
history_untold() { [ "$(ink "$1" "$history_line")" -lt 20 ]; }
# How far to the right the history line's text reaches, in pixels.
history_extent() {
  history_told "$1" || fail "no history line to measure"
  convert "$work/window.png" -crop "$history_line" +repage -colorspace Gray -threshold 50% -trim \
    -format '%[fx:page.x+w]' info:
}

# An import that replaces the edition while the window shows it: the window says so and offers the
# new one; declined, nothing of the new edition shows (no details read from it, not its name);
# accepted, the new edition shows whole.
case_replaced_edition() {
  local import=${case_args[0]} sample=${case_args[1]}
  install_browser
  write_variant_sample "$sample" "$work/variant"
  local window dialog details_new sample_ink
  start_main_window
  sample_ink=$(edition_ink "$window")
  [ "$sample_ink" -gt 100 ] || fail "the sample is not named as such"
  "$import" --quiet -o "$work/app" "$work/variant" || fail "the import of the variant failed"
  dialog=$(wait_window 'Neue Ausgabe')
  shot edition-replaced
  focus "$dialog"
  xdotool key alt+b
  wait_window_gone 'Neue Ausgabe' "the old edition was kept"
  focus "$window"
  select_first_code "$window"
  xdotool key Right Down
  sleep 0.3
  shot edition-replaced-kept
  [ "$(edition_ink "$window")" -eq "$sample_ink" ] ||
    fail "the new edition's name shows beside the old tree"
  xdotool key ctrl+c
  expect_clipboard 'A00.0' "Ctrl+C on A00.0 of the old edition"
  if xdotool search --onlyvisible --name '^Neue Ausgabe$' >/dev/null 2>&1; then
    fail "the new edition was offered twice"
  fi
  quit_browser "$window"

  # The new edition from the start; the sample imported again is shown when accepted.
  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  [ "$(edition_ink "$window")" -gt 100 ] && [ "$(edition_ink "$window")" -ne "$sample_ink" ] ||
    fail "the 2017 edition is not named"
  "$import" --quiet -o "$work/app" "$sample" || fail "the import of the sample failed"
  dialog=$(wait_window 'Neue Ausgabe')
  focus "$dialog"
  xdotool key Return
  wait_window_gone 'Neue Ausgabe' "the new edition was shown"
  sleep 0.5
  [ "$(edition_ink "$window")" -eq "$sample_ink" ] ||
    fail "the new edition (the sample) shows another's name"
  focus "$window"
  select_first_code "$window"
  xdotool key ctrl+c
  expect_clipboard "$first_hit_code" "Ctrl+C on the first code of the new edition"
  quit_browser "$window"
}

# The sample's files under names of the publisher's that give no year: an edition whose year the
# import could not tell is named as such, not as the sample.
case_unknown_year() {
  local import=${case_args[0]} sample=${case_args[1]}
  install_browser
  cp "$(dirname "$executable")/ordovis.manifest" "$work/app/" || fail "no manifest beside the browser"
  local window sample_ink kind
  start_main_window
  sample_ink=$(edition_ink "$window")
  quit_browser "$window"
  mkdir -p "$work/plain"
  for kind in kapitel gruppen kodes; do cp "$sample/sample_$kind.txt" "$work/plain/$kind.txt"; done
  "$import" --quiet -o "$work/app" "$work/plain" || fail "the import of the renamed sample failed"
  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  sleep 0.3
  shot unknown-year
  [ "$(edition_ink "$window")" -gt 100 ] && [ "$(edition_ink "$window")" -ne "$sample_ink" ] ||
    fail "an edition of no known year is not named, or named as the sample"
  quit_browser "$window"
}

# Waits up to twenty seconds (an edition's tree is filled meanwhile) until the status line names
# another edition than the one of $2 dark pixels; prints its ink.
wait_edition_changed() {  # window, ink before, what
  local now i
  for i in $(seq 100); do
    now=$(edition_ink "$1")
    if [ "$now" -gt 100 ] && [ "$now" -ne "$2" ]; then
      echo "$now"
      return
    fi
    sleep 0.2
  done
  fail "$3: the status line still names the edition it named"
}

# Chooses the entry at a position (1: the first) of the "&Ausgabe" menu with the mouse: a click on
# the title, the pointer coming to rest on the entry, a click.
click_edition_entry() {  # window, position
  xdotool mousemove --window "$1" 185 12 click 1
  sleep 0.5
  hover "$1" 220 $(( 33 + 20 * ($2 - 1) ))
  sleep 0.5
  xdotool click 1
}

# The publisher's editions 2014 to 2016 and both transitions, imported in one command: "&Ausgabe",
# by keyboard and by mouse, shows 2014 whole: D68.30, split in 2015, in its search and its tree,
# with that edition's title copied and named on the status line; the folder's own 2016 has no
# D68.30. The choice survives a restart. The history line tells A04.7 of 2014 (split in 2016) and,
# longer, A04.70 of 2016 (from A04.7, split); with the transitions removed meanwhile it goes.
case_kept_editions() {
  local import=${case_args[0]} shared=${ORDOVIS_SHARED_DIR:-} sources=()
  sources=("$shared/data/icd10gm2014/x1gma2014-20131015.zip" "$shared/data/icd10gm2015/x1gmt2015.zip"
           "$shared/data/icd10gm2016/x1gmt2016.zip" "$shared/data/ueberleitung/x1gut2015.zip"
           "$shared/data/ueberleitung/x1gut2016.zip")
  need_files "${sources[@]}"
  install_bare_browser
  "$import" --quiet -o "$work/app" "${sources[@]}" || fail "the import of the editions failed"
  local window ink2016 ink2014 a047 a0470
  start_main_window
  ink2016=$(edition_ink "$window")
  [ "$ink2016" -gt 100 ] || fail "the folder's own edition is not named at the start"
  history_untold "$window" || fail "a history line with no code current"

  menu_command "$window" alt+a 3  # newest first: 2016, 2015, 2014
  ink2014=$(wait_edition_changed "$window" "$ink2016" "2014 chosen by keyboard")
  open_search_tab "$window"
  search_for "$window" D68.30
  select_first_hit "$window"
  edit_menu_command "$window" $copy_text
  expect_clipboard 'Hämorrhagische Diathese durch Antikoagulanzien' "the title of D68.30 of 2014"
  history_told "$window" || fail "no history line for the hit D68.30"
  focus "$window"
  select_first_hit "$window"
  xdotool key Return
  sleep 0.3
  xdotool key ctrl+c
  expect_clipboard 'D68.30' "D68.30 shown in the tree of 2014"
  open_search_tab "$window"
  search_for "$window" A04.7
  select_first_hit "$window"
  sleep 0.3
  shot editions-2014-a047
  xdotool key ctrl+c
  expect_clipboard 'A04.7' "the hit A04.7 of 2014"
  a047=$(history_extent "$window")
  [ "$a047" -gt 200 ] || fail "the history line of A04.7 of 2014 reaches $a047 pixels"

  click_edition_entry "$window" 1
  wait_edition_changed "$window" "$ink2014" "2016 chosen by mouse" >/dev/null
  [ "$(edition_ink "$window")" -eq "$ink2016" ] || fail "the folder's own 2016 is not named again"
  focus "$window"
  open_search_tab "$window"
  mark_clipboard '(none)'
  search_for "$window" D68.30
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard_kept '(none)' "D68.30 found in 2016"
  search_for "$window" A04.70
  select_first_hit "$window"
  sleep 0.3
  shot editions-2016-a0470
  a0470=$(history_extent "$window")
  [ "$a0470" -gt "$a047" ] ||
    fail "the history line of A04.70 of 2016 reaches $a0470 pixels, that of A04.7 of 2014 $a047"

  click_edition_entry "$window" 3
  wait_edition_changed "$window" "$ink2016" "2014 chosen by mouse" >/dev/null
  [ "$(edition_ink "$window")" -eq "$ink2014" ] || fail "2014 chosen by mouse is not named"
  focus "$window"
  open_search_tab "$window"
  search_for "$window" D68.30
  select_first_hit "$window"
  xdotool key ctrl+c
  expect_clipboard 'D68.30' "D68.30 found in 2014 chosen by mouse"
  quit_browser "$window"
  grep -qx 'edition=2014' "$work/home/.foxrc/Morvane/Ordovis" || fail "the choice of 2014 is not kept"

  start_browser
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  sleep 0.5
  [ "$(edition_ink "$window")" -eq "$ink2014" ] || fail "2014 is not shown after the restart"
  menu_command "$window" alt+a 1
  wait_edition_changed "$window" "$ink2014" "2016 chosen by keyboard" >/dev/null
  "$import" --remove 2014-2015 -o "$work/app" >/dev/null || fail "2014-2015 was not removed"
  "$import" --remove 2015-2016 -o "$work/app" >/dev/null || fail "2015-2016 was not removed"
  focus "$window"
  open_search_tab "$window"
  search_for "$window" A04.70
  select_first_hit "$window"
  for _ in $(seq 50); do
    history_untold "$window" && break
    sleep 0.2
  done
  shot editions-no-transitions
  history_untold "$window" || fail "a history line for A04.70 without transitions kept"
  quit_browser "$window"
  if grep -q '^edition=' "$work/home/.foxrc/Morvane/Ordovis"; then
    fail "the folder's own edition, chosen again, is remembered as a choice"
  fi
}

# Top-level windows on the screen that were not there when note_top_windows ran (under a window
# manager a top-level window is the manager's frame around the program's window).
note_top_windows() {
  xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null >"$work/top-windows" || true
}

new_top_windows() {
  xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | grep -v -x -F -f "$work/top-windows" || true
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
  note_top_windows
  drag "$window" 6 13 0 40
  for _ in $(seq 100); do
    shell=$(new_top_windows | head -n1)
    [ -n "$shell" ] && break
    sleep 0.05
  done
  [ -n "$shell" ] || fail "the menu bar did not float"
  shot menu-bar-floating
  drag "$shell" 7 12 0 -40
  for _ in $(seq 100); do
    [ -z "$(new_top_windows)" ] && break
    sleep 0.05
  done
  [ -z "$(new_top_windows)" ] || fail "the menu bar did not dock again"
  quit_browser "$window"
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
  need_files "$edition/icd10gm2015syst_kodes.txt"
  install_bare_browser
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

# The codes of an entry (blank between two) as billing data writes them: without the dagger, star,
# exclamation mark and dash ("A01.0+ G01*" -> "A01.0 G01", "A00.-" -> "A00").
billing_codes() {  # codes
  local code out=()
  for code in $1; do out+=("$(sed -E 's/[-+*!.]+$//' <<<"$code")"); done
  echo "${out[*]}"
}

# The light pixels in a part of the main window: in a selected row, the text.
light() {  # window, width x height + x + y
  import -window "$1" "$work/window.png" || fail "no picture of the window"
  convert "$work/window.png" -crop "$2" +repage -colorspace Gray -threshold 50% \
    -format '%[fx:round(mean*w*h)]' info:
}
# The count of hits beside the "Suchen" button, and the column "Verzeichnis" of the first row.
hit_count_ink() { ink "$1" 96x16+494+63; }
first_entry_light() { light "$1" 160x10+400+123; }

# The table of searches on the 2010 edition with its alphabetical index
# (tests/core/edition2010_index_searches.txt), each text typed into the search field and Return:
# the first hit is selected at once (Tab Tab from the field, and Ctrl+C copies it); the column
# "Verzeichnis" shows the entry of a hit through the index and is empty for one through its code or
# title; "Text kopieren" gives the title "Text und Code kopieren" gives with the code, for a hit
# through the index too; Ctrl+Shift+C all the entry's codes in billing form ("A01.0 G01" for "A01.0+ G01*"). The
# count of hits shows beside the button, and none with "Keine Ergebnis". Return on a hit through
# the index shows its code in the tree.
case_index_search() {
  local import=${case_args[0]} table=${case_args[1]} shared=${ORDOVIS_SHARED_DIR:-}
  local edition=$shared/data/icd10gm2010/x1gma2010.zip
  local index=$shared/data/icd10gm2010/icd10gm2010alpha_edv_ascii_20091030.txt
  need_files "$edition" "$index"
  install_bare_browser
  "$import" --quiet -o "$work/app" "$edition" "$index" || fail "the import of 2010 and its index failed"
  local window line text code entry codes code_text expected
  start_main_window
  open_search_tab "$window"
  while IFS= read -r line; do
    case "$line" in '#'* | '') continue ;; esac
    IFS=$'\t' read -r text code entry codes _ <<<"$line"
    search_for "$window" "$text"
    mark_clipboard '(none)'
    xdotool key Tab Tab ctrl+c
    expect_clipboard "$code" "the first hit of \"$text\", copied from the list"
    [ "$(hit_count_ink "$window")" -gt 30 ] || fail "no count of the hits of \"$text\""
    edit_menu_command "$window" $copy_code_text
    code_text=$(clipboard_after "$code")
    [ "${code_text#"$code - "}" != "$code_text" ] ||
      fail "\"Text und Code kopieren\" of the first hit of \"$text\" gave \"$code_text\""
    edit_menu_command "$window" $copy_text
    expect_clipboard "${code_text#"$code - "}" "\"Text kopieren\" of the first hit of \"$text\""
    if [ "$entry" = - ]; then
      [ "$(first_entry_light "$window")" -eq 0 ] ||
        fail "the column Verzeichnis of the title hit of \"$text\" shows a text"
      codes=$code
    else
      [ "$(first_entry_light "$window")" -gt 20 ] ||
        fail "the column Verzeichnis of the first hit of \"$text\" is empty"
    fi
    [ "$text" != Typhus-Meningitis ] || shot index-search
    expected=$(billing_codes "$codes")
    xdotool key ctrl+shift+c
    expect_clipboard "$expected" "Ctrl+Shift+C on the first hit of \"$text\""
  done <"$table"

  search_for "$window" zqxjzqxj
  [ "$(hit_count_ink "$window")" -eq 0 ] || fail "a count of hits beside \"Keine Ergebnis\""
  search_for "$window" Typhus-Meningitis
  mark_clipboard '(none)'
  xdotool key Tab Tab Return
  sleep 0.3
  xdotool key ctrl+c
  expect_clipboard A01.0 "Return on the hit of \"Typhus-Meningitis\": the code current in the tree"
  quit_browser "$window"
}

# The browser's command line: an argument the toolkit does not take is refused with a line that
# names it and status 2, before any display is opened; a display that cannot be opened is named by
# the toolkit, with status 1; the toolkit's own options pass through to the main window.
case_command_line() {
  install_browser
  skip_welcome
  local args expected out rc
  while IFS='|' read -r args expected; do
    rc=0
    # shellcheck disable=SC2086  # the arguments split at blanks
    out=$(HOME="$work/home" env -u DISPLAY "$work/app/ordovis" $args 2>&1) || rc=$?
    [ "$rc" = 2 ] || fail "ordovis $args ended with $rc: $out"
    [ "$out" = "$expected" ] || fail "ordovis $args said \"$out\", expected \"$expected\""
  done <<'CASES'
--colour|ordovis: unknown option --colour
-geometry 600x400|ordovis: unknown option -geometry
-sync notes.txt|ordovis: unexpected argument "notes.txt"
-display|ordovis: -display needs a display
-noshm -maxcolors|ordovis: -maxcolors needs a number
CASES
  rc=0
  out=$(HOME="$work/home" "$work/app/ordovis" -display :987 2>&1) || rc=$?
  [ "$rc" = 1 ] || fail "ordovis on a display that is not there ended with $rc: $out"
  [ "$out" = "FXApp::openDisplay: unable to open display :987" ] ||
    fail "ordovis on a display that is not there said \"$out\""

  start_display
  HOME="$work/home" "$work/app/ordovis" -display "$DISPLAY" -sync -noshm -maxcolors 64 \
    -tracelevel 0 >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  local window
  window=$(wait_window 'Morvane Ordovis 1.0')
  shot command-line-toolkit-options
  quit_browser "$window"
}

# Dark pixels in a part of the main window: window, width x height + x + y.
ink() {
  import -window "$1" "$work/window.png" || fail "no picture of the window"
  convert "$work/window.png" -crop "$2" +repage -colorspace Gray -threshold 50% -negate \
    -format '%[fx:round(mean*w*h)]' info:
}

# The status line on the full 2015 edition: the details of the code clicked in the result list at
# the left (their whole text as the tool tip), the edition at the right, and nothing for the
# "Keine Ergebnis" row; the window keeps its size.
case_status_line_edition() {
  local import=${case_args[0]} edition=${case_args[1]}
  need_files "$edition/icd10gm2015syst_kodes.txt"
  install_bare_browser
  "$import" --quiet -o "$work/app" "$edition" || fail "the import of $edition failed"
  skip_welcome
  start_display
  start_browser
  local window geometry details edition_ink width
  window=$(wait_window 'Morvane Ordovis 1.0')
  focus "$window"
  [ "$(ink "$window" 440x16+0+382)" -eq 0 ] || fail "the status line shows details at the start"
  [ "$(edition_ink "$window")" -gt 100 ] || fail "the edition is not named at the start"
  open_search_tab "$window"
  search_for "$window" O80
  select_first_hit "$window"
  sleep 0.3
  shot status-line-o80
  details=$(ink "$window" 440x16+0+382)
  edition_ink=$(ink "$window" 150x16+448+382)
  [ "$details" -gt 300 ] || fail "no details in the status line ($details dark pixels)"
  [ "$edition_ink" -gt 100 ] || fail "no edition in the status line ($edition_ink dark pixels)"
  hover "$window" 200 390
  width=$(wait_tooltip "pointer on the status line")
  # "nur weiblich (Kann-Fehler), Alter 12-55 Jahre (Kann-Fehler)", not a short text.
  [ "$width" -gt 250 ] || fail "the status line's tool tip is $width pixels wide"
  xdotool mousemove --window "$window" 300 200
  # E11.9-, no end point, is allowed under section 295 and not under 301: the line says both.
  search_for "$window" E11.9-
  select_first_hit "$window"
  sleep 0.3
  hover "$window" 200 390
  width=$(wait_tooltip "pointer on the status line of E11.9-")
  shot status-line-e119
  [ "$width" -gt 350 ] || fail "the status line's tool tip of E11.9- is $width pixels wide"
  xdotool mousemove --window "$window" 300 200
  search_for "$window" zqxjzqxj
  select_first_hit "$window"
  sleep 0.3
  [ "$(ink "$window" 440x16+0+382)" -eq 0 ] || fail "the \"Keine Ergebnis\" row shows details"
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
  [ "$geometry" = 600x400 ] || fail "main window is $geometry"
  quit_browser "$window"
}

case "$case_name" in
  first_start_return) case_first_start Return ;;
  first_start_escape) case_first_start Escape ;;
  first_start_click) case_first_start click ;;
  first_start_tab_away) case_first_start tab_away ;;
  first_start_close_button) case_first_start close_button ;;
  dialogs) case_dialogs ;;
  context_menu) case_context_menu ;;
  hit_context_menu) case_hit_context_menu ;;
  search_tab) case_search_tab ;;
  show_hit) case_show_hit ;;
  tooltips) case_tooltips ;;
  lost_index) case_lost_index ;;
  lost_index_read_only) case_lost_index_read_only ;;
  tree_copy) case_tree_copy ;;
  search) case_search ;;
  clipboard_umlauts) case_clipboard_umlauts ;;
  billing_copy) case_billing_copy ;;
  keyboard) case_keyboard ;;
  status_line) case_status_line ;;
  no_data) case_no_data none ;;
  foreign_data) case_no_data foreign ;;
  window_place) case_window_place ;;
  missing_chapters) case_missing_chapters ;;
  files_unchanged) case_files_unchanged ;;
  changed_file) case_changed_file ;;
  damaged_index) case_damaged_index ;;
  damaged_codes_on_open) case_damaged_codes_on_open ;;
  tree_levels) case_tree_levels ;;
  import_holds_folder) case_import_holds_folder ;;
  read_only) case_read_only ;;
  menu_bar_floats) case_menu_bar_floats ;;
  search_edition) case_search_edition ;;
  status_line_edition) case_status_line_edition ;;
  rebuilt_index) case_rebuilt_index ;;
  replaced_edition) case_replaced_edition ;;
  unknown_year) case_unknown_year ;;
  kept_editions) case_kept_editions ;;
  index_search) case_index_search ;;
  command_line) case_command_line ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
