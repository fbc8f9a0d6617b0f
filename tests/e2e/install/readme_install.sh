#!/usr/bin/env bash
# readme_install.sh README BUILD: runs the README's lines that install Tinctra from
# source into /usr/local and uninstall it, as a user copies them (with sudo, which is
# root here), and checks what a desktop then finds, and that the uninstall leaves
# /usr/local exactly as it was: once into an empty /usr/local, once where its icon
# theme folder holds another program's icon and a cache. /usr/local is a fresh one of
# a mount namespace of this test's own (a user namespace for a user other than root),
# so the system's stays untouched. The README must show exactly the lines checked here.
# Skipped (77) where no namespace can be made.
set -u
readme=$(realpath "$1") build=$(realpath "$2")
if [ "${3:-}" != --inside ]; then
  if [ "$(id -u)" -eq 0 ]; then
    ns=(unshare --mount --propagation private)
  else
    ns=(unshare --user --map-root-user --mount --propagation private)
  fi
  "${ns[@]}" true 2>/dev/null || { echo "skipped: no mount namespace"; exit 77; }
  exec "${ns[@]}" "$0" "$readme" "$build" --inside
fi
status=0
fail() {
  echo "FAIL $*"
  status=1
}

# The indented lines of the first block after the line that begins with $1.
block() {
  awk -v head="$1" 'index($0, head) == 1 {on = 1; next}
    on && /^    / {sub(/^    /, ""); print; seen = 1; next}
    on && seen {exit}' "$readme" | sed -E 's/ {2,}#.*$//'
}
install_lines=$(block "From source, into /usr/local")
uninstall_lines=$(block "Uninstall from source")
[ "$install_lines" = "$(printf '%s\n' './scripts/build.sh' 'sudo cmake --install build')" ] ||
  { fail "the README's install lines are not the ones checked here: $install_lines"; exit 1; }
[ "$uninstall_lines" = "sudo cmake -P build/uninstall.cmake" ] ||
  { fail "the README's uninstall line is not the one checked here: $uninstall_lines"; exit 1; }

# A /usr/local as a fresh Debian has it, and the checkout's place with its build folder
# (the test's, built already: the README's ./scripts/build.sh is not run again).
mount -t tmpfs -o mode=755 readme-install /usr/local || { echo "FAIL cannot mount"; exit 1; }
mkdir -p /usr/local/bin /usr/local/etc /usr/local/games /usr/local/include /usr/local/lib \
  /usr/local/sbin /usr/local/share/man /usr/local/src
ln -s share/man /usr/local/man
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
# What a user's shell runs of a line: sudo is root (this test is), the rest as it is.
as_user() { (cd "$work" && bash -c "${1#sudo }") >"$work/out" 2>&1 || fail "$1: $(cat "$work/out")"; }
listing() { find /usr/local -printf '%y %p %l\n' | sort; }
icon_path() {
  /usr/bin/python3 -c 'import sys, xdg.IconTheme; print(xdg.IconTheme.getIconPath(sys.argv[1], 32) or "")' "$1"
}

for round in empty cached; do
  if [ $round = cached ]; then
    # Another program's icon, and a cache of the theme folder that lists it.
    mkdir -p /usr/local/share/icons/hicolor/32x32/apps
    cp "$build/dist/icons/32x32/tinctra.png" /usr/local/share/icons/hicolor/32x32/apps/other.png
    gtk-update-icon-cache --quiet --force --ignore-theme-index /usr/local/share/icons/hicolor ||
      fail "no icon cache made"
    # Another program's empty folder, and a staged install from the same build folder
    # first, in whose staging tree that folder did not exist: the uninstall must not
    # take the staged install's folders for the system's.
    mkdir -p /usr/local/share/metainfo
    DESTDIR="$work/stage" cmake --install "$build" >/dev/null 2>&1 || fail "staged install"
  fi
  before=$(listing)
  while read -r line; do
    case $line in sudo*) as_user "$line" ;; esac
  done <<<"$install_lines"
  cmp -s "$build/tinctra" /usr/local/bin/tinctra || fail "$round: /usr/local/bin/tinctra is not the build's"
  [ -f /usr/local/share/applications/org.tinctra.tinctra.desktop ] || fail "$round: no desktop entry"
  got=$(icon_path tinctra)
  [ "$got" = /usr/local/share/icons/hicolor/32x32/apps/tinctra.png ] || fail "$round: the icon theme gives \"$got\""
  [ "$(MANPATH=/usr/local/share/man man -w tinctra 2>/dev/null)" = /usr/local/share/man/man1/tinctra.1.gz ] ||
    fail "$round: man -w tinctra"
  cache=/usr/local/share/icons/hicolor/icon-theme.cache
  if [ $round = cached ]; then
    grep -aq tinctra "$cache" || fail "$round: the icon cache does not list tinctra"
  else
    [ ! -e "$cache" ] || fail "$round: an icon cache was made where there was none"
  fi

  as_user "$uninstall_lines"
  after=$(listing)
  [ "$after" = "$before" ] || fail "$round: the uninstall left /usr/local otherwise than it was:
$(diff <(echo "$before") <(echo "$after"))"
  if [ $round = cached ]; then
    grep -aq tinctra "$cache" && fail "$round: the icon cache still lists tinctra"
    grep -aq other "$cache" || fail "$round: the icon cache lost the other icon"
    [ "$(icon_path other)" = /usr/local/share/icons/hicolor/32x32/apps/other.png ] ||
      fail "$round: the other icon is not found after the uninstall"
  fi
  # (An installed package's icon, in /usr/share, is none of this test's.)
  case $(icon_path tinctra) in
    /usr/local/*) fail "$round: the icon theme still gives $(icon_path tinctra)" ;;
  esac
done
[ $status -eq 0 ] && echo "ok   the README's install and uninstall lines, twice"
exit $status
