#!/usr/bin/env bash
# package_apt.sh DEB XSESSION E2E_TEST: installs the built package with apt as a user
# would, on this machine, checks that the desktop finds Tinctra (entry, command, icon in
# the theme and its cache, the applications menu, manual page), that the entry starts
# it and that the installed program completes a launcher's startup notification (the
# end-to-end test's case, on the installed binary), then purges it and checks that
# nothing of it is left. Needs root; skipped (77)
# without, and when a tinctra package is installed already, which it leaves alone.
set -u
deb=$(realpath "$1") xsession=$2 e2e_test=$3
status=0
fail() {
  echo "FAIL $*"
  status=1
}
installed() { dpkg-query -W -f='${Status}' tinctra 2>/dev/null | grep -q 'ok installed'; }

[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
command -v apt-get >/dev/null || { echo "skipped: no apt-get"; exit 77; }
installed && { echo "skipped: a tinctra package is installed already"; exit 77; }
export DEBIAN_FRONTEND=noninteractive
tmp_log=$(mktemp)
trap 'rm -f "$tmp_log"; installed && apt-get -o DPkg::Lock::Timeout=120 purge -y -q tinctra >/dev/null 2>&1' EXIT

# What it needs is installed already (the test suite's set-up installs the libraries
# and the font), so apt takes it from this machine.
if ! apt-get -o DPkg::Lock::Timeout=120 install -y -q --no-install-recommends "$deb"; then
  echo "FAIL apt-get install $deb"
  exit 1
fi
installed || fail "not installed after apt-get install"
mapfile -t files < <(dpkg -L tinctra)
for f in "${files[@]}"; do [ -e "$f" ] || fail "listed but missing: $f"; done

# What a desktop menu does with it: the entry in the system's applications, its command
# on PATH, its icon in the hicolor theme, and in the theme's cache where there is one.
entry=/usr/share/applications/org.tinctra.tinctra.desktop
[ -f "$entry" ] || fail "no desktop entry $entry"
desktop-file-validate "$entry" | grep -Eq ': (error|warning):' && fail "desktop entry invalid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$(command -v "$exec_line")" = /usr/bin/tinctra ] || fail "Exec=$exec_line is not /usr/bin/tinctra"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
  [ -f "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon"
done
cache=/usr/share/icons/hicolor/icon-theme.cache
if [ -f "$cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  grep -aq "$icon" "$cache" || fail "the icon cache does not list $icon"
fi
# And a real menu: the LXDE applications menu as the freedesktop menu standard
# builds it (python3-xdg), which hides an entry whose TryExec is not on PATH.
menu() {
  /usr/bin/python3 - <<'PY'
import xdg.IconTheme
import xdg.Menu

def walk(menu):
    for entry in menu.getEntries(True):
        if isinstance(entry, xdg.Menu.Menu):
            yield from walk(entry)
        elif isinstance(entry, xdg.Menu.MenuEntry) and entry.DesktopFileID == "org.tinctra.tinctra.desktop":
            icon = entry.DesktopEntry.getIcon()
            print(menu.getPath(), entry.Show, entry.DesktopEntry.getName(), icon,
                  xdg.IconTheme.getIconPath(icon, 32), xdg.IconTheme.getIconPath(icon, 256),
                  sep="|")

for line in walk(xdg.Menu.parse("/etc/xdg/menus/lxde-applications.menu")):
    print(line)
PY
}
shown=$(menu)
echo "menu: $shown"
hicolor=/usr/share/icons/hicolor
echo "$shown" | grep -q "|True|Tinctra|tinctra|$hicolor/32x32/apps/tinctra.png|$hicolor/256x256/apps/tinctra.png\$" ||
  fail "the applications menu does not show Tinctra with its icon"
man -w tinctra 2>/dev/null | grep -q '^/usr/share/man/man1/tinctra.1.gz$' || fail "man -w tinctra"

# Launched from the entry as GLib's desktops do (gio launch), it brings up the dialog,
# found as a dock finds it, by the entry's StartupWMClass, with its icon for the
# window manager.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wmclass" ] || fail "the desktop entry has no StartupWMClass"
out=$("$xsession" -- sh -c '
  gio launch "$1" || exit 1
  # Polled: xdotool --sync ends on a window that vanishes while it walks the tree.
  win=
  for _ in $(seq 300); do
    win=$(xdotool search --onlyvisible --class "^$2\$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || exit 1
  # The dialog names itself before it sets its icon: wait for the icon too.
  for _ in $(seq 100); do
    icon=$(xprop -id "$win" _NET_WM_ICON | head -c 40)
    case $icon in *"Icon ("*) break ;; esac
    sleep 0.1
  done
  echo "$icon"
  kill "$(xdotool getwindowpid "$win")"' launch "$entry" "$wmclass" 2>&1)
echo "$out" | grep -q 'Icon (32 x 32)' || fail "no Tinctra window from gio launch $entry: $out"
# The entry says StartupNotify=true: the command it runs ends a launcher's start-up
# feedback when its dialog maps.
grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry does not say StartupNotify=true"
"$xsession" -- env E2E_TINCTRA_BINARY="$(command -v "$exec_line")" "$e2e_test" \
  --gtest_filter=ProgramTest.StartupNotificationCompletesTheLaunch >"$tmp_log" 2>&1 ||
  fail "startup notification of $(command -v "$exec_line"): $(cat "$tmp_log")"

if ! apt-get -o DPkg::Lock::Timeout=120 purge -y -q tinctra; then
  echo "FAIL apt-get purge tinctra"
  exit 1
fi
# Purged: not even its configuration files are on record ("config-files").
after=$(dpkg-query -W -f='${Status}' tinctra 2>/dev/null)
case $after in
  "" | *not-installed) ;;
  *) fail "dpkg still has tinctra: $after" ;;
esac
for f in "${files[@]}"; do
  [ -d "$f" ] && continue  # shared directories stay where other packages own them
  [ -e "$f" ] && fail "left behind: $f"
done
[ -e /usr/share/doc/tinctra ] && fail "left behind: /usr/share/doc/tinctra"
if [ -f "$cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  grep -aq "$icon" "$cache" && fail "the icon cache still lists $icon"
fi
[ -z "$(menu)" ] || fail "the applications menu still lists Tinctra: $(menu)"

[ $status -eq 0 ] && echo "ok   installed, found, started and purged $deb"
exit $status
