#!/usr/bin/env bash
# Builds the Debian package on a fresh Debian and installs it on another, as a
# distribution's build machine and a user of a new machine would: the build in a
# chroot made by mmdebstrap (the same release as this machine, with only the
# build-essential set), where `apt-get build-dep` installs what debian/control asks for
# and `dpkg-buildpackage -us -uc -b` builds (scripts/package.sh --chroot); then, in a
# minimal chroot (nothing but apt), `apt install ./tinctra_*.deb` with only what the
# package asks for, Tinctra started from it on a private headless X server (screenshot in
# build/screenshots/fresh-install.png), then `apt purge`, listing anything left of it.
# Root only; downloads the release's packages from the Debian mirror, so it is a
# release check, not part of the test suite.
#
#   scripts/fresh-install.sh [DEB]     with DEB: installs that package, builds none
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_BUILD:-$top/build}
[ "$(id -u)" -eq 0 ] || { echo "fresh-install: needs root (chroot, mount)" >&2; exit 2; }
"$top/scripts/deps.sh" --run mmdebstrap
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
root=$(mktemp -d /tmp/tinctra-fresh.XXXXXX)
build_root=""
cleanup() {
  mountpoint -q "$root/tmp/.X11-unix" && umount "$root/tmp/.X11-unix"
  rm -rf "$root"
  if [ -n "$build_root" ]; then
    mountpoint -q "$build_root/proc" && umount "$build_root/proc"
    rm -rf --one-file-system "$build_root"
  fi
}
trap cleanup EXIT
if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  build_root=$(mktemp -d /tmp/tinctra-fresh-build.XXXXXX)
  echo "== a $release build machine in $build_root"
  mmdebstrap --quiet --variant=buildd "$release" "$build_root"
  echo "== dpkg-buildpackage there, into $build/deb"
  "$top/scripts/package.sh" --chroot "$build_root" "$build/deb" >"$build/fresh-build.log" 2>&1 ||
    { tail -40 "$build/fresh-build.log"; echo "fresh-install: the build failed (log: $build/fresh-build.log)" >&2; exit 1; }
  deb=$(ls "$build"/deb/tinctra_*.deb | tail -1)
fi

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
# The private server lets in only the clients that show its cookie: the chroot is given
# a copy of it.
"$top/tools/xsession" -- sh -c '
  cp "$XAUTHORITY" "$1/tmp/xauthority"
  chroot "$1" env DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauthority /usr/bin/tinctra & pid=$!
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
