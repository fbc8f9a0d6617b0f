"""The Text interface's extents against what the screen shows: after a probe, each
glyph's ink in the colour and position texts (read from a screenshot) lies inside the
box GetCharacterExtents gives its character, GetOffsetAtPoint at the ink finds that
character, and GetRangeExtents of the whole text holds all the ink and no more than
the text's width; the same for a centred caption. Run at 96 and at 192 dpi.
    text_extents_test.py path/to/tinctra path/to/wintext path/to/patches"""
import subprocess
import sys

import pyatspi

from atspi_support import application, check, finish, run, text, wait_for

tinctra, wintext, patches = sys.argv[1:4]


def screenshot(x, y, w, h):
    """The root window's pixels in a rectangle, as rows of (r, g, b)."""
    ppm = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                          "+repage", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # P6, width, height, maximum
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    data = ppm[pos + 1:]
    return [[tuple(data[(r * width + c) * 3:(r * width + c) * 3 + 3]) for c in range(width)]
            for r in range(height)]


def glyph_runs(acc):
    """The ink of the text in an object's area: runs of columns holding a pixel that
    stands out from the background (the area's most common colour), with the rows
    they cover; screen coordinates."""
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    border = 3  # the sunken edge is no ink
    x, y, w, h = e.x + border, e.y + border, e.width - 2 * border, e.height - 2 * border
    rows = screenshot(x, y, w, h)
    counts = {}
    for row in rows:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    bg = max(counts, key=counts.get)
    diff = [[sum(abs(a - b) for a, b in zip(p, bg)) for p in row] for row in rows]
    # Ink is what stands out from the background, whatever the text's colours: a
    # quarter of the strongest difference or more.
    threshold = max(max(r) for r in diff) // 4
    ink = [[d > threshold for d in row] for row in diff]
    runs, start = [], None
    for c in range(w + 1):
        on = c < w and any(ink[r][c] for r in range(h))
        if on and start is None:
            start = c
        elif not on and start is not None:
            ys = [r for r in range(h) if any(ink[r][k] for k in range(start, c))]
            runs.append((x + start, x + c, y + ys[0], y + ys[-1] + 1))
            start = None
    return runs


class Box:
    def __init__(self, v):
        self.x, self.y, self.width, self.height = (v.x, v.y, v.width, v.height) if hasattr(v, "x") else v


def check_glyphs(acc, what):
    t = acc.queryText()
    shown = t.getText(0, -1)
    chars = [i for i, ch in enumerate(shown) if not ch.isspace()]
    runs = glyph_runs(acc)
    if not check(len(runs) == len(chars), "%s: %d glyphs drawn for %r (%d: %s)" % (what, len(chars), shown, len(runs), runs)):
        return
    inside = 0
    for i, (x0, x1, y0, y1) in zip(chars, runs):
        b = Box(t.getCharacterExtents(i, pyatspi.DESKTOP_COORDS))
        ok = b.x - 1 <= x0 and x1 <= b.x + b.width + 1 and b.y <= y0 and y1 <= b.y + b.height
        inside += ok
        if not ok:
            print("     %r: ink %s, box %s" % (shown[i], (x0, x1, y0, y1), (b.x, b.y, b.width, b.height)))
        at = t.getOffsetAtPoint((x0 + x1) // 2, (y0 + y1) // 2, pyatspi.DESKTOP_COORDS)
        check(at == i, "%s: the point at %r's ink is offset %d (%d)" % (what, shown[i], i, at))
    check(inside == len(chars), "%s: %d of %d glyphs inside their boxes" % (what, inside, len(chars)))
    r = Box(t.getRangeExtents(0, len(shown), pyatspi.DESKTOP_COORDS))
    left, right = min(g[0] for g in runs), max(g[1] for g in runs)
    check(r.x - 1 <= left and right <= r.x + r.width + 1,
          "%s: the range's box %s holds the ink %d..%d" % (what, (r.x, r.width), left, right))
    width = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    check(r.width < width, "%s: the range is the text's, not the control's (%d < %d)" % (what, r.width, width))


pyatspi.Registry.getDesktop(0)
peer = subprocess.Popen([patches, "--at", "0,0"], stdout=subprocess.PIPE, text=True)
peer_id = peer.stdout.readline().strip()
program = subprocess.Popen([tinctra])
try:
    app = wait_for(lambda: application(), 'the application "tinctra" on the bus')
    dialog = wait_for(lambda: app and app.childCount == 1 and app.getChildAtIndex(0), "its dialog")
    if not dialog:
        finish()
    controls = {int(c.get_accessible_id()): c for c in dialog if c.get_accessible_id()}
    geometry = run("xwininfo", "-id", peer_id)
    px = int([l for l in geometry.splitlines() if "Absolute upper-left X" in l][0].split()[-1])
    py = int([l for l in geometry.splitlines() if "Absolute upper-left Y" in l][0].split()[-1])
    x, y = (int(v) for v in run(wintext, "centre", "1006").split())
    run("xdotool", "mousemove", str(x), str(y), "mousedown", "1",
        "mousemove", str(px + 350), str(py + 50))
    wait_for(lambda: run(wintext, "text", "1000") == " 18 :  52 :  86", "the reading shown")
    run("xdotool", "mouseup", "1", "mousemove", "0", "0")
    wait_for(lambda: text(controls[1000]) == " 18 :  52 :  86", "the reading on the bus")
    check_glyphs(controls[1000], "the colour text")
    check_glyphs(controls[1002], "the position text")
    check_glyphs(controls[1012], 'the caption "R"')
    # Out of the text: no box, no offset.
    t = controls[1000].queryText()
    b = Box(t.getCharacterExtents(99, pyatspi.DESKTOP_COORDS))
    check((b.width, b.height) == (0, 0), "no box past the text")
    e = controls[1000].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(t.getOffsetAtPoint(e.x - 5, e.y - 5, pyatspi.DESKTOP_COORDS) == -1, "no offset outside")
finally:
    program.terminate()
    peer.terminate()
    program.wait()
    peer.wait()
finish()
