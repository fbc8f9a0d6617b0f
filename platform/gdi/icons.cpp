// Icons and cursors: LoadIcon and LoadCursor from the module's resources (the group
// entry that best fits the system size) or the standard ones, GetIconInfo, DrawIcon and
// DrawIconEx with the icon's transparency, and what the window core needs of them (the
// X cursor, the pixels for _NET_WM_ICON). Every handle is shared: loaded once per
// module and name, never freed, so DestroyIcon and DestroyCursor leave them alone.
// Pictures keep the resource's size; on a high-resolution screen they are drawn, and
// cursors made, enlarged by a whole factor (user/icon_scale), never resampled.
#include <cctype>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/captured_pixels.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/model/icon_image.h"
#include "platform/model/icon_scale.h"
#include "platform/model/resource_loader.h"
#include "platform/x11/x11_image.h"

namespace gdi {
namespace {

struct Icon {
  bool cursor = false;
  int width = 0, height = 0;
  int hot_x = 0, hot_y = 0;
  std::vector<uint32_t> argb;  // empty for a cursor of the X cursor font
  unsigned font_shape = 0;
  unsigned long x_cursor = 0;
  // x11 image ids of the pictures uploaded so far, by enlargement factor (negative: the
  // mask alone, for DI_MASK); -1 where the upload failed.
  std::map<int, int> pictures;
};

// Icon handles: index + 1 in the low 20 bits and the tag 0xE above, apart from every
// GDI object handle and from small integers.
constexpr uintptr_t kTag = uintptr_t{0xE} << 20;
constexpr uintptr_t kIndexMask = (uintptr_t{1} << 20) - 1;

struct Icons {
  std::vector<Icon*> icons;  // never freed: the handles are shared for the process
  std::map<std::tuple<HINSTANCE, bool, std::string>, HICON> loaded;
};

Icons& icons() {
  static Icons* s = new Icons;
  return *s;
}

HICON add(Icon* icon) {
  Icons& s = icons();
  s.icons.push_back(icon);
  return reinterpret_cast<HICON>(kTag | s.icons.size());
}

Icon* find_icon(HICON handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if ((v & ~kIndexMask) != kTag || (v & kIndexMask) == 0) return nullptr;
  size_t index = (v & kIndexMask) - 1;
  Icons& s = icons();
  return index < s.icons.size() ? s.icons[index] : nullptr;
}

std::string name_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The standard application icon: a window with a blue title bar, drawn here because
// there is no system resource to take it from.
Icon* application_icon() {
  Icon* icon = new Icon;
  icon->width = icon->height = 32;
  icon->hot_x = icon->hot_y = 16;
  icon->argb.assign(32 * 32, 0);
  for (int y = 3; y < 29; ++y)
    for (int x = 2; x < 30; ++x) {
      bool border = x == 2 || x == 29 || y == 3 || y == 28;
      uint32_t c = border ? 0xFF000000 : y < 8 ? 0xFF000080 : 0xFFFFFFFF;
      icon->argb[static_cast<size_t>(y * 32 + x)] = c;
    }
  return icon;
}

// The message icons: a red disc with a cross (hand), a blue disc with '?' or 'i', a
// yellow triangle with '!', each mark drawn from a pattern of 3 x 7 cells.
Icon* message_icon(int which) {
  Icon* icon = new Icon;
  icon->width = icon->height = 32;
  icon->hot_x = icon->hot_y = 16;
  icon->argb.assign(32 * 32, 0);
  auto put = [&](int x, int y, uint32_t c) {
    if (x >= 0 && x < 32 && y >= 0 && y < 32) icon->argb[static_cast<size_t>(y * 32 + x)] = c;
  };
  uint32_t fill = which == 32513 ? 0xFFFF0000 : which == 32515 ? 0xFFFFFF00 : 0xFF0000FF;
  uint32_t mark = which == 32515 ? 0xFF000000 : 0xFFFFFFFF;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool inside;
      if (which == 32515)  // a triangle, point up
        inside = y >= 2 && y <= 29 && 2 * (x - 16) <= (y - 1) && 2 * (16 - x) <= (y - 1);
      else
        inside = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 14.5 * 14.5;
      if (inside) put(x, y, fill);
    }
  // pattern of 3 x 7 cells, each 3 x 3 pixels, centred
  const char* pattern = which == 32514   ? "XXX..X..X.X..X.....X."   // ?
                        : which == 32516 ? ".X.....X..X..X..X..X."   // i
                                         : ".X..X..X..X..X.....X.";  // !
  if (which == 32513) {
    for (int i = 8; i < 24; ++i)
      for (int t = -1; t <= 1; ++t) {
        put(i + t, i, mark);
        put(31 - i + t, i, mark);
      }
  } else {
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 3; ++col)
        if (pattern[row * 3 + col] == 'X')
          for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) put(12 + col * 3 + dx, 6 + row * 3 + dy + 2, mark);
  }
  return icon;
}

Icon* standard_cursor(unsigned shape, int hot_x, int hot_y) {
  Icon* icon = new Icon;
  icon->cursor = true;
  icon->width = icon->height = 32;
  icon->hot_x = hot_x;
  icon->hot_y = hot_y;
  icon->font_shape = shape;
  return icon;
}

// Shapes of the X cursor font (X11/cursorfont.h) for the standard cursors.
constexpr unsigned kLeftPtr = 68, kXterm = 152, kWatch = 150, kCrosshair = 34, kCenterPtr = 22,
                   kFleur = 52, kCircle = 24, kHand2 = 60, kQuestionArrow = 92;

Icon* load_standard(bool cursor, uintptr_t id) {
  if (!cursor) {
    if (id == 32512 || id == 32517) return application_icon();
    if (id >= 32513 && id <= 32516) return message_icon(static_cast<int>(id));
    return nullptr;
  }
  switch (id) {
    case 32512:
      return standard_cursor(kLeftPtr, 0, 0);
    case 32513:
      return standard_cursor(kXterm, 16, 16);
    case 32514:
    case 32650:
      return standard_cursor(kWatch, 16, 16);
    case 32515:
      return standard_cursor(kCrosshair, 16, 16);
    case 32516:
      return standard_cursor(kCenterPtr, 16, 0);
    case 32646:
      return standard_cursor(kFleur, 16, 16);
    case 32648:
      return standard_cursor(kCircle, 16, 16);
    case 32649:
      return standard_cursor(kHand2, 8, 0);
    case 32651:
      return standard_cursor(kQuestionArrow, 0, 0);
    default:
      return nullptr;
  }
}

// The icon's picture enlarged `factor` times, or its mask alone (black where the icon
// shows, white where it is transparent), uploaded on first use; -1 when there is none.
int picture(Icon* icon, int factor, bool mask) {
  const int key = mask ? -factor : factor;
  auto it = icon->pictures.find(key);
  if (it != icon->pictures.end()) return it->second;
  std::vector<uint32_t> argb = user::scale_pixels(icon->argb, icon->width, icon->height, factor);
  if (mask)
    for (uint32_t& p : argb) p = (p >> 24) ? 0xFF000000 : 0xFFFFFFFF;
  const int id = argb.empty()
                     ? -1
                     : x11::image::upload(icon->width * factor, icon->height * factor, argb.data());
  icon->pictures[key] = id;
  return id;
}

HICON load(HINSTANCE instance, LPCSTR name, bool cursor) {
  if (!name) return nullptr;
  auto key = std::make_tuple(instance, cursor, name_key(name));
  Icons& s = icons();
  auto it = s.loaded.find(key);
  if (it != s.loaded.end()) return it->second;
  Icon* icon = nullptr;
  if (!instance) {
    if (IS_INTRESOURCE(name)) icon = load_standard(cursor, reinterpret_cast<uintptr_t>(name));
  } else {
    int cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    int cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    user::ResourceBytes bytes =
        user::group_image(instance, name, !cursor, cx > 0 ? cx : 32, cy > 0 ? cy : 32);
    user::IconImage image;
    if (bytes.data && user::decode_icon_image(bytes.data, bytes.size, cursor, &image)) {
      icon = new Icon;
      icon->cursor = cursor;
      icon->width = image.width;
      icon->height = image.height;
      icon->hot_x = cursor ? image.hotspot_x : image.width / 2;
      icon->hot_y = cursor ? image.hotspot_y : image.height / 2;
      icon->argb = std::move(image.pixels);
    }
  }
  // A failed look-up is not remembered: the module might be another one next time.
  if (!icon) return nullptr;
  HICON handle = add(icon);
  s.loaded[key] = handle;
  return handle;
}

}  // namespace

unsigned long native_cursor(HCURSOR cursor) {
  Icon* icon = find_icon(cursor);
  if (!icon) return 0;
  if (!icon->x_cursor) {
    if (icon->font_shape)
      icon->x_cursor = x11::image::font_cursor(icon->font_shape);
    else if (!icon->argb.empty()) {
      // Grown with the screen as icons are; the hotspot stays at the top-left corner of
      // its pixel's block, so the point read is still the one the picture points at.
      int f = user::icon_scale_factor(logical_dpi());
      std::vector<uint32_t> argb = user::scale_pixels(icon->argb, icon->width, icon->height, f);
      if (argb.empty()) argb = icon->argb, f = 1;
      // Under Xwayland the compositor draws the cursor, and where it draws it in software
      // (no cursor plane: a headless or virtual output) its captures show the cursor, the
      // cursor left out or not. The hotspot's pixel is left clear there, so that a read
      // of the point under it is the screen's, never the cursor's own.
      if (icon->cursor && on_xwayland()) {
        size_t hot = static_cast<size_t>(icon->hot_y * f) * static_cast<size_t>(icon->width * f) +
                     static_cast<size_t>(icon->hot_x * f);
        if (hot < argb.size()) argb[hot] &= 0x00FFFFFF;
      }
      icon->x_cursor = x11::image::create_cursor(icon->width * f, icon->height * f, argb.data(),
                                                 icon->hot_x * f, icon->hot_y * f);
    }
  }
  return icon->x_cursor;
}

bool icon_pixels(HICON handle, int* width, int* height, const uint32_t** argb) {
  Icon* icon = find_icon(handle);
  if (!icon || icon->argb.empty()) return false;
  if (width) *width = icon->width;
  if (height) *height = icon->height;
  if (argb) *argb = icon->argb.data();
  return true;
}

}  // namespace gdi

HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return gdi::load(instance, name, false); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return gdi::load(instance, name, true); }

// Shared icons stay alive; a bad handle is refused.
BOOL DestroyIcon(HICON icon) { return gdi::find_icon(icon) ? TRUE : FALSE; }
BOOL DestroyCursor(HCURSOR cursor) { return gdi::find_icon(cursor) ? TRUE : FALSE; }

// The masks and colour bitmaps are not made: this layer has no bitmap objects, so both
// are NULL and the caller has nothing to delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  gdi::Icon* i = gdi::find_icon(icon);
  if (!i || !info) return FALSE;
  info->fIcon = i->cursor ? FALSE : TRUE;
  info->xHotspot = static_cast<DWORD>(i->hot_x);
  info->yHotspot = static_cast<DWORD>(i->hot_y);
  info->hbmMask = nullptr;
  info->hbmColor = nullptr;
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT /*step*/, HBRUSH flicker,
                UINT flags) {
  gdi::Dc* d = gdi::find_dc(dc);
  gdi::Icon* i = gdi::find_icon(icon);
  if (!d || !i || i->argb.empty()) return FALSE;
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : i->width;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : i->height;
  if (cx <= 0 || cy <= 0) return FALSE;
  if (flicker) {
    // Windows paints into an off-screen bitmap first; painting the brush under the icon
    // right here shows the same result.
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, flicker);
  }
  if (!(flags & DI_IMAGE) && !(flags & DI_MASK)) return TRUE;
  // A whole multiple of the icon's size (the default size on a high-resolution screen)
  // is drawn from the picture enlarged pixel for pixel; any other size is stretched by
  // the server, nearest pixel.
  int factor = 1;
  if (cx % i->width == 0 && cy % i->height == 0 && cx / i->width == cy / i->height &&
      cx / i->width <= user::kMaxIconScale)
    factor = cx / i->width;
  const bool mask_only = (flags & DI_NORMAL) == DI_MASK;
  const int id = gdi::picture(i, factor, mask_only);
  if (id < 0) return FALSE;
  x11::image::draw(d->drawable, d->device_clip(), id, x + d->dx, y + d->dy, cx, cy,
                   mask_only || (flags & DI_NORMAL) == DI_IMAGE);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
