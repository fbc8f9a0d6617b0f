#!/usr/bin/env bash
# The Windows build's tests. Builds tinctra.exe and the download
# (scripts/build-windows.sh), builds the download again from a copy of the sources
# elsewhere and compares the two, runs the native build's resource checks on tinctra.exe
# (tests/unit/resources, in build-windows/host), then end-to-end cases of tinctra.exe under Wine on a private Xvfb
# with openbox (tools/xsession), in a fresh 32-bit Wine prefix made once for the run.
# Under Wine the controls are no X windows: tinctra_wintest.exe, built by the same
# toolchain, reads texts, focus, state and the screen's pixels through the system; the
# input (pointer drags, clicks, keys) comes from the X side through XTest (xdotool).
# Installs what is missing on Debian (scripts/deps.sh, as root or through sudo), the
# i386 architecture for wine32 included. Non-zero exit when any case fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TINCTRA_WINDOWS_BUILD:-$top/build-windows}
export TINCTRA_WINDOWS_BUILD=$build
export WINEPREFIX=$build/wine-prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer: nothing under test needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes command-line texts (the registry values below) through the locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

if [ "${1:-}" != "--cases" ]; then
  # What the build does not install already (scripts/build-windows.sh): Wine, the private
  # X server with its cookie tool, the window manager and the tools of the cases, the
  # faces the test prefix draws with, and GoogleTest for the resource checks.
  "$top/scripts/deps.sh" --only wine wine32:i386 xvfb xauth openbox x11-apps x11-utils \
    x11-xserver-utils xdotool fonts-ipafont-gothic fonts-linuxlibertine libgtest-dev \
    binutils-mingw-w64-i686 unzip
  echo "test-windows: installs took ${SECONDS} s"
  "$top/scripts/build-windows.sh"
  echo "test-windows: installs and build took ${SECONDS} s"

  # The download again, from a copy of the sources in another folder, built in another
  # folder under another umask and time zone: the same bytes. Dated as the first one
  # (a copy is no git checkout): build-windows.sh dates the zip's members.
  echo "== the same download from another build"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  zip=tinctra-$version-win32.zip
  epoch=$(stat -c %Y "$build/zip/tinctra.exe")
  again=$build/again
  rm -rf "$again"
  mkdir -p "$again/sources"
  if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      xargs -0 cp -a --parents -t "$again/sources")
  else
    tar -C "$top" --exclude='./build*' -cf - . | tar -C "$again/sources" -xf -
  fi
  (umask 077 && SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Kiritimati \
    TINCTRA_WINDOWS_BUILD="$again/build" "$again/sources/scripts/build-windows.sh" tinctra) \
    >"$again/build.log" 2>&1 || { cat "$again/build.log" >&2; exit 1; }
  if ! cmp "$build/$zip" "$again/build/$zip"; then
    echo "test-windows: two builds of the same sources gave different downloads" >&2
    exit 1
  fi
  # Nothing of either build's folders in the download's executable, and no time stamp.
  unzip -p "$build/$zip" tinctra.exe >"$again/tinctra.exe"
  for path in "$top" "$build" "$again"; do
    if grep -q -F "$path" "$again/tinctra.exe"; then
      echo "test-windows: the download's tinctra.exe holds the path $path" >&2
      exit 1
    fi
  done
  pe=$(od -An -tu4 -j60 -N4 "$again/tinctra.exe")
  if [ "$(od -An -tu4 -j$((pe + 8)) -N4 "$again/tinctra.exe" | tr -d ' ')" != 0 ]; then
    echo "test-windows: the download's tinctra.exe has a time stamp" >&2
    exit 1
  fi
  members=$(unzip -Z1 "$build/$zip" | tr '\n' ' ')
  if [ "$members" != "tinctra.exe README.txt LICENSE.txt " ]; then
    echo "test-windows: the download holds $members" >&2
    exit 1
  fi
  rm -rf "$again"
  echo "   the same $(stat -c %s "$build/$zip") bytes ($zip)"

  echo "== resources of tinctra.exe"
  cmake -S "$top/cmake/host" -B "$build/host" -DTINCTRA_HOST_TESTS=ON \
    -DTINCTRA_WINDOWS_EXE="$build/tinctra.exe" >/dev/null
  cmake --build "$build/host" --target res_contents_win32 -j"$(nproc)"
  "$build/host/res_contents_win32"

  echo "== Wine prefix"
  # Fresh for every run, made once and shared by the cases. The dialogs' face has no
  # font of that name on Linux: the prefix shows it as the Linux build does
  # (platform/model/font_names.cpp), as Linux Biolinum, whose digits are narrow enough
  # for the readings, linked to IPA P Gothic and IPA Gothic for the Japanese characters
  # (Wine's font replacement, and the system's font linking, which Wine looks up by the
  # name of the face that replaces; without them Wine draws the dialogs' face as DejaVu
  # Sans and the Japanese characters as boxes). Wine themes every common
  # control, asked for or not, and a themed bar ignores its colour: the prefix takes the
  # classic look, which Windows gives a program that asks for no visual styles. The
  # program itself reads no setting.
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d 'Linux Biolinum O' \
    /f >/dev/null
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v 'Linux Biolinum O' /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic\0ipag.ttf,IPAGothic' /f \
    >/dev/null
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive \
    /d 0 /f >/dev/null
  wineserver -w
  echo "test-windows: ready for the cases after ${SECONDS} s"
  export TINCTRA_WINDOWS_STARTED=$(($(date +%s) - SECONDS))
  exec env -u DISPLAY -u WAYLAND_DISPLAY "$top/tools/xsession" -- "$0" --cases
fi

# ------------------------------------------------------------------ the cases
# On the private X server. One wineserver serves every case; each case starts its own
# tinctra.exe and ends it.
exe=$build/tinctra.exe
wintest=$build/tests/windows/tinctra_wintest.exe
failures=0
current=""
tpid=""

wt() { wine "$wintest" "$@"; }
fail() {
  echo "FAIL [$current]: $*" >&2
  failures=$((failures + 1))
}
# expect WHAT GOT WANT
expect() { [ "$2" = "$3" ] || fail "$1: got \"$2\", want \"$3\""; }

# The root window's colour, which a probe over the empty desktop reads.
xsetroot -solid '#0a80ff'

start() {
  wine "$exe" "$@" &
  tpid=$!
  wt wait-dialog 60000 || { fail "no dialog"; return 1; }
  wt wait-active || { fail "the dialog is not the foreground window"; return 1; }
}
# Waits up to 20 s for the tinctra.exe started last to end.
ended() {
  local i
  for i in $(seq 200); do
    kill -0 "$tpid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$tpid" 2>/dev/null; then
    fail "$1 did not end the process"
    kill "$tpid" 2>/dev/null
    wait "$tpid" 2>/dev/null
    wineserver -k
    return 1
  fi
  wait "$tpid" 2>/dev/null || true
  wt wait-gone 5000 || fail "$1 left a dialog behind"
}
centre() { wt centre "$1"; }
# A `texts` listing without the class column, one "id<TAB>text" a line; an icon's
# control holds its resource ordinal (0xFFFF, n) as its text, which comes out as
# replacement characters, and is left out.
listing() {
  wt texts "$@" | LC_ALL=C grep -v $'\t\xef\xbf\xbd' | awk -F'\t' -v OFS='\t' 'NF == 3 {print $1, $3; next} {print}'
}

case_first_display() {
  start || return
  local got want
  got=$(listing)
  want=$(printf '%s\n' "caption	Tinctra" "1	OK" "1000	" "1002	" "-1	絶対座標" "1004	" \
    "1007	RGB(10)" "1009	Progress1" "1012	R" "1013	G" "1014	B" "1010	Progress1" \
    "1011	Progress1" "focus	1" "enabled	1")
  expect "controls, in template order" "$got" "$want"
  expect "bars" "$(wt bars)" "0 0 0"
  # The labels stand on their pure colours (a point off the letter), the bars are empty
  # and the swatch is white.
  wt wait-pixel 1012 20 25 ff0000 || fail "the red label's colour"
  wt wait-pixel 1013 20 25 00ff00 || fail "the green label's colour"
  wt wait-pixel 1014 20 25 0000ff || fail "the blue label's colour"
  local bar
  for bar in 1009 1010 1011; do
    case $(wt pixel $bar 50 50) in ff0000 | 00ff00 | 0000ff) fail "bar $bar is not empty" ;; esac
  done
  expect "swatch" "$(wt pixel 1004 50 50)" "ffffff"
  # The radix button with nothing read: the base switches, the empty text stays.
  xdotool mousemove $(centre 1007) click 1
  wt wait-text 1007 "RGB(16)" || fail "radix button"
  expect "colour text" "$(wt texts | awk -F'\t' '$1 == 1000' | cut -f3)" ""
  expect "focus after the radix button" "$(wt texts | grep '^focus')" "focus	1"
  xdotool key Escape
  ended "Escape"
}

case_probe_and_radix() {
  start || return
  # Press on the probe icon, drag out over the desktop, release there.
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 150 900
  wt wait-text 1002 "150 x 900" || fail "position while probing"
  wt wait-text 1000 " 10 : 128 : 255" || fail "colour while probing"
  expect "bars while probing" "$(wt bars)" "10 128 255"
  # Drawn in their colours: blue full, green to the middle, red to a few pixels.
  wt wait-pixel 1011 90 50 0000ff || fail "the blue bar"
  wt wait-pixel 1010 25 50 00ff00 || fail "the green bar"
  [ "$(wt pixel 1010 75 50)" != 00ff00 ] || fail "the green bar reaches beyond its half"
  [ "$(wt pixel 1009 50 50)" != ff0000 ] || fail "the red bar reaches its middle"
  xdotool mousemove 151 901
  wt wait-text 1002 "151 x 901" || fail "position while probing"
  xdotool mouseup 1
  # After the release the reading stays, wherever the pointer goes; the radix click
  # that follows proves that the motion was handled before it.
  xdotool mousemove 40 40
  xdotool mousemove $(centre 1007) click 1
  wt wait-text 1007 "RGB(16)" || fail "radix to 16"
  wt wait-text 1000 "0a80ff" || fail "the reading in hexadecimal"
  expect "position after the release" "$(wt texts | awk -F'\t' '$1 == 1002' | cut -f3)" "151 x 901"
  expect "focus after the radix button" "$(wt texts | grep '^focus')" "focus	1"
  xdotool click 1
  wt wait-text 1007 "RGB(10)" || fail "radix back to 10"
  wt wait-text 1000 " 10 : 128 : 255" || fail "the reading in decimal again"
  # A second probe reads in the base now shown.
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 300 700
  wt wait-text 1002 "300 x 700" || fail "position of the second probe"
  xdotool mouseup 1
  wt wait-text 1000 " 10 : 128 : 255" || fail "colour of the second probe"
  xdotool mousemove $(centre 1) click 1
  ended "the OK button"
}

case_texts_drawn() {
  # The texts on the screen, as the dialog manager lays them out in the prefix's faces:
  # the Japanese caption in glyphs, not in boxes for missing characters, and every text
  # whole, as wide as the same text in a control with room to spare.
  start || return
  expect "the caption 絶対座標 on the screen" "$(wt glyphs -1)" "not repeated"
  local id out
  for id in 1 1007 -1 1012 1013 1014; do
    wt wait-whole $id || fail "the text of control $id"
  done
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 150 900
  wt wait-text 1000 " 10 : 128 : 255" || fail "colour while probing"
  xdotool mouseup 1
  wt wait-whole 1000 || fail "the reading in decimal"
  wt wait-whole 1002 || fail "the position"
  xdotool mousemove $(centre 1007) click 1
  wt wait-text 1000 "0a80ff" || fail "the reading in hexadecimal"
  wt wait-whole 1000 || fail "the reading in hexadecimal"
  wt wait-whole 1007 || fail "the radix button's text"
  xdotool click 1
  wt wait-text 1007 "RGB(10)" || fail "radix back to 10"
  # The widest reading may run into the edit's right margin, which Wine takes from the
  # font: 3 px for a face without Japanese characters of its own, where the Linux
  # build's edit keeps 1 px. Whole on a fresh Debian, it loses 2 px where the font
  # rendering draws it wider: that much is allowed, no more.
  xsetroot -solid '#ffffff'
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 150 900
  wt wait-text 1000 "255 : 255 : 255" || fail "colour of white"
  xdotool mouseup 1
  out=$(wt wait-whole 1000 20000 2) || fail "the widest reading"
  [ -z "$out" ] || echo "   the widest reading: $out"
  xsetroot -solid '#0a80ff'
  xdotool key Escape
  ended "Escape"
}

case_swatch_under_wine() {
  # Whether the swatch repaints by itself as each reading comes depends on how the
  # edit underneath takes an unchanged text (Windows repaints it, Wine so far does
  # not), so only what holds either way is checked: painted again, the swatch shows
  # the last reading's colour, which the dialog's colour request gives it.
  start || return
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 150 900
  wt wait-text 1000 " 10 : 128 : 255" || fail "colour while probing"
  wt repaint 1004
  wt wait-pixel 1004 50 50 0a80ff || fail "the swatch painted again while probing"
  xdotool mouseup 1
  xsetroot -solid '#204060'
  # Longer than the double-click time (500 ms) after the first press, which was on the
  # same place: this press is no double-click, which starts no probe.
  sleep 0.6
  xdotool mousemove $(centre 1006) mousedown 1 mousemove 300 700
  wt wait-text 1000 " 32 :  64 :  96" || fail "colour of the second probe"
  xdotool mouseup 1
  wt repaint 1004
  wt wait-pixel 1004 50 50 204060 || fail "the swatch painted again after the second probe"
  xsetroot -solid '#0a80ff'
  xdotool key Escape
  ended "Escape"
}

case_about() {
  start || return
  # The system menu as Alt+Space opens it (openbox keeps that key), then its last
  # entry, ours: Up from the first entry wraps to it.
  wt syscommand 0xF100 0x20
  wt wait-menu || fail "no system menu"
  xdotool key Up Return
  wt wait-about 10000 || { fail "no About box from the system menu"; xdotool key Escape; }
  local got want
  got=$(listing about)
  want=$(printf '%s\n' "caption	Tinctra" "-1	Tinctra    Ver 0.02" "-1	(C) 2026 Tinctra Project" \
    "1	OK" "focus	1" "enabled	1")
  expect "About box" "$got" "$want"
  expect "the probe dialog while the About box is up" "$(wt texts | grep '^enabled')" "enabled	0"
  wt wait-active about || fail "About box not active"
  wt wait-whole about || fail "the About box's texts on the screen"
  xdotool key Escape
  wt wait-about-gone 10000 || fail "Escape did not close the About box"
  wt wait-active || fail "the probe dialog is not active again"
  expect "focus back in the probe dialog" "$(wt texts | grep '^focus')" "focus	1"
  # The entry's command itself, posted; Enter closes the box this time.
  wt syscommand 0x10
  wt wait-about 10000 || fail "no About box from IDM_ABOUTBOX"
  wt wait-active about || fail "About box not active"
  xdotool key Return
  wt wait-about-gone 10000 || fail "Enter did not close the About box"
  wt wait-active || fail "the probe dialog is not active again"
  xdotool key Return
  ended "Enter"
}

case_ending() {
  # Escape, Enter and the OK button end it in the cases above.
  start || return
  xdotool key alt+F4
  ended "Alt+F4"
  # The close button at the right end of openbox's title bar, over the frame around
  # Wine's X window of the dialog.
  start || return
  local client frame cy fx fy fw
  client=$(xdotool search --name '^Tinctra$' | head -1)
  frame=$(xwininfo -id "$client" -children | awk '/Parent window id:/ {print $4}')
  cy=$(xwininfo -id "$client" | awk '/Absolute upper-left Y:/ {print $4}')
  fx=$(xwininfo -id "$frame" | awk '/Absolute upper-left X:/ {print $4}')
  fy=$(xwininfo -id "$frame" | awk '/Absolute upper-left Y:/ {print $4}')
  fw=$(xwininfo -id "$frame" | awk '/Width:/ {print $2}')
  xdotool mousemove $((fx + fw - 12)) $((fy + (cy - fy) / 2)) click 1
  ended "the close button"
  # What that button sends, posted.
  start || return
  wt syscommand 0xF060
  ended "SC_CLOSE"
  # The system menu's Close.
  start || return
  wt syscommand 0xF100 0x20
  wt wait-menu || fail "no system menu"
  xdotool key c
  ended "the system menu's Close"
  # Arguments change nothing.
  start --help /x 'C:\nothing' || return
  expect "caption with arguments" "$(listing | head -1)" "caption	Tinctra"
  xdotool key Escape
  ended "Escape"
}

case_framework_paths() {
  wine "$build/tests/windows/tinctra_paths_test.exe" || fail "the framework's names from paths"
}

case_static_order() {
  local out
  out=$(wine "$build/tests/windows/tinctra_static_order_test.exe" 2>&1) || fail "$out"
  case $out in
    *"destruction order checked"*) ;;
    *) fail "the destructors' checks did not run: $out" ;;
  esac
}

case_reads_no_setting() {
  # Nothing of the registry, of profile files or of file creation is imported; the C
  # run time's file functions are the standard streams' only.
  local imports
  imports=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {dll = $3} /^\t[0-9a-f]+\t *[0-9]+ +[A-Za-z_]/ {print dll, $3}')
  [ -n "$imports" ] || fail "no import table read"
  if echo "$imports" | grep -Ei ' (Reg[A-Z]|SHReg|.*Profile|CreateFile|OpenFile|fopen|_wfopen|_open$)'; then
    fail "tinctra.exe imports the functions above"
  fi
  echo "$imports" | grep -qi '^advapi32' && fail "tinctra.exe links ADVAPI32 (the registry)"
  true
}

for c in first_display probe_and_radix texts_drawn swatch_under_wine about ending framework_paths \
  static_order reads_no_setting; do
  current=$c
  echo "== $c"
  before=$failures
  "case_$c"
  if [ "$failures" -eq "$before" ]; then
    echo "   passed"
  else
    # Whatever the failed case left running goes, so that the next starts clean.
    wineserver -k 2>/dev/null || true
    wineserver -w
  fi
done
wineserver -k 2>/dev/null || true
total=$(($(date +%s) - ${TINCTRA_WINDOWS_STARTED:-$(date +%s)}))
if [ "$failures" -gt 0 ]; then
  echo "test-windows: $failures check(s) failed ($total s in all)" >&2
  exit 1
fi
echo "test-windows: every case passed ($total s in all)"
