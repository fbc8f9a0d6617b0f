#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian, as a user of a new machine
# would: a chroot made by mmdebstrap (the same release as this machine, nothing but
# apt in it), `apt install ./tinctra_*.deb` with only what the package asks for, then
# Tinctra started from it on a private headless X server (screenshot in
# build/screenshots/fresh-install.png), then `apt purge`, listing anything left of it.
# Root only; downloads the release's packages from the Debian mirror, so it is a
# release check, not part of the test suite.
#
#   scripts/fresh-install.sh [DEB]     without DEB: builds build/deb/tinctra_*.deb first
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
[ "$(id -u)" -eq 0 ] || { echo "fresh-install: needs root (chroot, mount)" >&2; exit 2; }
"$top/scripts/deps.sh" mmdebstrap
if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  "$top/scripts/package.sh" "$build/deb" >/dev/null
  deb=$(ls "$build"/deb/tinctra_*.deb | tail -1)
fi
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
root=$(mktemp -d /tmp/tinctra-fresh.XXXXXX)
cleanup() {
  mountpoint -q "$root/tmp/.X11-unix" && umount "$root/tmp/.X11-unix"
  rm -rf "$root"
}
trap cleanup EXIT

echo "== a minimal $release in $root"
mmdebstrap --quiet --variant=apt "$release" "$root"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }
in_root apt-get update -q >/dev/null  # mmdebstrap leaves no package lists
echo "== apt install $(basename "$deb")"
in_root apt-get install -y -q "/tmp/$(basename "$deb")"

echo "== tinctra from the package, on a private X server"
mkdir -p "$root/tmp/.X11-unix" "$build/screenshots"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
shot=$build/screenshots/fresh-install.png
"$top/tools/xsession" -- sh -c '
  chroot "$1" env DISPLAY="$DISPLAY" /usr/bin/tinctra & pid=$!
  win=$(timeout 30 xdotool search --sync --name "^Tinctra\$" | head -1)
  [ -n "$win" ] || { echo "no Tinctra window"; kill $pid; exit 1; }
  sleep 1
  import -window root "$2"
  kill $pid' fresh "$root" "$shot"
echo "screenshot: $shot"

echo "== apt purge tinctra"
in_root apt-get purge -y -q tinctra
left=$(chroot "$root" find / -xdev -iname '*tinctra*' ! -path "/tmp/$(basename "$deb")" 2>/dev/null)
if [ -n "$left" ]; then
  echo "left behind:"
  echo "$left"
  exit 1
fi
echo "== installed, started and purged on a fresh $release: nothing left behind"
