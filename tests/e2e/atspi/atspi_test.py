"""What a screen reader sees of Tinctra through AT-SPI2, on a private X server, a
private session bus and the accessibility bus it launches: the application and its
dialog, the thirteen controls with their roles, names and extents, a probe's reading,
the bars, the radix button pressed through Action (its conversion announced as the old
text deleted and the new inserted, each with its length), focus following Tab and the
About box.   atspi_test.py path/to/tinctra path/to/wintext path/to/patches"""
import subprocess
import sys

import pyatspi

from atspi_support import (Events, application, check, dialogs, extents, finish, run, spin,
                           text, wait_for)

tinctra, wintext, patches = sys.argv[1:4]

# The accessibility bus is started by asking for it, as any assistive tool does.
pyatspi.Registry.getDesktop(0)
peer = subprocess.Popen([patches, "--at", "0,0"], stdout=subprocess.PIPE, text=True)
peer_id = peer.stdout.readline().strip()
program = subprocess.Popen([tinctra])

try:
    app = wait_for(lambda: application(), 'the application "tinctra" on the bus')
    dialog = wait_for(lambda: app and app.childCount == 1 and app.getChildAtIndex(0), "its dialog")
    if not app or not dialog:
        finish()
    check(app.getRole() == pyatspi.ROLE_APPLICATION, "the application's role")
    check(dialog.name == "Tinctra" and dialog.getRole() == pyatspi.ROLE_DIALOG,
          'the dialog "Tinctra" (%r, %s)' % (dialog.name, dialog.getRoleName()))
    wait_for(lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE), "the dialog active")

    # ------------------------------------------------------------ the tree
    expected = {  # control ID: role, name
        1: (pyatspi.ROLE_PUSH_BUTTON, "OK"),
        1000: (pyatspi.ROLE_TEXT, "RGB(10)"),
        1002: (pyatspi.ROLE_TEXT, "絶対座標"),
        -1: (pyatspi.ROLE_LABEL, "絶対座標"),
        1004: (pyatspi.ROLE_TEXT, ""),
        1006: (pyatspi.ROLE_ICON, "ドラッグして色を取得"),
        1007: (pyatspi.ROLE_PUSH_BUTTON, "RGB(10)"),
        1009: (pyatspi.ROLE_PROGRESS_BAR, "R"),
        1012: (pyatspi.ROLE_LABEL, "R"),
        1013: (pyatspi.ROLE_LABEL, "G"),
        1014: (pyatspi.ROLE_LABEL, "B"),
        1010: (pyatspi.ROLE_PROGRESS_BAR, "G"),
        1011: (pyatspi.ROLE_PROGRESS_BAR, "B"),
    }
    controls = {}
    check(dialog.childCount == 13, "thirteen controls (%d)" % dialog.childCount)
    for i in range(dialog.childCount):
        c = dialog.getChildAtIndex(i)
        cid = int(c.get_accessible_id())
        controls[cid] = c
        role, name = expected.get(cid, (None, None))
        check(c.getRole() == role and c.name == name,
              "control %d: %s %r (want %s %r)" % (cid, c.getRoleName(), c.name, role, name))
        check(c.getIndexInParent() == i and c.parent == dialog, "control %d's place" % cid)
        if cid != -1:
            want = tuple(int(v) for v in run(wintext, "rect", str(cid)).split())
            check(extents(c) == want, "control %d on the screen at %s (X: %s)" % (cid, extents(c), want))
    colour, position, swatch = controls[1000], controls[1002], controls[1004]
    ok, radix, icon = controls[1], controls[1007], controls[1006]
    bars = [controls[1009], controls[1010], controls[1011]]
    states = colour.getState()
    check(states.contains(pyatspi.STATE_READ_ONLY) and not states.contains(pyatspi.STATE_EDITABLE),
          "the colour edit is read-only, not editable")
    check(swatch.getState().contains(pyatspi.STATE_EDITABLE), "the swatch edit is editable")
    check(ok.getState().contains(pyatspi.STATE_IS_DEFAULT), "OK is the default button")
    check(bars[0].queryValue().maximumValue == 255 and bars[0].queryValue().minimumValue == 0,
          "the bars go from 0 to 255")
    labelled = [r for r in position.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(labelled and labelled[0].getTarget(0).name == "絶対座標", "the position edit is labelled")

    # ------------------------------------------------------------ a probe
    # Pressed on the icon where the tool says it is, dragged over another program's
    # patches of known colours and released over the last: while the button is down
    # the readings are held back, then announced once.
    events = Events("object:text-changed", "object:property-change:accessible-value",
                    "object:state-changed:showing", "object:text-caret-moved")
    x, y, w, h = extents(icon)
    geometry = run("xwininfo", "-id", peer_id)
    px = int([l for l in geometry.splitlines() if "Absolute upper-left X" in l][0].split()[-1])
    py = int([l for l in geometry.splitlines() if "Absolute upper-left Y" in l][0].split()[-1])
    run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "mousedown", "1")
    for patch, reading in ((0, "255 :   0 :  16"), (2, "255 : 255 : 255"), (3, " 18 :  52 :  86")):
        run("xdotool", "mousemove", str(px + 100 * patch + 50), str(py + 50))
        wait_for(lambda: run(wintext, "text", "1000") == reading, "the reading %r shown" % reading)
    # A call answered after the last reading: any event sent before it has come too.
    text(colour)
    spin()
    held = [e for e in events.seen if e[2] in ("text", "progress bar", "notification")]
    check(not held, "no text, value or notification events during the probe (%d)" % len(held))
    run("xdotool", "mouseup", "1")
    shown = run(wintext, "text", "1000")
    wait_for(lambda: any(e[0] == "object:text-changed:insert" and e[1] == "RGB(10)" for e in events.seen),
             "the reading announced when the probe ends")
    inserts = [e for e in events.seen if e[0] == "object:text-changed:insert" and e[1] == "RGB(10)"]
    check(len(inserts) == 1 and inserts[0][4] == shown, "one announcement of %r: %s" % (shown, inserts))
    check(text(colour) == shown == " 18 :  52 :  86", "the colour edit reads %r as shown" % text(colour))
    check([b.queryValue().currentValue for b in bars] == [18, 52, 86], "the bars follow the reading")
    values = wait_for(lambda: len([e for e in events.seen if e[2] == "progress bar"]) >= 3 and
                      sorted(e[1] for e in events.seen if e[2] == "progress bar"), "the bars' value events")
    check(values == ["B", "G", "R"], "one value event for each bar at the release: %s" % values)
    # The reading told as a notification, once.
    shown_events = wait_for(lambda: [e for e in events.seen if e[2] == "notification" and e[3] == 1],
                            "the notification of the reading")
    notices = [c for c in dialog if c.getRole() == pyatspi.ROLE_NOTIFICATION]
    check(len(shown_events or []) == 1 and len(notices) == 1 and
          notices[0].name.startswith("RGB(10)  18 :  52 :  86, 絶対座標 ") and
          notices[0].name.endswith(run(wintext, "text", "1002")),
          "one notification of the reading: %s" % [n.name for n in notices])
    check(text(position) == run(wintext, "text", "1002"), "the position text as shown")
    events.close()

    # ------------------------------------------------------------ the radix button
    # The conversion is announced as the new text inserted at 0 and the old one deleted
    # after it, each with its own length in characters (a reader that remembers a
    # selection of the whole old text would take its deletion first for the user's).
    events = Events("object:text-changed")
    action = radix.queryAction()
    check(action.nActions == 1 and action.getName(0) == "press", "the radix button's action")
    action.doAction(0)
    wait_for(lambda: text(colour) == "123456", "the reading converted to hex")
    wait_for(lambda: any(e[0] == "object:text-changed:insert" and e[4] == "123456" for e in events.seen),
             "the converted reading announced")
    changes = [(e[0].split(":")[-1], e[3], e[5], e[4]) for e in events.seen
               if e[2] == "text" and e[0].startswith("object:text-changed:")
               and e[1] in ("RGB(10)", "RGB(16)")]
    check(changes == [("insert", 0, 6, "123456"), ("delete", 6, 15, " 18 :  52 :  86")],
          "the conversion announced as insert and delete with their lengths: %s" % changes)
    check(run(wintext, "text", "1000") == "123456", "the dialog shows the converted reading")
    wait_for(lambda: radix.name == "RGB(16)", 'the button named "RGB(16)"')
    check(colour.name == "RGB(16)", "the colour edit named after the base")
    spin(0.2)
    check(not [e for e in events.seen if e[2] == "push button"],
          "no text events on the push button (it has no Text interface)")
    events.close()

    # ------------------------------------------------------------ WINDOW coordinates
    cx, cy = (int(v) for v in run(wintext, "rect").split()[:2])
    for cid in (1, 1000):
        e = controls[cid].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        x, y, w, h = (int(v) for v in run(wintext, "rect", str(cid)).split())
        check((e.x, e.y) == (x - cx, y - cy),
              "control %d in WINDOW coordinates from the client area: %s" % (cid, (e.x, e.y)))

    # ------------------------------------------------------------ focus follows Tab
    wait_for(lambda: ok.getState().contains(pyatspi.STATE_FOCUSED), "the focus on OK")
    focus = Events("object:state-changed:focused")
    run("xdotool", "key", "Tab")
    wait_for(lambda: any(e[3] == 1 and e[2] == "text" and e[1] == "絶対座標" for e in focus.seen),
             "a focus event for the position edit")
    check(position.getState().contains(pyatspi.STATE_FOCUSED), "the position edit focused")
    # Focus selects the whole text; the caret and selection are followed.
    carets = Events("object:text-caret-moved", "object:text-selection-changed")
    pt = position.queryText()
    n = pt.characterCount
    wait_for(lambda: pt.getNSelections() == 1 and tuple(pt.getSelection(0)) == (0, n),
             "the position text selected")
    run("xdotool", "key", "Left")
    wait_for(lambda: any(e[0] == "object:text-caret-moved" and e[3] == 0 for e in carets.seen),
             "caret-moved to 0")
    run("xdotool", "key", "shift+Right")
    wait_for(lambda: any(e[0] == "object:text-caret-moved" and e[3] == 1 for e in carets.seen) and
             pt.getNSelections() == 1, "caret-moved to 1, one character selected")
    check(any(e[0] == "object:text-selection-changed" for e in carets.seen), "selection-changed events")
    carets.close()
    focus.clear()
    run("xdotool", "key", "Tab")
    wait_for(lambda: any(e[3] == 1 and e[1] == "OK" for e in focus.seen), "a focus event for OK")
    # Without the focus the edit draws no selection, and reports none.
    check(pt.getNSelections() == 0, "the unfocused edit reports no selection")

    # ------------------------------------------------------------ menus
    focus.clear()
    run("xdotool", "key", "shift+F10")
    menu = wait_for(lambda: [c for c in dialogs(app) if c.getRole() == pyatspi.ROLE_MENU], "the system menu")
    if menu:
        items = [(c.getRole(), c.name) for c in menu[0]]
        check(items == [(pyatspi.ROLE_MENU_ITEM, "移動(M)"), (pyatspi.ROLE_SEPARATOR, ""),
                        (pyatspi.ROLE_MENU_ITEM, "閉じる(C)"), (pyatspi.ROLE_SEPARATOR, ""),
                        (pyatspi.ROLE_MENU_ITEM, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(A)...")],
              "the system menu's items: %s" % items)
        wait_for(lambda: any(e[2] == "menu" and e[3] == 1 for e in focus.seen), "the menu focused")
        run("xdotool", "key", "Down")
        wait_for(lambda: any(e[1] == "移動(M)" and e[3] == 1 for e in focus.seen), "the first item focused")
        check(menu[0][0].getState().contains(pyatspi.STATE_SELECTED), "and selected")
        run("xdotool", "key", "Down")
        wait_for(lambda: any(e[1] == "閉じる(C)" and e[3] == 1 for e in focus.seen), "the next item focused")
        run("xdotool", "key", "Escape")
        wait_for(lambda: not [c for c in dialogs(app) if c.getRole() == pyatspi.ROLE_MENU], "the menu closed")
    # The edit's menu: greyed items are not enabled.
    x, y = (int(v) for v in run(wintext, "centre", "1002").split())
    run("xdotool", "mousemove", str(x), str(y), "click", "3")
    menu = wait_for(lambda: [c for c in dialogs(app) if c.getRole() == pyatspi.ROLE_MENU], "the edit's menu")
    if menu:
        enabled = {c.name: c.getState().contains(pyatspi.STATE_ENABLED) for c in menu[0] if c.name}
        check(enabled.get("元に戻す(U)") is False and enabled.get("貼り付け(P)") is False and
              enabled.get("すべて選択(A)") is True, "greyed items are not enabled: %s" % enabled)
        run("xdotool", "key", "Escape")
        wait_for(lambda: not [c for c in dialogs(app) if c.getRole() == pyatspi.ROLE_MENU], "the menu closed")
    run("xdotool", "mousemove", "0", "0")
    focus.close()

    # ------------------------------------------------------------ the About box
    windows = Events("window:activate")
    run("xdotool", "key", "shift+F10")
    wait_for(lambda: any(c.getRole() == pyatspi.ROLE_MENU for c in dialogs(app)),
             "the system menu in the tree")
    run("xdotool", "key", "a")

    def about_box():
        boxes = [c for c in dialogs(app) if c.getRole() == pyatspi.ROLE_DIALOG and c != dialog]
        return boxes[0] if boxes and app.childCount == 2 else None

    about = wait_for(about_box, "the About box in the tree")
    if about:
        check(about.getRole() == pyatspi.ROLE_DIALOG and about.name == "Tinctra", "the About box is a dialog")
        owner = [r for r in about.getRelationSet() if r.getRelationType() == pyatspi.RELATION_SUBWINDOW_OF]
        check(owner and owner[0].getTarget(0) == dialog, "owned by the probe dialog")
        check(about.getState().contains(pyatspi.STATE_MODAL), "modal")
        names = [about.getChildAtIndex(i).name for i in range(about.childCount)]
        check("Tinctra    Ver 0.02" in names and "OK" in names, "its texts: %s" % names)
        wait_for(lambda: any(e[2] == "dialog" and e[1] == "Tinctra" for e in windows.seen),
                 "the About box's activation")
        run("xdotool", "key", "Escape")
        wait_for(lambda: app.childCount == 1, "the About box gone from the tree")
    windows.close()

    # OK pressed through its action ends Tinctra as a click would.
    ok.queryAction().doAction(0)
    check(program.wait(timeout=30) == 0, "OK's action ends Tinctra")
finally:
    if program.poll() is None:
        program.terminate()
    peer.terminate()
    program.wait()
    peer.wait()
finish()
