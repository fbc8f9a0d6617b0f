#!/usr/bin/env bash
# displays_held.sh WLSESSION: a sway session starts, and its Xwayland answers, while
# other servers hold every display number that wlroots would look at (:0 to :32). The
# servers are held in namespaces of this test's own, so that it takes no display from
# the rest of the machine. Skipped (77) where no namespace can be made.
set -u
if [ "${1:-}" != --held ]; then
  wlsession=$1
  if [ "$(id -u)" -eq 0 ]; then
    ns=(unshare --net --mount --propagation private)
  else
    ns=(unshare --user --map-root-user --net --mount --propagation private)
  fi
  "${ns[@]}" true 2>/dev/null || { echo "skipped: no private namespaces"; exit 77; }
  exec "${ns[@]}" "$0" --held "$wlsession" "$(id -u)" "$(id -g)"
fi
wlsession=$2 user=$3 group=$4
mount -t tmpfs -o mode=1777 displays-held /tmp || { echo "FAIL cannot mount /tmp"; exit 1; }
mkdir -m 1777 /tmp/.X11-unix
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT
for n in $(seq 0 32); do
  Xvfb ":$n" -nolisten tcp -screen 0 8x8x24 >"/tmp/xvfb-$n.log" 2>&1 &
  pids+=($!)
done
for _ in $(seq 600); do
  [ "$(ls /tmp/.X11-unix 2>/dev/null | wc -l)" -ge 33 ] && break
  sleep 0.05
done
[ "$(ls /tmp/.X11-unix | wc -l)" -ge 33 ] || { echo "FAIL the 33 servers did not start"; tail -n3 /tmp/xvfb-*.log; exit 1; }
as_user=()
[ "$user" -ne 0 ] && as_user=(unshare --user --map-user="$user" --map-group="$group")
out=$("${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "$wlsession" -- sh -c \
  'xdpyinfo | sed -n "s/^name of display: *//p"; xrandr | grep -o "^XWAYLAND[0-9]*"' 2>&1)
case $out in
  *XWAYLAND*) echo "ok   Xwayland on $(echo "$out" | head -1) with :0 to :32 held" ;;
  *) echo "FAIL no sway session with :0 to :32 held: $out"; exit 1 ;;
esac
