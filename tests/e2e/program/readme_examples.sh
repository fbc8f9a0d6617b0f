#!/usr/bin/env bash
# readme_examples.sh TINCTRA README: runs the README's examples of finding Tinctra's
# windows with xdotool and xprop, as a user copies them, against a running Tinctra on
# this X server, and checks what each one finds. The README must show exactly the
# examples checked here, so that neither drifts from the other.
set -u
tinctra=$1 readme=$2
status=0
fail() {
  echo "FAIL $*"
  status=1
}

# The indented lines after "For example, with Tinctra running", each a command and its
# comment after two or more spaces and '#'.
mapfile -t lines < <(awk '/^For example, with Tinctra running/ {on = 1; next}
  on && /^    / {sub(/^    /, ""); print; next}
  on && NF {exit}' "$readme")
examples=()
for line in "${lines[@]}"; do examples+=("$(echo "$line" | sed -E 's/ {2,}#.*$//')"); done
want=(
  "xdotool search --classname '^tinctra\$'"
  "xdotool search --onlyvisible --class '^Tinctra\$'"
  "xdotool search --class '^Edit\$'"
  "xprop -id \"\$(xdotool search --name 'RGB\\(10\\)')\" _TINCTRA_CONTROL_ID"
)
if [ "$(printf '%s\n' "${examples[@]}")" != "$(printf '%s\n' "${want[@]}")" ]; then
  fail "the README's examples are not the ones this test checks:"
  diff <(printf '%s\n' "${want[@]}") <(printf '%s\n' "${examples[@]}")
  exit 1
fi

"$tinctra" &
pid=$!
trap 'kill $pid 2>/dev/null; wait 2>/dev/null' EXIT
# Polled rather than with --sync: xdotool ends on the first window that vanishes while
# it walks the tree, and Tinctra makes and destroys a throwaway window as it starts.
dialog=
for _ in $(seq 300); do
  dialog=$(xdotool search --onlyvisible --name '^Tinctra$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "FAIL no Tinctra dialog"; exit 1; }
# Every control of the dialog: the X windows below it that publish a control id.
controls=$(xwininfo -children -id "$dialog" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' |
  while read -r w; do
    xprop -id "$w" _TINCTRA_CONTROL_ID | grep -q '= ' && printf '%d\n' "$w"
  done | sort)
[ "$(echo "$controls" | wc -l)" -eq 13 ] || fail "the dialog has not 13 controls: $controls"

run() { bash -c "$1" 2>&1; }
got=$(run "${examples[0]}" | sort)
[ "$got" = "$(printf '%s\n' "$dialog" $controls | sort)" ] ||
  fail "${examples[0]}: found $got, not the dialog $dialog and its controls"
got=$(run "${examples[1]}")
[ "$got" = "$dialog" ] || fail "${examples[1]}: found $got, not the dialog $dialog"
got=$(run "${examples[2]}")
edits=$(for w in $got; do xprop -id "$w" _TINCTRA_CONTROL_ID | sed -n 's/.* = //p'; done | sort | tr '\n' ' ')
[ "$edits" = "1000 1002 1004 " ] || fail "${examples[2]}: found the controls $edits, not the three edits"
got=$(run "${examples[3]}")
[ "$got" = "_TINCTRA_CONTROL_ID(CARDINAL) = 1007" ] || fail "${examples[3]}: $got"

[ $status -eq 0 ] && echo "ok   the README's examples find what they say"
exit $status
