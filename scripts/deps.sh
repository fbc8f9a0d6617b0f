#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo for another
# user:
#
#   scripts/deps.sh [PKG...]          what the test suite needs (the run set below and
#                                     the tools of the tests), and PKG...
#   scripts/deps.sh --run [PKG...]    only what building, running and the headless
#                                     demonstration need (scripts/run.sh), and PKG...
#   scripts/deps.sh --only PKG...     only PKG...
#
# The run set is what debian/control names (the package's build dependencies, and what
# the package itself depends on beyond its libraries, such as the fonts), the libraries
# the build's configuration looks for, and the private X server, window manager and
# tools of the demonstration. A package qualified by an architecture that dpkg does not
# know yet (wine32:i386) adds that architecture first.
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
run_packages() {
  # Building: the compilers, debian/control's fields (debhelper apart, which only the
  # package's build uses: it is in the test set), and the libraries that the
  # configuration of the tests and benchmarks looks for (small -dev packages; the build
  # folder is then the same one the test command goes on with). Running headless: Xvfb
  # with its cookie tool, openbox, and what tools/xsession, tools/wm-ready and tools/demo
  # call (xdpyinfo, xprop, xwininfo, xlogo, xwd, xdotool, convert).
  echo build-essential make g++ binutils $(control_packages Build-Depends | grep -vx debhelper) \
    $(control_packages Depends) libxtst-dev libxres-dev libxdamage-dev libxfixes-dev \
    xvfb xauth openbox x11-apps x11-utils xdotool imagemagick
}
test_packages() {
  echo debhelper fonts-dejavu-core x11-xserver-utils strace xtrace xclip dpkg-dev devscripts \
    desktop-file-utils appstream lintian man-db python3-xdg lxmenu-data libglib2.0-bin \
    metacity icewm dbus-daemon at-spi2-core python3-pyatspi python3-gi gtk-update-icon-cache \
    sway swaybg xwayland weston foot autopkgtest picom kwin-x11 kwin-style-breeze mutter python3 \
    pipewire wireplumber orca
}
case "${1:-}" in
  --only) shift; packages="$*" ;;
  --run) shift; packages="$(run_packages) $*" ;;
  *) packages="$(run_packages) $(test_packages) $*" ;;
esac

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for p in $missing; do
  case $p in
    *:*)
      arch=${p#*:}
      if [ "$arch" != "$(dpkg --print-architecture)" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        $sudo dpkg --add-architecture "$arch"
      fi
      ;;
  esac
done
# Other package managers' runs (an unattended upgrade, a second script) hold the lock
# for a while: wait for it rather than fail.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
$sudo "${apt[@]}" update -q
# shellcheck disable=SC2086  # one word a package
$sudo "${apt[@]}" install -y -q --no-install-recommends $missing
