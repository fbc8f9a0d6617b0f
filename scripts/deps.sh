#!/usr/bin/env bash
# Installs the Debian packages Tinctra needs to build, run headless and test, when any
# is missing: what debian/control names (the package's build dependencies, and what the
# package itself depends on beyond its libraries, such as the font), and the tools of
# the tests. Runs apt-get as root, or through sudo for another user.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# The package names of a field of debian/control (every paragraph's), without versions,
# architectures, build profiles, alternatives but the first, and ${substitutions}.
control_packages() {
  awk -v f="$1:" '$1 == f {on = 1; sub(/^[^:]*:/, ""); print; next}
    on && /^[ \t]/ {print; next} {on = 0}' "$top/debian/control" |
    tr ',' '\n' | sed 's/|.*//; s/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/[[:space:]]//g' |
    grep -v '^\$' | grep -v '^$' | sed 's/^debhelper-compat$/debhelper/'
}
packages="build-essential make g++ binutils $(control_packages Build-Depends) $(control_packages Depends)
  libxtst-dev libxres-dev libxdamage-dev libxfixes-dev fonts-dejavu-core
  xvfb xauth openbox x11-apps x11-utils x11-xserver-utils xdotool imagemagick strace xtrace
  xclip dpkg-dev devscripts desktop-file-utils appstream lintian man-db python3-xdg
  lxmenu-data libglib2.0-bin metacity icewm dbus-daemon at-spi2-core python3-pyatspi python3-gi
  sway swaybg xwayland weston foot"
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
