#!/usr/bin/env bash
# package_contents.sh DEB CHECK_TREE INSTALLED_FILES_TEST: the built Debian package's
# control fields and dependencies, its files (unpacked, through the same checks as a
# DESTDIR install, so the stripped executable still carries its resources), owners, and
# lintian's verdict.
set -u
deb=$1 check_tree=$2 installed_files_test=$3
status=0
fail() {
  echo "FAIL $*"
  status=1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tinctra ] || fail "Package: $(field Package)"
[ "$(field Version)" = 0.0.0.2 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"

# Run-time dependencies: the libraries the executable links (from dpkg-shlibdeps, so
# with versions), the font the dialogs are drawn in and the icon theme of the icons.
depends=$(field Depends)
echo "Depends: $depends"
for pkg in libc6 libx11-6 libxft2 libxrandr2 libxrender1 libfontconfig1 fonts-ipafont-gothic hicolor-icon-theme; do
  echo ", $depends," | grep -Eq ", $pkg( \([^)]*\))?," || fail "Depends lacks $pkg"
done
# Every library the executable links is some dependency's.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
while read -r lib file; do
  owner=$(dpkg -S "$file" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || { fail "no package holds $lib ($file)"; continue; }
  echo ", $depends," | grep -q ", $owner[ ,]" || fail "$lib is in $owner, which Depends lacks"
done < <(
  libs=$(ldd "$unpacked/usr/bin/tinctra")
  for lib in $(readelf -d "$unpacked/usr/bin/tinctra" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
    # "libX11.so.6 => /lib/.../libX11.so.6 (0x...)", or the loader's "/lib64/ld-linux... (0x...)"
    echo "$libs" | awk -v lib="$lib" '$1 == lib && $2 == "=>" {print lib, $3; exit}
      $1 ~ ("/" lib "$") {print lib, $1; exit}'
  done)

owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root/root: $owners"
readelf -S "$unpacked/usr/bin/tinctra" | grep -q '\.symtab' && fail "the executable is not stripped"

"$check_tree" "$unpacked" || status=1
"$installed_files_test" "$unpacked" || status=1

# Lintian: no error and no warning (information tags are advice).
lintian --fail-on error,warning "$deb" >"$unpacked.lintian" 2>&1
rc=$?
grep -v 'running with root privileges' "$unpacked.lintian"
rm -f "$unpacked.lintian"
[ "$rc" -eq 0 ] || fail "lintian exit $rc"

[ $status -eq 0 ] && echo "ok   package $deb"
exit $status
