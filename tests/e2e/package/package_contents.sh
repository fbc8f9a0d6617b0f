#!/usr/bin/env bash
# package_contents.sh CHANGES CHECK_TREE INSTALLED_FILES_TEST CONTROL: the Debian
# package that dpkg-buildpackage made (CHANGES lists it): its control fields and
# dependencies against debian/control (CONTROL), the shared C++ runtime, its files
# (unpacked, through the same checks as a DESTDIR install, so the stripped executable
# still carries its resources), owners, the executable's hardening (hardening-check),
# and lintian's verdict on everything built: no tag at all, pedantic and information
# tags included, except those debian/tinctra.lintian-overrides gives a reason for.
set -u
changes=$1 check_tree=$2 installed_files_test=$3 control=$4
status=0
fail() {
  echo "FAIL $*"
  status=1
}

version=$(dpkg-parsechangelog -l "$(dirname "$control")/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$(dirname "$changes")/tinctra_${version}_${arch}.deb
[ -f "$deb" ] || { echo "FAIL no $deb beside $changes"; exit 1; }
grep -q " tinctra-dbgsym_${version}_${arch}.deb\$" "$changes" || fail "no debug symbols package in $changes"

# A field of debian/control's paragraph PACKAGE (continuation lines joined).
control_field() {
  awk -v pkg="$1" -v f="$2:" '
    /^$/ {in_pkg = 0; next}
    $1 == "Source:" || $1 == "Package:" {in_pkg = ($2 == pkg)}
    in_pkg && $1 == f {on = 1; sub(/^[^:]*:[ \t]*/, ""); printf "%s", $0; next}
    on && /^[ \t]/ {sub(/^[ \t]+/, " "); printf "%s", $0; next}
    {on = 0}' "$control"
}
clauses() { tr ',' '\n' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$'; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tinctra ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the changelog $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
for f in Section Maintainer; do
  [ "$(field $f)" = "$(control_field tinctra $f)" ] || fail "$f: $(field $f), debian/control: $(control_field tinctra $f)"
done

# Run-time dependencies: those debian/control names (the font the dialogs are drawn in,
# the icon theme of the icons), and the libraries the executable links, from
# dpkg-shlibdeps, with versions: the C++ runtime among them, shared as Debian wants it.
depends=$(field Depends)
echo "Depends: $depends"
deb_clauses=$(echo "$depends" | clauses)
while read -r clause; do
  case $clause in \$*) continue ;; esac
  echo "$deb_clauses" | grep -Fxq "$clause" || fail "Depends lacks debian/control's $clause"
done < <(control_field tinctra Depends | clauses)
for pkg in libc6 libx11-6 libxft2 libxrandr2 libxrender1 libfontconfig1 libstdc++6; do
  echo "$deb_clauses" | grep -Eq "^${pkg//+/\\+}( \([^)]*\))?$" || fail "Depends lacks $pkg"
done
# Every library the executable links is some dependency's.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
exe=$unpacked/usr/bin/tinctra
readelf -d "$exe" | grep -q 'NEEDED.*\[libstdc++\.so\.6\]' || fail "the executable does not link the shared libstdc++"
while read -r lib file; do
  owner=$(dpkg -S "$file" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null | head -1 | cut -d: -f1)
  [ -n "$owner" ] || { fail "no package holds $lib ($file)"; continue; }
  echo ", $depends," | grep -q ", $owner[ ,]" || fail "$lib is in $owner, which Depends lacks"
done < <(
  libs=$(ldd "$exe")
  for lib in $(readelf -d "$exe" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p'); do
    # "libX11.so.6 => /lib/.../libX11.so.6 (0x...)", or the loader's "/lib64/ld-linux... (0x...)"
    echo "$libs" | awk -v lib="$lib" '$1 == lib && $2 == "=>" {print lib, $3; exit}
      $1 ~ ("/" lib "$") {print lib, $1; exit}'
  done)

owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root/root: $owners"
readelf -S "$exe" | grep -q '\.symtab' && fail "the executable is not stripped"

# Hardened: PIE, stack protector, fortified calls, full RELRO and immediate binding.
# (Control-flow protection is not among Debian 12's build flags.)
hardening-check --nocfprotection "$exe" || fail "hardening-check $exe"

# The package's own lintian overrides, where it has any, are the one file beyond the
# installed tree.
overrides=$unpacked/usr/share/lintian/overrides/tinctra
if [ -f "$(dirname "$control")/tinctra.lintian-overrides" ]; then
  [ -f "$overrides" ] || fail "no $overrides"
fi
rm -rf "$unpacked/usr/share/lintian"
"$check_tree" "$unpacked" || status=1
"$installed_files_test" "$unpacked" || status=1

lintian --pedantic -I --fail-on error,warning,info,pedantic "$changes" >"$unpacked.lintian" 2>&1
rc=$?
grep -v 'running with root privileges' "$unpacked.lintian"
rm -f "$unpacked.lintian"
[ "$rc" -eq 0 ] || fail "lintian exit $rc"

[ $status -eq 0 ] && echo "ok   package $deb"
exit $status
