#!/bin/sh
# The layer rule for symbols: the libraries above and beside the X backend call no
# function of the X libraries. Compares the symbols each archive leaves undefined
# (nm -u) with those the X libraries export (nm -D); any in both is a call into X from
# outside platform/x11, and fails the test. The backend's own archive must show such
# symbols, or the comparison itself is broken.
#   check_x_symbols.sh NM BACKEND_ARCHIVE ARCHIVE... -- XLIB...
set -eu
nm=$1 backend=$2
shift 2
archives=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  archives="$archives $1"
  shift
done
[ "${1:-}" = "--" ] && shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The X libraries' exported functions and data, one name a line.
for lib in "$@"; do
  case $lib in
    *.so | *.so.*) "$nm" -D --defined-only "$lib" | awk 'NF >= 3 {print $3}' ;;
  esac
done | sed 's/@.*//' | sort -u >"$tmp/x"
if [ ! -s "$tmp/x" ]; then
  echo "no symbols read from the X libraries: $*" >&2
  exit 1
fi

undefined() { "$nm" -u "$1" | awk 'NF >= 2 {print $2}' | sed 's/@.*//' | sort -u; }

undefined "$backend" >"$tmp/backend"
if ! comm -12 "$tmp/backend" "$tmp/x" | grep -q .; then
  echo "$backend refers to no X symbol: the comparison is broken" >&2
  exit 1
fi

status=0
model=${archives# }
model=${model%% *}
for a in $archives; do
  [ "$a" = "$model" ] && continue
  "$nm" --defined-only "$a" | awk 'NF >= 3 && $2 ~ /^[TDBRGS]$/ {print $3}'
done | sort -u >"$tmp/above"
if comm -12 "$tmp/backend" "$tmp/above" >"$tmp/up" && [ -s "$tmp/up" ]; then
  echo "$(basename "$backend") refers to symbols of the layers above it:" >&2
  c++filt <"$tmp/up" | sed 's/^/  /' >&2
  status=1
fi
for a in $archives; do
  undefined "$a" >"$tmp/u"
  if comm -12 "$tmp/u" "$tmp/x" >"$tmp/both" && [ -s "$tmp/both" ]; then
    echo "$(basename "$a") refers to X symbols (only platform/x11 may):" >&2
    # Which member asks for each of them.
    while read -r sym; do
      "$nm" -A -u "$a" | awk -v s="$sym" '$NF == s || $NF ~ "^" s "@" {print "  " $1 " " s}' >&2
    done <"$tmp/both"
    status=1
  fi
done
[ $status -eq 0 ] && echo "no X symbol referred to from:$archives; nothing above referred to from $backend"
exit $status
