"""What a blind user hears of Tinctra with Orca: Orca runs on this private X server and
session bus, keys and the mouse come through XTest (xdotool), and every utterance is
read from Orca's debug log. A table of steps, each with the words Orca must say (in
order) and words it must not say while the step lasts; at the end the table is printed
as Orca spoke it.   orca_test.py path/to/tinctra path/to/wintext path/to/patches [gtk_dialog.py]

Given the GTK 3 dialog of the same shape, the same steps run on it too, and where the
two dialogs do the same thing Orca must say the same of both."""
import os
import re
import shutil
import subprocess
import sys
import time

from atspi_support import check, failures, finish, run

tinctra, wintext, patches = sys.argv[1:4]
gtk_dialog = sys.argv[4] if len(sys.argv) > 4 else None
TIMEOUT = float(os.environ.get("ORCA_TEST_TIMEOUT", "30"))
LOG = os.path.join(os.environ["HOME"], "orca.log")


class Speech:
    """The utterances in Orca's debug log, in order."""

    line = re.compile(r" - SPEECH OUTPUT: '(.*)'( voice=\S+)? ?(\{.*\})?$")

    def __init__(self, path):
        self.path, self.said, self._offset, self._rest = path, [], 0, b""

    def read(self):
        """Reads what Orca has written since (whole lines only; bytes, so that a
        character written in two goes is decoded once whole)."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                chunk = f.read()
        except FileNotFoundError:
            return self.said
        self._offset += len(chunk)
        lines = (self._rest + chunk).split(b"\n")
        self._rest = lines.pop()
        for l in lines:
            m = self.line.search(l.decode("utf-8", errors="replace"))
            if m:
                self.said.append(m.group(1))
        return self.said


speech = Speech(LOG)


def wait_until(predicate, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return None


def spoken(utterance):
    """An utterance as heard: the full stop Orca adds before a pause is no word."""
    return utterance[:-1] if utterance.endswith(".") else utterance


def matches(pattern, utterance):
    """A string is the utterance itself (as heard); a compiled pattern matches all of it."""
    if isinstance(pattern, str):
        return spoken(pattern) == spoken(utterance)
    return pattern.fullmatch(utterance) is not None


def said_in_order(since, patterns):
    """Whether the utterances from index `since` hold the patterns in order (each
    matching one utterance); the index after the last one matched, or None."""
    i = since
    said = speech.read()
    for p in patterns:
        while i < len(said) and not matches(p, said[i]):
            i += 1
        if i == len(said):
            return None
        i += 1
    return i


def key(*keys):
    run("xdotool", "key", "--delay", "80", *keys)


def click_at(cid):
    x, y = (int(v) for v in run(wintext, "centre", str(cid)).split())
    run("xdotool", "mousemove", str(x), str(y), "click", "1")


def run_steps(steps):
    """Runs the table: each step's action, then waits for what Orca must say. Returns
    the rows (step, what Orca said during it)."""
    rows = []
    for title, action, must, must_not in steps:
        begin = len(speech.read())
        action()
        end = wait_until(lambda: said_in_order(begin, must), TIMEOUT) if must else None
        if not must:
            # Nothing is required: what Orca says comes at once or not at all. A
            # step that must say something follows and marks the end of this one.
            time.sleep(1.5)
        said = speech.read()[begin:]
        rows.append((title, list(said)))
        check(not must or end is not None, "%s: Orca says %s (said %s)" % (title, must, said))
        for p in must_not:
            bad = [s for s in said if matches(p, s)]
            check(not bad, "%s: Orca does not say %s (said %s)" % (title, p, bad))
        if getattr(action, "after", None):
            action.after(begin, said)
    return rows


def print_table(name, rows):
    print("\nWhat Orca said of %s, step by step:" % name)
    for title, said in rows:
        print("  %-40s %s" % (title, " | ".join(said) if said else "(nothing)"))


peer = subprocess.Popen([patches, "--at", "0,0"], stdout=subprocess.PIPE, text=True)
peer_id = peer.stdout.readline().strip()
orca_env = dict(os.environ, TINCTRA_ORCA_LOG=LOG,
                PYTHONPATH=os.path.join(os.path.dirname(os.path.abspath(__file__)), "unbuffered"))
orca = subprocess.Popen(["orca", "--debug-file=" + LOG], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, env=orca_env)
program = None
rows, gtk_rows = [], []  # (step, what Orca said)
try:
    if not check(wait_until(lambda: said_in_order(0, ["Screen reader on."]), 60), "Orca started"):
        with open(LOG, encoding="utf-8", errors="replace") as f:
            print("".join(l for l in f.readlines() if " - " in l[:20])[-3000:])
        finish()

    def dragged(path, last):
        """A probe over the patches in `path`, released over the last, whose reading
        is `last`."""

        def drag():
            geometry = run("xwininfo", "-id", peer_id)
            px = int([l for l in geometry.splitlines() if "Absolute upper-left X" in l][0].split()[-1])
            py = int([l for l in geometry.splitlines() if "Absolute upper-left Y" in l][0].split()[-1])
            x, y = (int(v) for v in run(wintext, "centre", "1006").split())
            run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")
            for patch in path:
                run("xdotool", "mousemove", str(px + 100 * patch + 50), str(py + 50))
                time.sleep(0.3)
            wait_until(lambda: run(wintext, "text", "1000") == last)
            time.sleep(0.5)  # ten more ticks: none of them may be spoken
            drag.during = len(speech.read())
            run("xdotool", "mouseup", "1")
            drag.position = run(wintext, "text", "1002")

        def after(begin, said):
            check(drag.during == begin, "nothing said during the drag (%s)"
                  % speech.read()[begin:drag.during])
            heard = [s for s in said if s.startswith("notification")]
            check(len(heard) == 1 and last in heard[0] and drag.position in heard[0],
                  "the final reading said once: %s" % heard)

        drag.after = after
        return drag

    probe = dragged((0, 3), " 18 :  52 :  86")
    probe_focused = dragged((3, 2), "255 : 255 : 255")


    def start():
        global program
        program = subprocess.Popen([tinctra])

    def click_radix():
        click_at(1007)

    def click_colour():
        click_at(1000)

    def where_am_i():
        key("KP_Enter")

    where_am_i.after = lambda begin, said: check(program.poll() is None,
                                                 "Tinctra still running after where am I")

    arrow_steps = set()

    def arrow(name):
        def press():
            key(name)
        arrow_steps.add(press)
        return press

    reading = re.compile(r"notification RGB\(10\)  18 :  52 :  86, 絶対座標 \d+ x \d+\.")
    anything = re.compile(r".+")
    # The steps in which the two dialogs do the same thing: there Orca must say the
    # same of the GTK dialog.
    same = {"start", "Tab", "Tab (the swatch hands the focus on)", "Shift+Tab",
            "the radix button (a click)", "Shift+F10", "Down", "Down (past the separator)", "Escape",
            "Shift+F10, A: the About box", "Enter"}
    steps = [
        # (what the user does, action, what Orca must say in order, what it must not say)
        ("start", start, ["Tinctra dialog", "OK push button."], []),
        ("Tab", lambda: key("Tab"), ["絶対座標 read only text."], []),
        ("Tab (the swatch hands the focus on)", lambda: key("Tab"), ["OK push button."], []),
        # The swatch hands the focus straight back: the focus never leaves OK.
        ("Shift+Tab", lambda: key("shift+Tab"), [], [re.compile(".*text.*")]),
        ("a probe, then the release", probe, [reading], [re.compile(".*Selection deleted.*")]),
        ("Tab to the position text, now with a reading", lambda: key("Tab"),
         ["絶対座標 read only text."], []),
        # The position text focused, its whole text selected: the probe replaces it.
        ("a probe, the position text focused", probe_focused,
         [re.compile(r"notification RGB\(10\) 255 : 255 : 255, 絶対座標 \d+ x \d+\.")],
         [re.compile(".*Selection.*")]),
        ("Tab, back to OK", lambda: key("Tab"), ["OK push button."], []),
        # The colour text is no tab stop: a click gives it the focus.
        # Orca's own handling of the click may take the edit for the focus before the
        # focus event comes: then only the text is said.
        ("a click on the colour text", click_colour, ["255 : 255 : 255."], []),
        # Orca's own command: Orca takes the key, the dialog never sees it (it would be
        # Enter, and end Tinctra).
        ("KP_Enter: where am I", where_am_i, ["RGB(10) read only text.", "255 : 255 : 255."], []),
        # One key a step: Orca drops a caret move that a newer one overtakes in its queue.
        ("Home: arrowing through the reading", arrow("Home"), ["2"], []),
        ("Right", arrow("Right"), ["5"], []),
        ("Right", arrow("Right"), ["5"], []),
        ("Right (a space)", arrow("Right"), [" "], []),
        ("Tab, Tab: back to OK", lambda: key("Tab", "Tab"), ["OK push button."], []),
        ("the radix button (a click)", click_radix, [], [anything]),
        ("Shift+F10", lambda: key("shift+F10"), ["menu."], []),
        ("Down", lambda: key("Down"), ["移動(M)"], [re.compile(".*&.*")]),
        ("Down", lambda: key("Down"), ["閉じる(C)"], [re.compile(".*Alt.*")]),
        ("Down (past the separator)", lambda: key("Down"), ["Tinctra のﾊﾞｰｼﾞｮﾝ情報(A)..."],
         [re.compile(".*separator.*")]),
        ("Escape", lambda: key("Escape"), ["OK push button."], []),
        ("Shift+F10, A: the About box", lambda: key("shift+F10", "a"),
         ["Tinctra dialog Tinctra    Ver 0.02 (C) 2026 Tinctra Project", "OK push button."], []),
        ("Escape", lambda: key("Escape"), ["OK push button."], []),
        ("F1", lambda: key("F1"), ["alert tinctra.", "ﾍﾙﾌﾟの起動に失敗しました。", "OK push button."],
         []),
        ("Enter", lambda: key("Return"), ["OK push button."], []),
    ]
    rows = run_steps(steps)

    def gtk_table():
        gtk = {}

        def start_gtk():
            global program
            program = subprocess.Popen(["/usr/bin/python3", gtk_dialog], stdout=subprocess.PIPE, text=True)
            words = program.stdout.readline().split()
            gtk["probe"], gtk["radix"] = words[1:3], words[3:5]

        def probe_gtk():
            geometry = run("xwininfo", "-id", peer_id)
            px = int([l for l in geometry.splitlines() if "Absolute upper-left X" in l][0].split()[-1])
            py = int([l for l in geometry.splitlines() if "Absolute upper-left Y" in l][0].split()[-1])
            run("xdotool", "mousemove", *gtk["probe"], "mousedown", "1")
            for patch in (0, 3):
                run("xdotool", "mousemove", str(px + 100 * patch + 50), str(py + 50))
                time.sleep(0.3)
            run("xdotool", "mouseup", "1")

        def click_gtk():
            run("xdotool", "mousemove", *gtk["radix"], "click", "1")

        actions = {start: start_gtk, probe: probe_gtk, probe_focused: probe_gtk, click_radix: click_gtk}
        # The GTK dialog's colour text takes no focus, as Tinctra's takes none by Tab:
        # what follows a click on it there has no counterpart.
        tinctra_only = {click_colour, where_am_i} | arrow_steps
        gtk_steps = [(title, actions.get(action, action), must if title in same else [], [])
                     for title, action, must, _ in steps if action not in tinctra_only]
        result = run_steps(gtk_steps)
        key("Return")
        check(program.wait(timeout=30) == 0, "Enter ends the GTK dialog")
        return result
    check(program.poll() is None, "Tinctra still running")
    key("Return")
    check(program.wait(timeout=30) == 0, "Enter ends Tinctra")
    program = None
    if gtk_dialog:
        gtk_rows = gtk_table()
        theirs_by_step = iter(gtk_rows)
        for (title, ours), (_, theirs) in zip([r for r in rows if r[0] in [g[0] for g in gtk_rows]],
                                              theirs_by_step):
            if title in same:
                check([spoken(u) for u in ours] == [spoken(u) for u in theirs],
                      "%s: Orca says the same of both dialogs" % title)
finally:
    for p in (program, orca, peer):
        if p and p.poll() is None:
            p.terminate()
    for p in (program, orca, peer):
        if p:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    if True:
        # Orca's whole log, beside the test's output, to see why it said what it said.
        try:
            shutil.copy(LOG, "orca-debug.log")
            print("Orca's log: %s" % os.path.abspath("orca-debug.log"))
        except OSError:
            pass
    print_table("Tinctra", rows)
    if gtk_rows:
        print_table("the GTK 3 dialog", gtk_rows)
finish()
