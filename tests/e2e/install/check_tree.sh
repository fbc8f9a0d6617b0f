#!/usr/bin/env bash
# check_tree.sh ROOT: checks an installed Tinctra below ROOT/usr (a DESTDIR install or
# an unpacked package): exactly the files of expected_tree.txt with their modes, every
# directory 755, the desktop entry and the AppStream metadata valid by the freedesktop
# validators, the manual page rendering without a warning, the compressed files
# carrying no name or time stamp, the copyright file and the changelog those of debian/
# with the release date taken from that changelog, and the executable hardened.
set -u
root=$1
here=$(cd "$(dirname "$0")" && pwd)
status=0
fail() {
  echo "FAIL $*"
  status=1
}

want=$(grep -v '^#' "$here/expected_tree.txt" | sort -k2)
got=$(cd "$root/usr" && find . -type f -printf '%m %P\n' | sort -k2)
if [ "$want" != "$got" ]; then
  fail "installed files differ from expected_tree.txt:"
  diff <(echo "$want") <(echo "$got")
fi
odd_dirs=$(find "$root/usr" -type d ! -perm 755)
[ -z "$odd_dirs" ] || fail "directories not 755: $odd_dirs"

desktop=$root/usr/share/applications/org.tinctra.tinctra.desktop
# Not even a hint: one main category, so that menus list Tinctra once.
out=$(desktop-file-validate "$desktop" 2>&1)
rc=$?
if [ $rc -ne 0 ] || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi

# Pedantic: not even the advice (a component id with capitals, say) that the validator
# passes.
metainfo=$root/usr/share/metainfo/org.tinctra.tinctra.metainfo.xml
out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)
rc=$?
if [ $rc -ne 0 ] || echo "$out" | grep -Eq '^[EWIP]: '; then
  fail "appstreamcli validate --pedantic: $out"
fi

man=$root/usr/share/man/man1/tinctra.1.gz
out=$(zcat "$man" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)
[ -z "$out" ] || fail "manual page: $out"
zcat "$man" | LC_ALL=C.UTF-8 groff -man -Tutf8 2>/dev/null | grep -q "colour of the screen pixel" ||
  fail "manual page does not render its NAME line"

for gz in "$man" "$root/usr/share/doc/tinctra/changelog.gz"; do
  # RFC 1952 header: FLG (byte 3) without FNAME, MTIME (bytes 4 to 7) zero.
  header=$(od -An -tx1 -N8 "$gz" | tr -d ' \n')
  case $header in
    1f8b08??00000000) ;;
    *) fail "$gz: gzip header $header has a time stamp" ;;
  esac
  flags=$((16#${header:6:2}))
  [ $((flags & 8)) -eq 0 ] || fail "$gz: gzip header keeps a file name"
done

# One changelog and one copyright file for both ways of installing, and the release
# date of the metadata and the manual page is the changelog's.
debian=$here/../../../debian
doc=$root/usr/share/doc/tinctra
cmp -s "$doc/copyright" "$debian/copyright" || fail "$doc/copyright is not debian/copyright"
zcat "$doc/changelog.gz" | cmp -s - "$debian/changelog" || fail "$doc/changelog.gz is not debian/changelog"
# "Sun, 20 Dec 2026 00:00:00 +0000": the day as written, whatever its time zone.
read -r _ day month year _ < <(dpkg-parsechangelog -l "$debian/changelog" -S Date)
released=$(date -d "$day $month $year" +%F)
grep -q "<release version=\"[^\"]*\" date=\"$released\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream release is not dated $released"
zcat "$man" | grep -q "^\.TH TINCTRA 1 \"$released\"" || fail "the manual page is not dated $released"

# PIE, stack protector, fortified calls, full RELRO and immediate binding.
out=$(hardening-check --nocfprotection "$root/usr/bin/tinctra") || fail "hardening-check: $out"

[ $status -eq 0 ] && echo "ok   tree below $root/usr"
exit $status
