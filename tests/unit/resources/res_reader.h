// A small reader of compiled .res images and of the dialog templates and version blocks
// in them, written apart from the program's loader so that the tests check the
// resources with code of their own. Throws std::runtime_error on malformed data, which
// fails the test that meets it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace resreader {

using Bytes = std::vector<uint8_t>;

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of the section .rsrc of an executable (the .res compiled into it), taken
// out with objcopy.
inline Bytes rsrc_section(const std::string& objcopy, const std::string& exe) {
  char dir[] = "/tmp/rsrc_section.XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
  std::string out = std::string(dir) + "/rsrc.res", copy = std::string(dir) + "/copy";
  std::string cmd =
      "'" + objcopy + "' --dump-section .rsrc='" + out + "' '" + exe + "' '" + copy + "'";
  bool ok = std::system(cmd.c_str()) == 0;
  Bytes b = ok ? read_file(out) : Bytes();
  unlink(out.c_str());
  unlink(copy.c_str());
  rmdir(dir);
  if (!ok) throw std::runtime_error("objcopy failed: " + cmd);
  return b;
}

// Little-endian reads with bounds checks.
struct Cursor {
  const uint8_t* base;
  size_t size;
  size_t pos = 0;
  void need(size_t n) const {
    if (n > size || pos > size - n) throw std::runtime_error("read past the end");
  }
  uint16_t u16() {
    need(2);
    uint16_t v = static_cast<uint16_t>(base[pos] | (base[pos + 1] << 8));
    pos += 2;
    return v;
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  uint8_t u8() {
    need(1);
    return base[pos++];
  }
  void align(size_t a) { pos = (pos + a - 1) / a * a; }
  // A zero-terminated UTF-16 string; the tests' texts are in the BMP.
  std::string wstr() {
    std::string out;
    for (uint32_t c; (c = u16()) != 0;) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
};

// A type, name, class or title field: an ordinal or a string. Written "#n" for an
// ordinal n, else the text itself.
inline std::string field(Cursor& c) {
  c.need(2);
  uint16_t first = static_cast<uint16_t>(c.base[c.pos] | (c.base[c.pos + 1] << 8));
  if (first == 0xFFFF) {
    c.u16();
    return "#" + std::to_string(c.u16());
  }
  return c.wstr();
}

struct Resource {
  std::string type, name;  // "#n" for ordinals
  uint16_t language = 0;
  uint16_t flags = 0;
  Bytes data;
};

inline std::vector<Resource> parse_res(const Bytes& image) {
  std::vector<Resource> out;
  Cursor c{image.data(), image.size()};
  while (c.pos < image.size()) {
    size_t start = c.pos;
    uint32_t data_size = c.u32(), header_size = c.u32();
    Resource r;
    r.type = field(c);
    r.name = field(c);
    c.align(4);
    c.u32();
    r.flags = c.u16();
    r.language = c.u16();
    c.u32();
    c.u32();
    if (c.pos != start + header_size) throw std::runtime_error("header size mismatch");
    c.need(data_size);
    r.data.assign(image.begin() + c.pos, image.begin() + c.pos + data_size);
    c.pos += data_size;
    c.align(4);
    if (!(r.type == "#0" && r.name == "#0")) out.push_back(std::move(r));
  }
  return out;
}

struct DialogItem {
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;  // as stored: a WORD in a DIALOG, a DWORD in a DIALOGEX
  std::string cls, text;
  uint16_t extra = 0;
};

struct Dialog {
  bool extended = false;
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, caption;
  uint16_t point_size = 0, weight = 0;
  uint8_t italic = 0, charset = 0;
  std::string face;
  std::vector<DialogItem> items;
};

inline Dialog parse_dialog(const Bytes& data) {
  Cursor c{data.data(), data.size()};
  Dialog d;
  uint16_t count;
  if (data.size() >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF) {
    d.extended = true;
    c.u32();
    d.help_id = c.u32();
    d.ex_style = c.u32();
    d.style = c.u32();
  } else {
    d.style = c.u32();
    d.ex_style = c.u32();
  }
  count = c.u16();
  d.x = static_cast<int16_t>(c.u16());
  d.y = static_cast<int16_t>(c.u16());
  d.cx = static_cast<int16_t>(c.u16());
  d.cy = static_cast<int16_t>(c.u16());
  d.menu = field(c);
  d.cls = field(c);
  d.caption = c.wstr();
  if (d.style & 0x40) {  // DS_SETFONT
    d.point_size = c.u16();
    if (d.extended) {
      d.weight = c.u16();
      d.italic = c.u8();
      d.charset = c.u8();
    }
    d.face = c.wstr();
  }
  for (int i = 0; i < count; ++i) {
    c.align(4);
    DialogItem it;
    if (d.extended) {
      it.help_id = c.u32();
      it.ex_style = c.u32();
      it.style = c.u32();
    } else {
      it.style = c.u32();
      it.ex_style = c.u32();
    }
    it.x = static_cast<int16_t>(c.u16());
    it.y = static_cast<int16_t>(c.u16());
    it.cx = static_cast<int16_t>(c.u16());
    it.cy = static_cast<int16_t>(c.u16());
    it.id = d.extended ? c.u32() : c.u16();
    it.cls = field(c);
    it.text = field(c);
    it.extra = c.u16();
    c.need(it.extra);
    c.pos += it.extra;
    d.items.push_back(it);
  }
  return d;
}

// A node of a version block: key, value (text, or the raw bytes of a binary value) and
// children.
struct VersionNode {
  std::string key;
  bool text = false;
  std::string value;  // a text value, its terminating zero not included
  Bytes binary;
  uint16_t value_length = 0;  // as stored: units for text, bytes for binary
  std::vector<VersionNode> children;
};

inline VersionNode parse_version_node(Cursor& c) {
  size_t start = c.pos;
  uint16_t length = c.u16();
  VersionNode n;
  n.value_length = c.u16();
  n.text = c.u16() == 1;
  n.key = c.wstr();
  c.align(4);
  size_t end = start + length;
  if (end > c.size) throw std::runtime_error("version node past the end");
  if (n.value_length) {
    if (n.text) {
      Cursor v{c.base, start + length, c.pos};
      n.value = v.wstr();
      c.pos += 2 * n.value_length;
    } else {
      c.need(n.value_length);
      n.binary.assign(c.base + c.pos, c.base + c.pos + n.value_length);
      c.pos += n.value_length;
    }
  }
  c.align(4);
  while (c.pos < end) {
    n.children.push_back(parse_version_node(c));
    c.align(4);
  }
  c.pos = end;  // the node's length is what counts
  return n;
}

inline VersionNode parse_version(const Bytes& data) {
  Cursor c{data.data(), data.size()};
  return parse_version_node(c);
}

inline uint32_t le32(const Bytes& b, size_t at) {
  uint32_t v;
  if (at + 4 > b.size()) throw std::runtime_error("read past the end");
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline uint16_t le16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("read past the end");
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace resreader
