#!/usr/bin/env bash
# Installs the Debian packages Tinctra needs to build, run headless and test, when any
# is missing. Runs apt-get as root, or through sudo for another user.
set -eu
packages="cmake make g++ pkg-config binutils binutils-mingw-w64-i686 cpp
  libx11-dev libxft-dev libxrandr-dev libxext-dev libxrender-dev libxtst-dev libxres-dev
  libfontconfig-dev libgtest-dev fonts-ipafont-gothic fonts-dejavu-core
  xvfb openbox x11-apps x11-utils x11-xserver-utils xdotool imagemagick strace xtrace
  libxdamage-dev xclip libxfixes-dev libpng-dev hicolor-icon-theme
  dpkg-dev desktop-file-utils appstream lintian man-db python3-xdg lxmenu-data libglib2.0-bin
  metacity icewm"
[ $# -gt 0 ] && packages="$packages $*"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
