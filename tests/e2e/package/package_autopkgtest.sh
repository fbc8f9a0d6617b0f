#!/usr/bin/env bash
# package_autopkgtest.sh DEB SOURCE: runs the package's autopkgtest (debian/tests) on
# this machine as a distribution's test runner would, `autopkgtest TREE/ -- null` with
# the package installed (with apt, from DEB) and the tests' dependencies (which
# autopkgtest installs); then purges the package. TREE holds what the tests read of the source: debian/ and tools/xsession
# with its helper. Needs root; skipped (77) without, and when a tinctra package is
# installed already, which it leaves alone.
set -u
deb=$(realpath "$1") source=$(realpath "$2")
installed() { dpkg-query -W -f='${Status}' tinctra 2>/dev/null | grep -q 'ok installed'; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
command -v autopkgtest >/dev/null || { echo "skipped: no autopkgtest"; exit 77; }
installed && { echo "skipped: a tinctra package is installed already"; exit 77; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"; installed && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 purge -y -q tinctra >/dev/null 2>&1' EXIT
mkdir -p "$tree/tinctra/tools"
cp -a "$source/debian" "$tree/tinctra/"
cp -a "$source/tools/xsession" "$source/tools/wm-ready" "$tree/tinctra/tools/"
# Installed first, from the file: given the .deb, autopkgtest would make an apt source
# of it and update every package list from the network.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 install -y -q --no-install-recommends "$deb" >/dev/null ||
  { echo "FAIL apt-get install $deb"; exit 1; }
autopkgtest --no-built-binaries "$tree/tinctra/" -- null
status=$?
[ $status -eq 0 ] && echo "ok   the autopkgtest passed on the installed $(basename "$deb")"
exit $status
