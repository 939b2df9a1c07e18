#!/usr/bin/env bash
# Installs the Debian package of Ordovis with dpkg as on a real machine, without changing this
# one: try-package.sh DEB. Needs root and overlayfs.
#
# The machine's root folder is overlaid with a temporary layer in a private mount namespace, and
# everything runs chrooted into the overlay: installation, a query and the browser (on a private
# Xvfb) as the unprivileged user nobody, an edition imported system-wide, a reinstallation that
# keeps it, removal and purge. The layer is thrown away at the end.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  work=$2
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" "$work/root"
  mount -t proc proc "$work/root/proc"
  mount --rbind /dev "$work/root/dev"
  mount -t tmpfs tmpfs "$work/root/tmp"
  cp "$work/ordovis.deb" "$work/root/tmp/"
  exec chroot "$work/root" /bin/bash -euo pipefail -s <<'INSIDE'
step() { printf '\n== %s\n' "$*"; }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
export LC_ALL=C.UTF-8

step dpkg -i ordovis.deb
dpkg -i /tmp/ordovis.deb
ls -l /usr/bin/ordovis /usr/bin/ordovis-import /usr/bin/ordovis-query /usr/lib/ordovis

step "ordovis-query as nobody"
as_nobody ordovis-query --search cholera

step "the browser as nobody, on a private Xvfb"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>/tmp/display 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 /tmp/display)"
mkdir -p /tmp/nobody/.foxrc/Morvane
printf '[1.0]\nfirststart=1\n' >/tmp/nobody/.foxrc/Morvane/Ordovis
chown -R nobody /tmp/nobody
HOME=/tmp/nobody as_nobody ordovis >/tmp/browser.out 2>&1 &
browser=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Morvane Ordovis 1.0$' | head -n1)
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 300 330 click 1
xdotool key Home ctrl+c
sleep 0.5
echo "first chapter copied: $(timeout 5 xclip -o -selection clipboard)"
cat /tmp/browser.out
kill "$browser" "$xvfb"
wait || true

step "sudo ordovis-import ARCHIVE (an edition of one code, made up)"
mkdir -p /tmp/edition
printf '01;Erdachtes Kapitel\r\n' >/tmp/edition/kapitel.txt
printf 'X00;X09;01;Erdachte Gruppe\r\n' >/tmp/edition/gruppen.txt
printf '3;T;X;01;X00;X00;x;x;Erdachte Krankheit;;;;;;;;;;;;;;;;;;;;;\r\n' >/tmp/edition/kodes.txt
(cd /tmp && zip -qr edition.zip edition)
ordovis-import /tmp/edition.zip
as_nobody ordovis-query --tree

step "dpkg -i ordovis.deb again: the edition stays"
dpkg -i /tmp/ordovis.deb
as_nobody ordovis-query --tree

step "dpkg -r ordovis: the databases stay"
dpkg -r ordovis
ls /usr/lib/ordovis

step "dpkg -P ordovis: nothing stays"
dpkg -P ordovis
ls -d /usr/lib/ordovis 2>&1 || true
INSIDE
fi

[ "$(id -u)" = 0 ] || { echo "try-package.sh needs root" >&2; exit 1; }
work=$(mktemp -d /tmp/ordovis-try-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/upper" "$work/work" "$work/root"
cp "$1" "$work/ordovis.deb"
unshare --mount --propagation private "$0" --inside "$work"
