// The resource loader. A .res image is a sequence of entries, each a header (data size,
// header size, type, name, language) followed by the data, every entry DWORD-aligned.
// A module parses its image once into a table of entries; handles (HINSTANCE, HRSRC)
// are pointers to our own records, checked against the live modules on every use.
#include "platform/model/resource_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/model/utf8.h"

// The executable's embedded resources (section .rsrc), defined by the assembly file
// that tinctra_embed_resources generates. Weak, so that a binary without resources
// links, and then sees both as null.
extern "C" {
extern const unsigned char tinctra_resources_begin[] __attribute__((weak));
extern const unsigned char tinctra_resources_end[] __attribute__((weak));
}

namespace user {
namespace {

constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

WORD read16(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}
DWORD read32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// A type or name: an ordinal, or a string (kept in UTF-8).
struct ResId {
  bool is_ordinal = false;
  WORD ordinal = 0;
  std::string text;
};

// What a caller asked for: MAKEINTRESOURCE(n), "#n", or a name. False for null/0.
bool parse_request(LPCSTR r, ResId* out) {
  if (IS_INTRESOURCE(r)) {
    out->is_ordinal = true;
    out->ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(r));
    return out->ordinal != 0;
  }
  if (r[0] == '#' && r[1]) {
    unsigned long v = 0;
    const char* p = r + 1;
    for (; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p) v = v * 10 + (*p - '0');
    if (*p == 0 && v > 0 && v <= 0xFFFF) {
      out->is_ordinal = true;
      out->ordinal = static_cast<WORD>(v);
      return true;
    }
  }
  out->is_ordinal = false;
  out->text = r;
  return true;
}

bool matches(const ResId& have, const ResId& want) {
  if (have.is_ordinal != want.is_ordinal) return false;
  if (have.is_ordinal) return have.ordinal == want.ordinal;
  return equal_ignoring_case(have.text, want.text.c_str());
}

struct Entry {
  ResId type;
  ResId name;
  WORD language = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};

struct Module {
  std::vector<BYTE> storage;  // our copy of the image (empty for the executable's)
  const BYTE* begin = nullptr;
  size_t size = 0;
  std::vector<Entry> entries;
};

// Reads a type or name field at `p` within [p, end): 0xFFFF + ordinal, or a
// zero-terminated UTF-16 string. Returns the position after it, or null.
const BYTE* read_id(const BYTE* p, const BYTE* end, ResId* out) {
  if (end - p < 2) return nullptr;
  if (read16(p) == 0xFFFF) {
    if (end - p < 4) return nullptr;
    out->is_ordinal = true;
    out->ordinal = read16(p + 2);
    return p + 4;
  }
  const BYTE* s = p;
  while (end - p >= 2 && read16(p) != 0) p += 2;
  if (end - p < 2) return nullptr;  // no terminator inside the header
  out->is_ordinal = false;
  out->text = utf8_from_utf16(s, static_cast<size_t>(p - s) / 2);
  return p + 2;
}

void parse_image(Module* m) {
  const BYTE* base = m->begin;
  const size_t size = m->size;
  size_t off = 0;
  while (size - off >= 32) {  // the smallest header: sizes, two ordinals, fixed tail
    const BYTE* e = base + off;
    DWORD data_size = read32(e);
    DWORD header_size = read32(e + 4);
    if (header_size < 32 || header_size > size - off || data_size > size - off - header_size)
      return;
    const BYTE* header_end = e + header_size;
    Entry entry;
    const BYTE* p = read_id(e + 8, header_end, &entry.type);
    if (p) p = read_id(p, header_end, &entry.name);
    if (!p) return;
    size_t tail = (static_cast<size_t>(p - base) + 3) & ~static_cast<size_t>(3);
    // DataVersion, MemoryFlags, LanguageId, Version, Characteristics.
    if (tail + 16 > off + header_size) return;
    entry.language = read16(base + tail + 6);
    entry.data = header_end;
    entry.size = data_size;
    // The leading empty entry marks a 32-bit .res; it names no resource.
    bool empty = entry.type.is_ordinal && entry.type.ordinal == 0 && data_size == 0;
    if (!empty) m->entries.push_back(std::move(entry));
    size_t next = (off + header_size + data_size + 3) & ~static_cast<size_t>(3);
    if (next <= off) return;
    off = next;
    if (off > size) return;
  }
}

// The live modules. Never destroyed: static objects may load resources at exit.
std::vector<Module*>& modules() {
  static auto* list = new std::vector<Module*>();
  return *list;
}

Module* exe_module() {
  static Module* exe = [] {
    auto* m = new Module();
    const unsigned char* begin = tinctra_resources_begin;
    const unsigned char* end = tinctra_resources_end;
    if (begin && end && end > begin) {
      m->begin = begin;
      m->size = static_cast<size_t>(end - begin);
      parse_image(m);
    }
    modules().push_back(m);
    return m;
  }();
  return exe;
}

Module* module_of(HINSTANCE h) {
  if (!h) return exe_module();
  exe_module();
  for (Module* m : modules())
    if (reinterpret_cast<HINSTANCE>(m) == h) return m;
  return nullptr;
}

// The module and entry behind an HRSRC, or false for a handle of no live module.
bool entry_of(HRSRC r, Module** module, const Entry** entry) {
  exe_module();
  const auto* e = reinterpret_cast<const Entry*>(r);
  for (Module* m : modules()) {
    if (m->entries.empty()) continue;
    const Entry* first = m->entries.data();
    const Entry* last = first + m->entries.size();
    if (std::less_equal<const Entry*>()(first, e) && std::less<const Entry*>()(e, last)) {
      *module = m;
      *entry = e;
      return true;
    }
  }
  return false;
}

const Entry* find_entry(Module* m, LPCSTR type, LPCSTR name, WORD language) {
  if (!m || !type || !name) return nullptr;
  ResId want_type, want_name;
  if (!parse_request(type, &want_type) || !parse_request(name, &want_name)) return nullptr;
  const Entry* any = nullptr;
  const bool neutral = (language & 0x3FF) == LANG_NEUTRAL;
  for (const Entry& e : m->entries) {
    if (!matches(e.type, want_type) || !matches(e.name, want_name)) continue;
    if (neutral) {
      if (e.language == kJapanese) return &e;
      if (!any) any = &e;
    } else if (e.language == language) {
      return &e;
    }
  }
  return any;
}

// One image of an icon or cursor directory, as the best-fit choice sees it.
struct DirEntry {
  int width, height, bpp, id;
};

bool read_dir_entry(const BYTE* p, bool icon, DirEntry* out) {
  if (icon) {
    // BYTE width, height, colour count, reserved; WORD planes, bit count; DWORD bytes;
    // WORD ordinal. A width or height of 0 means 256.
    out->width = p[0] ? p[0] : 256;
    out->height = p[1] ? p[1] : 256;
    int bpp = read16(p + 6);
    if (bpp == 0) {
      int colours = p[2];
      bpp = colours == 0 ? 8 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    }
    out->bpp = bpp;
  } else {
    // WORD width, height (doubled, as in the image's header), planes, bit count; DWORD
    // bytes; WORD ordinal.
    out->width = read16(p);
    out->height = read16(p + 2) / 2;
    out->bpp = read16(p + 6);
  }
  out->id = read16(p + 12);
  return out->width > 0 && out->height > 0 && out->id != 0;
}

}  // namespace

HINSTANCE module_from_res(const void* data, size_t size) {
  if (!data) return nullptr;
  exe_module();
  auto* m = new Module();
  const auto* bytes = static_cast<const BYTE*>(data);
  m->storage.assign(bytes, bytes + size);
  m->begin = m->storage.data();
  m->size = size;
  parse_image(m);
  modules().push_back(m);
  return reinterpret_cast<HINSTANCE>(m);
}

void free_module(HINSTANCE module) {
  Module* m = module ? module_of(module) : nullptr;
  if (!m || m == exe_module()) return;
  auto& list = modules();
  list.erase(std::remove(list.begin(), list.end(), m), list.end());
  delete m;
}

HINSTANCE executable_module() { return reinterpret_cast<HINSTANCE>(exe_module()); }

ResourceBytes find_resource_bytes(HINSTANCE module, LPCSTR type, LPCSTR name, WORD language) {
  const Entry* e = find_entry(module_of(module), type, name, language);
  if (!e) return {};
  return {e->data, e->size};
}

size_t resource_bytes_after(const void* p) {
  exe_module();
  const auto* b = static_cast<const BYTE*>(p);
  for (Module* m : modules())
    for (const Entry& e : m->entries) {
      if (std::less_equal<const BYTE*>()(e.data, b) && std::less<const BYTE*>()(b, e.data + e.size))
        return static_cast<size_t>(e.data + e.size - b);
    }
  return 0;
}

int lookup_icon_id(const BYTE* dir, size_t size, bool icon, int cx, int cy) {
  if (!dir || size < 6) return 0;
  if (read16(dir) != 0 || read16(dir + 2) != (icon ? 1 : 2)) return 0;
  size_t count = read16(dir + 4);
  if (count == 0 || size < 6 + 14 * count) return 0;
  if (cx <= 0) cx = 32;
  if (cy <= 0) cy = 32;
  bool found = false;
  DirEntry best{};
  long best_distance = 0;
  for (size_t i = 0; i < count; ++i) {
    DirEntry d;
    if (!read_dir_entry(dir + 6 + 14 * i, icon, &d)) continue;
    long distance = std::labs(d.width - cx) + std::labs(d.height - cy);
    bool larger = d.width >= cx && d.height >= cy;
    bool best_larger = best.width >= cx && best.height >= cy;
    bool better =
        !found || distance < best_distance ||
        (distance == best_distance && (larger != best_larger ? larger : d.bpp > best.bpp));
    if (better) {
      best = d;
      best_distance = distance;
      found = true;
    }
  }
  return found ? best.id : 0;
}

ResourceBytes group_image(HINSTANCE module, LPCSTR name, bool icon, int cx, int cy) {
  Module* m = module_of(module);
  const Entry* group = find_entry(m, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, name, LANG_NEUTRAL);
  if (!group) return {};
  int id = lookup_icon_id(group->data, group->size, icon, cx, cy);
  if (id == 0) return {};
  // The image in the group's own language when there is one.
  LPCSTR type = icon ? RT_ICON : RT_CURSOR;
  const Entry* image = find_entry(m, type, MAKEINTRESOURCE(id), group->language);
  if (!image) image = find_entry(m, type, MAKEINTRESOURCE(id), LANG_NEUTRAL);
  if (!image) return {};
  return {image->data, image->size};
}

std::string utf8_from_utf16(const void* units, size_t count) {
  std::string out;
  if (!units) return out;
  const auto* p = static_cast<const BYTE*>(units);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = read16(p + 2 * i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      uint32_t low = read16(p + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        append_utf8(out, c);
        continue;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    append_utf8(out, c);
  }
  return out;
}

}  // namespace user

// ---------------------------------------------------------------- the API

HINSTANCE GetModuleHandle(LPCSTR moduleName) {
  if (!moduleName) return user::executable_module();
  // Only the executable is a module here: it answers to its file name, with or
  // without the ".exe" a Windows program would give.
  char path[4096];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return nullptr;
  std::string base(path, n);
  base = base.substr(base.rfind('/') + 1);
  std::string want = moduleName;
  auto strip_exe = [](std::string* s) {
    if (s->size() > 4 && user::equal_ignoring_case(s->substr(s->size() - 4), ".exe"))
      s->resize(s->size() - 4);
  };
  strip_exe(&base);
  strip_exe(&want);
  return user::equal_ignoring_case(base, want.c_str()) ? user::executable_module() : nullptr;
}

DWORD GetModuleFileName(HINSTANCE module, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (module && module != user::executable_module()) {
    buffer[0] = 0;
    return 0;  // a module made from bytes has no file
  }
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) {
    buffer[0] = 0;
    return 0;
  }
  // As on Windows: a path that does not fit is truncated, terminated, and the result
  // is the buffer's size.
  if (static_cast<DWORD>(n) >= size) {
    std::memcpy(buffer, path, size - 1);
    buffer[size - 1] = 0;
    return size;
  }
  std::memcpy(buffer, path, static_cast<size_t>(n));
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

HRSRC FindResourceEx(HINSTANCE module, LPCSTR type, LPCSTR name, WORD language) {
  const user::Entry* e = user::find_entry(user::module_of(module), type, name, language);
  return reinterpret_cast<HRSRC>(const_cast<user::Entry*>(e));
}

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  return FindResourceEx(module, type, name, LANG_NEUTRAL);
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  // The handle alone names the resource, as on Windows; the module is not needed.
  user::Module* m;
  const user::Entry* e;
  if (!resource || !user::entry_of(resource, &m, &e)) return nullptr;
  return const_cast<BYTE*>(e->data);
}

LPVOID LockResource(HGLOBAL resData) { return resData; }

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  user::Module* m;
  const user::Entry* e;
  if (!resource || !user::entry_of(resource, &m, &e)) return 0;
  return e->size;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  buffer[0] = 0;
  if (id > 0xFFFF) return 0;
  // Strings live in blocks of 16: block n + 1 holds ids 16n to 16n + 15, each a WORD
  // length and that many UTF-16 units.
  user::ResourceBytes block =
      user::find_resource_bytes(instance, RT_STRING, MAKEINTRESOURCE((id >> 4) + 1));
  if (!block.data) return 0;
  size_t off = 0;
  for (UINT i = 0;; ++i) {
    if (block.size - off < 2) return 0;
    size_t len = user::read16(block.data + off);
    off += 2;
    if (len > (block.size - off) / 2) return 0;
    if (i == (id & 15)) {
      std::string text = user::utf8_from_utf16(block.data + off, len);
      size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
      // Cut only at a character boundary.
      while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      return static_cast<int>(n);
    }
    off += 2 * len;
  }
}

int LookupIconIdFromDirectoryEx(const BYTE* dir, BOOL icon, int cxDesired, int cyDesired, UINT) {
  if (!dir) return 0;
  // The call carries no size: bound it by the resource it points into, else trust the
  // directory's own count, as the original does.
  size_t size = user::resource_bytes_after(dir);
  if (size == 0) size = 6 + 14 * static_cast<size_t>(user::read16(dir + 4));
  return user::lookup_icon_id(dir, size, icon != FALSE, cxDesired, cyDesired);
}
