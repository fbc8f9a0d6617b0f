"""A GTK 3 dialog of the same shape as Tinctra's, for comparing what Orca says of each:
a button and a read-only entry, a caption and a read-only entry, three labelled bars,
an entry that hands the focus on, an image to drag from, OK. Shift+F10 opens a menu
of the same items, F1 an error message, and a drag from the image ends with the same
reading written into the entries and bars. Prints "ready" and the screen positions of
the image and the button once shown."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

READING, POSITION = " 18 :  52 :  86", "350 x 50"

dialog = Gtk.Dialog(title="Tinctra")
dialog.set_resizable(False)
grid = Gtk.Grid(column_spacing=4, row_spacing=4, margin=8)
dialog.get_content_area().add(grid)

radix = Gtk.Button(label="RGB(10)", can_focus=False)
colour = Gtk.Entry(editable=False, can_focus=False, width_chars=12)
grid.attach(radix, 0, 0, 1, 1)
grid.attach(colour, 1, 0, 1, 1)
caption = Gtk.Label(label="絶対座標")
position = Gtk.Entry(editable=False, width_chars=12)
caption.set_mnemonic_widget(position)
grid.attach(caption, 0, 1, 1, 1)
grid.attach(position, 1, 1, 1, 1)
bars = []
for row, name in enumerate("RGB"):
    label = Gtk.Label(label=name)
    bar = Gtk.ProgressBar()
    label.set_mnemonic_widget(bar)
    grid.attach(label, 0, 2 + row, 1, 1)
    grid.attach(bar, 1, 2 + row, 1, 1)
    bars.append(bar)
swatch = Gtk.Entry()
grid.attach(swatch, 0, 5, 2, 1)
probe = Gtk.EventBox()
probe.add(Gtk.Image.new_from_icon_name("color-select", Gtk.IconSize.DIALOG))
grid.attach(probe, 0, 6, 1, 1)
ok = dialog.add_button("OK", Gtk.ResponseType.OK)
ok.set_can_default(True)
ok.grab_default()


def swatch_focused(*_):
    ok.grab_focus()
    return False


swatch.connect("focus-in-event", lambda *_: GLib.idle_add(swatch_focused))


def release(*_):
    colour.set_text(READING)
    position.set_text(POSITION)
    for bar, v in zip(bars, (18, 52, 86)):
        bar.set_fraction(v / 255)
    return False


probe.connect("button-release-event", release)

menu = Gtk.Menu()
for text in ("移動(_M)", None, "閉じる(_C)", None, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(_A)..."):
    menu.append(Gtk.SeparatorMenuItem() if text is None else Gtk.MenuItem.new_with_mnemonic(text))
menu.show_all()
menu.attach_to_widget(dialog)


def about(*_):
    box = Gtk.Dialog(title="Tinctra", transient_for=dialog, modal=True)
    area = box.get_content_area()
    area.add(Gtk.Label(label="Tinctra    Ver 0.02"))
    area.add(Gtk.Label(label="(C) 2026 Tinctra Project"))
    box.add_button("OK", Gtk.ResponseType.OK)
    box.show_all()
    box.run()
    box.destroy()


menu.get_children()[-1].connect("activate", lambda *_: GLib.idle_add(about))


def key(_, event):
    name = Gtk.accelerator_name(event.keyval, event.state & Gtk.accelerator_get_default_mod_mask())
    if name == "<Shift>F10":
        menu.popup_at_widget(dialog, 1, 1, event)  # NORTH_WEST: the client's top-left corner
        return True
    if name == "F1":
        box = Gtk.MessageDialog(transient_for=dialog, modal=True, message_type=Gtk.MessageType.ERROR,
                                buttons=Gtk.ButtonsType.OK, title="Error",
                                text="ﾍﾙﾌﾟの起動に失敗しました。")
        box.run()
        box.destroy()
        return True
    return False


dialog.connect("key-press-event", key)
def centre(widget):
    tx, ty = widget.translate_coordinates(dialog, 0, 0)
    ox, oy = dialog.get_window().get_origin()[1:]
    a = widget.get_allocation()
    return "%d %d" % (ox + tx + a.width // 2, oy + ty + a.height // 2)


def shown():
    # Where the image and the radix button are on the screen, for the test's pointer.
    print("ready", centre(probe), centre(radix), flush=True)
    return False


dialog.show_all()
ok.grab_focus()
dialog.connect("map-event", lambda *_: GLib.timeout_add(200, shown) and False)
response = dialog.run()
sys.exit(0 if response == Gtk.ResponseType.OK else 1)
