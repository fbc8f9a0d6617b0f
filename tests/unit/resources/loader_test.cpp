// The resource loader and the icon image decoder on small .res images built here, on
// the program's real .res, and on truncated and corrupted copies of it. This binary is
// built with AddressSanitizer around the loader's own sources, so a read past the end
// of a resource image fails the test; it embeds no resources of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/api/windows.h"
#include "platform/model/icon_image.h"
#include "platform/model/resource_loader.h"
#include "tests/unit/resources/res_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes* b, unsigned v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes* b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void align4(Bytes* b) {
  while (b->size() % 4) b->push_back(0);
}

// A type or name for the builder: an ordinal, or an ASCII string.
struct Id {
  Id(int n) : ordinal(n) {}       // NOLINT: ordinals read best bare
  Id(const char* s) : text(s) {}  // NOLINT
  int ordinal = 0;
  std::string text;
};

void put_id(Bytes* b, const Id& id) {
  if (id.text.empty()) {
    put16(b, 0xFFFF);
    put16(b, id.ordinal);
  } else {
    for (char c : id.text) put16(b, static_cast<unsigned char>(c));
    put16(b, 0);
  }
}

// Builds a 32-bit .res image: the empty leading entry, then the resources added.
struct ResBuilder {
  Bytes image;
  ResBuilder() { add(0, 0, 0, {}); }
  ResBuilder& add(const Id& type, const Id& name, WORD language, const Bytes& data) {
    Bytes header;
    put_id(&header, type);
    put_id(&header, name);
    align4(&header);
    put32(&header, 0);       // data version
    put16(&header, 0x1030);  // memory flags
    put16(&header, language);
    put32(&header, 0);
    put32(&header, 0);
    put32(&image, static_cast<uint32_t>(data.size()));
    put32(&image, static_cast<uint32_t>(header.size() + 8));
    image.insert(image.end(), header.begin(), header.end());
    image.insert(image.end(), data.begin(), data.end());
    align4(&image);
    return *this;
  }
  HINSTANCE module() const { return user::module_from_res(image.data(), image.size()); }
};

Bytes text_bytes(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A string block: `texts[i]` is string 16 (block - 1) + i, given as UTF-16 units.
Bytes string_block(const std::vector<std::u16string>& texts) {
  Bytes b;
  for (int i = 0; i < 16; ++i) {
    std::u16string t = i < static_cast<int>(texts.size()) ? texts[i] : u"";
    put16(&b, static_cast<unsigned>(t.size()));
    for (char16_t c : t) put16(&b, c);
  }
  return b;
}

const std::u16string kAbout = u"Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...";

// RAII for a module made from bytes.
struct Module {
  explicit Module(HINSTANCE m) : h(m) {}
  ~Module() { user::free_module(h); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  HINSTANCE h;
};

std::string data_of(HINSTANCE m, HRSRC r) {
  const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
  return p ? std::string(p, SizeofResource(m, r)) : std::string("<null>");
}

TEST(ResLoader, FindsByOrdinalOrNameIgnoringCase) {
  Module m(ResBuilder()
               .add(5, 102, 0x0411, text_bytes("dialog 102"))
               .add(5, "ABOUT", 0x0411, text_bytes("dialog ABOUT"))
               .add("PNG", 7, 0x0411, text_bytes("png 7"))
               .add(10, "Mixed_Case", 0x0411, text_bytes("mixed"))
               .module());
  struct Case {
    LPCSTR type, name;
    const char* want;  // null: not found
  } cases[] = {
      {RT_DIALOG, MAKEINTRESOURCE(102), "dialog 102"},
      {RT_DIALOG, "#102", "dialog 102"},
      {"#5", "#102", "dialog 102"},
      {RT_DIALOG, "102", nullptr},  // a name, not the ordinal
      {RT_DIALOG, MAKEINTRESOURCE(103), nullptr},
      {RT_DIALOG, "about", "dialog ABOUT"},
      {RT_DIALOG, "About", "dialog ABOUT"},
      {RT_DIALOG, "ABOUTX", nullptr},
      {RT_DIALOG, "ABOU", nullptr},
      {"png", MAKEINTRESOURCE(7), "png 7"},
      {"Png", "#7", "png 7"},
      {RT_STRING, MAKEINTRESOURCE(7), nullptr},
      {MAKEINTRESOURCE(10), "mixed_case", "mixed"},
      {RT_DIALOG, MAKEINTRESOURCE(0), nullptr},
      {RT_DIALOG, "#", nullptr},
      {RT_DIALOG, "#70000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IS_INTRESOURCE(c.name) ? std::to_string(reinterpret_cast<uintptr_t>(c.name))
                                        : std::string(c.name));
    HRSRC r = FindResource(m.h, c.name, c.type);
    if (!c.want) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(data_of(m.h, r), c.want);
    user::ResourceBytes b = user::find_resource_bytes(m.h, c.type, c.name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data), b.size), c.want);
  }
  EXPECT_EQ(FindResource(m.h, nullptr, RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(m.h, MAKEINTRESOURCE(102), nullptr), nullptr);
}

TEST(ResLoader, LanguageChoice) {
  Module all(ResBuilder()
                 .add(6, 1, 0x0409, text_bytes("en"))
                 .add(6, 1, 0x0411, text_bytes("ja"))
                 .add(6, 1, 0x0000, text_bytes("neutral"))
                 .module());
  Module other(ResBuilder()
                   .add(6, 1, 0x0409, text_bytes("en"))
                   .add(6, 1, 0x0407, text_bytes("de"))
                   .module());
  struct Case {
    HINSTANCE m;
    WORD language;
    const char* want;
  } cases[] = {
      {all.h, LANG_NEUTRAL, "ja"},  // any language, Japanese first
      {all.h, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), "ja"},
      {all.h, 0x0409, "en"},
      {all.h, 0x0411, "ja"},
      {all.h, 0x0407, nullptr},       // a language asked for by name must be there
      {other.h, LANG_NEUTRAL, "en"},  // no Japanese: the first
      {other.h, 0x0407, "de"},
      {other.h, 0x0411, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    HRSRC r = FindResourceEx(c.m, RT_STRING, MAKEINTRESOURCE(1), c.language);
    EXPECT_EQ(r ? data_of(c.m, r) : std::string("<none>"), c.want ? c.want : "<none>");
  }
  EXPECT_EQ(data_of(all.h, FindResource(all.h, MAKEINTRESOURCE(1), RT_STRING)), "ja");
}

TEST(ResLoader, LoadStringBlocksMissingStringsAndTruncation) {
  std::u16string pair = u"a\U0001F600b";                 // a surrogate pair
  std::u16string lone = {u'x', char16_t(0xD800), u'y'};  // a lone high surrogate
  std::vector<std::u16string> block7(16);
  block7[5] = kAbout;    // 101
  block7[15] = u"last";  // 111
  block7[0] = u"";       // 96: present in the block, empty
  std::vector<std::u16string> block1(16);
  block1[1] = pair;  // 1
  block1[2] = lone;  // 2
  std::vector<std::u16string> block4096(16);
  block4096[15] = u"max";  // 0xFFFF
  Module m(ResBuilder()
               .add(6, 7, 0x0411, string_block(block7))
               .add(6, 1, 0x0411, string_block(block1))
               .add(6, 4096, 0x0411, string_block(block4096))
               .module());
  const std::string about = "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...";
  struct Case {
    UINT id;
    int size;  // buffer size in bytes
    std::string want;
  } cases[] = {
      {101, 128, about},
      {101, static_cast<int>(about.size()) + 1, about},
      {101, static_cast<int>(about.size()), about.substr(0, about.size() - 1)},
      {101, 1, ""},
      {101, 8, "Tinctra"},
      {101, 9, "Tinctra "},
      {101, 11, "Tinctra "},  // "の" is three bytes: it needs 12
      {101, 12, "Tinctra の"},
      {101, 13, "Tinctra の"},  // "ﾊ" too
      {111, 64, "last"},
      {96, 64, ""},
      {100, 64, ""},   // not in the block
      {5000, 64, ""},  // no such block
      {0xFFFF, 64, "max"},
      {0x10000, 64, ""},
      {1, 64,
       "a\xF0\x9F\x98\x80"
       "b"},
      {1, 3, "a"},  // never half a character
      {2, 64, "x\xEF\xBF\xBDy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id) + ", buffer " + std::to_string(c.size));
    std::vector<char> buffer(c.size, '#');
    int n = LoadString(m.h, c.id, buffer.data(), c.size);
    EXPECT_EQ(n, static_cast<int>(c.want.size()));
    EXPECT_EQ(std::string(buffer.data()), c.want);
  }
  char untouched[4] = "xyz";
  EXPECT_EQ(LoadString(m.h, 101, untouched, 0), 0);
  EXPECT_STREQ(untouched, "xyz");
  EXPECT_EQ(LoadString(m.h, 101, nullptr, 10), 0);
}

TEST(ResLoader, StaleAndForeignHandlesFail) {
  HINSTANCE h = ResBuilder().add(6, 1, 0, text_bytes("x")).module();
  HRSRC r = FindResource(h, MAKEINTRESOURCE(1), RT_STRING);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(h, r), 1u);
  user::free_module(h);
  EXPECT_EQ(LoadResource(h, r), nullptr);
  EXPECT_EQ(SizeofResource(h, r), 0u);
  EXPECT_EQ(FindResource(h, MAKEINTRESOURCE(1), RT_STRING), nullptr);
  int not_a_resource = 0;
  EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&not_a_resource)), nullptr);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
  char buffer[8] = "zz";
  EXPECT_EQ(LoadString(h, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(user::module_from_res(nullptr, 10), nullptr);
}

TEST(ResLoader, ExecutableWithoutResources) {
  HINSTANCE self = GetModuleHandle(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, user::executable_module());
  EXPECT_EQ(FindResource(self, MAKEINTRESOURCE(101), RT_STRING), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(102), RT_DIALOG), nullptr);
  char buffer[16] = "zz";
  EXPECT_EQ(LoadString(nullptr, 101, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(user::group_image(nullptr, MAKEINTRESOURCE(128), true, 32, 32).data, nullptr);
  user::free_module(self);  // the executable's module is never freed
  EXPECT_EQ(GetModuleHandle(nullptr), self);
}

TEST(ResLoader, ModuleFileNameAndHandleByName) {
  char expected[4096];
  ssize_t n = readlink("/proc/self/exe", expected, sizeof expected - 1);
  ASSERT_GT(n, 0);
  expected[n] = 0;
  char path[4096];
  EXPECT_EQ(GetModuleFileName(nullptr, path, sizeof path), static_cast<DWORD>(n));
  EXPECT_STREQ(path, expected);
  EXPECT_EQ(GetModuleFileName(GetModuleHandle(nullptr), path, sizeof path), static_cast<DWORD>(n));
  char small[5];
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);  // truncated
  EXPECT_EQ(std::string(small), std::string(expected, 4));
  EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);

  std::string base = std::string(expected).substr(std::string(expected).rfind('/') + 1);
  EXPECT_EQ(GetModuleHandle(base.c_str()), GetModuleHandle(nullptr));
  EXPECT_EQ(GetModuleHandle((base + ".EXE").c_str()), GetModuleHandle(nullptr));
  EXPECT_EQ(GetModuleHandle("kernel32.dll"), nullptr);

  Module m(ResBuilder().module());
  EXPECT_EQ(GetModuleFileName(m.h, path, sizeof path), 0u);
}

// A group directory: icon entries {w, h, bpp, id} (0 for 256) or cursor entries.
Bytes directory(bool icon, const std::vector<std::array<int, 4>>& entries) {
  Bytes b;
  put16(&b, 0);
  put16(&b, icon ? 1 : 2);
  put16(&b, static_cast<unsigned>(entries.size()));
  for (const auto& e : entries) {
    if (icon) {
      b.push_back(static_cast<uint8_t>(e[0]));
      b.push_back(static_cast<uint8_t>(e[1]));
      b.push_back(e[2] >= 8 ? 0 : static_cast<uint8_t>(1 << e[2]));
      b.push_back(0);
    } else {
      put16(&b, e[0]);
      put16(&b, e[1] * 2);
    }
    put16(&b, 1);
    put16(&b, e[2]);
    put32(&b, 100);
    put16(&b, e[3]);
  }
  return b;
}

TEST(ResLoader, IconDirectoryBestFit) {
  Bytes icons = directory(
      true, {{16, 16, 4, 1}, {32, 32, 4, 2}, {32, 32, 8, 3}, {48, 48, 32, 4}, {0, 0, 32, 5}});
  struct Case {
    int cx, cy, want;
  } cases[] = {
      {32, 32, 3},             // exact size, most colours
      {16, 16, 1}, {0, 0, 3},  // 0: the standard size
      {24, 24, 3},             // as near to 16 as to 32: the larger
      {40, 40, 4}, {20, 20, 1}, {256, 256, 5}, {300, 300, 5}, {1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user::lookup_icon_id(icons.data(), icons.size(), true, c.cx, c.cy), c.want)
        << c.cx << "x" << c.cy;
  }
  // Through the API the size comes from the directory itself.
  EXPECT_EQ(LookupIconIdFromDirectoryEx(icons.data(), TRUE, 16, 16, 0), 1);

  Bytes cursors = directory(false, {{32, 32, 1, 7}, {48, 48, 1, 8}});
  EXPECT_EQ(user::lookup_icon_id(cursors.data(), cursors.size(), false, 32, 32), 7);
  EXPECT_EQ(user::lookup_icon_id(cursors.data(), cursors.size(), false, 64, 64), 8);

  // The wrong kind, a short directory, none at all.
  EXPECT_EQ(user::lookup_icon_id(cursors.data(), cursors.size(), true, 32, 32), 0);
  EXPECT_EQ(user::lookup_icon_id(icons.data(), icons.size() - 1, true, 32, 32), 0);
  Bytes empty = directory(true, {});
  EXPECT_EQ(user::lookup_icon_id(empty.data(), empty.size(), true, 32, 32), 0);
  EXPECT_EQ(user::lookup_icon_id(nullptr, 0, true, 32, 32), 0);

  // A directory inside a module is bounded by its resource: a count larger than the
  // entries present is refused, not read past.
  Bytes lying = icons;
  lying[4] = 200;
  Module m(ResBuilder().add(14, 1, 0x0411, lying).module());
  user::ResourceBytes dir = user::find_resource_bytes(m.h, RT_GROUP_ICON, MAKEINTRESOURCE(1));
  ASSERT_NE(dir.data, nullptr);
  EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data, TRUE, 32, 32, 0), 0);
  EXPECT_EQ(user::resource_bytes_after(dir.data), lying.size());
  EXPECT_EQ(user::resource_bytes_after(dir.data + 10), lying.size() - 10);
  EXPECT_EQ(user::resource_bytes_after(lying.data()), 0u);
}

// A small image in the standard icon layout; pixels given top row first.
Bytes image(int w, int h, int bpp, const std::vector<uint32_t>& palette,
            const std::vector<std::vector<uint32_t>>& xor_rows,
            const std::vector<std::vector<int>>& and_rows, int colours_used = 0) {
  Bytes b;
  put32(&b, 40);
  put32(&b, w);
  put32(&b, 2 * h);
  put16(&b, 1);
  put16(&b, bpp);
  put32(&b, 0);
  put32(&b, 0);
  put32(&b, 0);
  put32(&b, 0);
  put32(&b, colours_used);
  put32(&b, 0);
  for (uint32_t c : palette) put32(&b, c & 0xFFFFFF);  // B, G, R, 0 in memory
  size_t xor_row = ((w * bpp + 31) / 32) * 4, and_row = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(xor_row, 0);
    for (int x = 0; x < w; ++x) {
      uint32_t v = xor_rows[y][x];
      switch (bpp) {
        case 1:
          row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>(v << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        case 24:
          for (int i = 0; i < 3; ++i) row[3 * x + i] = static_cast<uint8_t>(v >> (8 * i));
          break;
        case 32:
          for (int i = 0; i < 4; ++i) row[4 * x + i] = static_cast<uint8_t>(v >> (8 * i));
          break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(and_row, 0);
    for (int x = 0; x < w; ++x)
      if (and_rows[y][x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes with_hotspot(int x, int y, const Bytes& img) {
  Bytes b;
  put16(&b, x);
  put16(&b, y);
  b.insert(b.end(), img.begin(), img.end());
  return b;
}

TEST(ResIconImage, MonochromeCursorMaskRules) {
  // Row 0: the four AND/XOR combinations; row 1: white, then black, to show the
  // bottom-up order is undone.
  Bytes img = image(4, 2, 1, {0x000000, 0xFFFFFF}, {{0, 1, 0, 1}, {1, 0, 0, 0}},
                    {{0, 0, 1, 1}, {0, 0, 0, 0}});
  user::IconImage out;
  ASSERT_TRUE(user::decode_icon_image(with_hotspot(3, 1, img).data(), img.size() + 4, true, &out));
  EXPECT_EQ(out.width, 4);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(out.hotspot_x, 3);
  EXPECT_EQ(out.hotspot_y, 1);
  std::vector<uint32_t> want = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0xFF000000,  // inverted: black
                                0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};
  EXPECT_EQ(out.pixels, want);

  // A hotspot outside the image is kept on it.
  ASSERT_TRUE(user::decode_icon_image(with_hotspot(9, 9, img).data(), img.size() + 4, true, &out));
  EXPECT_EQ(out.hotspot_x, 3);
  EXPECT_EQ(out.hotspot_y, 1);
  // As an icon the same bytes have no hotspot prefix, and the centre as hotspot.
  ASSERT_TRUE(user::decode_icon_image(img.data(), img.size(), false, &out));
  EXPECT_EQ(out.hotspot_x, 2);
  EXPECT_EQ(out.hotspot_y, 1);
}

TEST(ResIconImage, ColourDepths) {
  struct Case {
    const char* what;
    Bytes img;
    std::vector<uint32_t> want;
  } cases[] = {
      {"4 bpp, high nibble first",
       image(3, 1, 4,
             {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
              0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
             {{0xC, 0x9, 0xE}}, {{0, 0, 1}}),
       {0xFF0000FF, 0xFFFF0000, 0xFF000000}},  // masked cyan would invert: black
      {"8 bpp, a short palette",
       image(3, 1, 8, {0x112233, 0x445566}, {{1, 0, 7}}, {{0, 0, 0}}, 2),
       {0xFF445566, 0xFF112233, 0xFF000000}},  // index 7 lies past the palette
      {"24 bpp", image(2, 1, 24, {}, {{0x123456, 0x000000}}, {{0, 1}}), {0xFF123456, 0x00000000}},
      {"32 bpp with alpha: the mask is ignored",
       image(2, 1, 32, {}, {{0x80FF0000, 0x00000000}}, {{1, 0}}),
       {0x80FF0000, 0x00000000}},
      {"32 bpp without alpha: the mask counts",
       image(2, 1, 32, {}, {{0x00FF0000, 0x00000000}}, {{0, 1}}),
       {0xFFFF0000, 0x00000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user::IconImage out;
    ASSERT_TRUE(user::decode_icon_image(c.img.data(), c.img.size(), false, &out));
    EXPECT_EQ(out.pixels, c.want);
  }
}

TEST(ResIconImage, RefusesMalformedImages) {
  const Bytes good = image(8, 8, 4, std::vector<uint32_t>(16, 0),
                           std::vector<std::vector<uint32_t>>(8, std::vector<uint32_t>(8, 1)),
                           std::vector<std::vector<int>>(8, std::vector<int>(8, 0)));
  user::IconImage out;
  ASSERT_TRUE(user::decode_icon_image(good.data(), good.size(), false, &out));
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + n);  // exactly n bytes: ASan sees any overread
    EXPECT_FALSE(user::decode_icon_image(cut.data(), cut.size(), false, &out)) << n;
    EXPECT_TRUE(out.pixels.empty());
  }
  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
  } patches[] = {
      {"header size", 0, 12, 4},
      {"header past the end", 0, 100000, 4},
      {"width 0", 4, 0, 4},
      {"width 300", 4, 300, 4},
      {"negative height", 8, 0xFFFFFFF0u, 4},
      {"odd height", 8, 15, 4},
      {"height 600", 8, 600, 4},
      {"two planes", 12, 2, 2},
      {"16 bpp", 14, 16, 2},
      {"compressed", 16, 1, 4},
      {"palette of 17", 32, 17, 4},
  };
  for (const Patch& p : patches) {
    Bytes bad = good;
    for (int i = 0; i < p.bytes; ++i) bad[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    EXPECT_FALSE(user::decode_icon_image(bad.data(), bad.size(), false, &out)) << p.what;
  }
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D,
                         'I',  'H', 'D', 'R', 0,    0,    0,    32,   0, 0, 0, 32,
                         8,    6,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0,
                         0,    0,   0,   0,   0,    0,    0,    0,    0, 0, 0, 0};
  EXPECT_FALSE(user::decode_icon_image(png, sizeof png, false, &out));
  EXPECT_FALSE(user::decode_icon_image(nullptr, 100, false, &out));
  EXPECT_FALSE(user::decode_icon_image(good.data(), 3, true, &out));
}

// Everything the program asks of its resources, on one module: never a crash or a read
// past the end, and whatever is found lies inside the image.
void exercise(HINSTANCE m, const Bytes& image) {
  auto inside = [&](const void* p, size_t n) { return p != nullptr && n <= image.size(); };
  const std::pair<int, int> named[] = {{5, 100}, {5, 102}, {6, 7}, {12, 129}, {14, 128}, {14, 130},
                                       {16, 1},  {3, 1},   {3, 2}, {3, 3},    {1, 1}};
  for (auto [type, name] : named) {
    HRSRC r = FindResource(m, MAKEINTRESOURCE(name), MAKEINTRESOURCE(type));
    if (!r) continue;
    const void* p = LockResource(LoadResource(m, r));
    DWORD n = SizeofResource(m, r);
    EXPECT_TRUE(inside(p, n));
    if (n) {
      volatile uint8_t sink = static_cast<const uint8_t*>(p)[n - 1];  // the last byte is ours
      (void)sink;
    }
    if (type == 14 || type == 12)
      LookupIconIdFromDirectoryEx(static_cast<const BYTE*>(p), type == 14, 32, 32, 0);
  }
  char text[64];
  LoadString(m, 101, text, sizeof text);
  for (auto [name, icon] : {std::pair<int, bool>{128, true}, {130, true}, {129, false}}) {
    for (int size : {16, 32}) {
      user::ResourceBytes b = user::group_image(m, MAKEINTRESOURCE(name), icon, size, size);
      user::IconImage img;
      if (b.data) user::decode_icon_image(b.data, b.size, !icon, &img);
    }
  }
}

TEST(ResLoader, TruncatedCopiesOfTheProgramsResources) {
  const Bytes full = resreader::read_file(TINCTRA_RES);
  const auto entries = resreader::parse_res(full);
  ASSERT_GT(entries.size(), 10u);
  // Where each resource ends in the image, to know which a prefix must still hold.
  std::vector<std::pair<size_t, const resreader::Resource*>> ends;
  {
    size_t pos = 0;
    for (const auto& r : entries) {
      auto it = std::search(full.begin() + pos, full.end(), r.data.begin(), r.data.end());
      ASSERT_NE(it, full.end());
      pos = static_cast<size_t>(it - full.begin()) + r.data.size();
      ends.push_back({pos, &r});
    }
  }
  for (size_t n = 0; n <= full.size(); ++n) {
    Module m(user::module_from_res(full.data(), n));
    // module_from_res copied exactly n bytes: the sanitizer guards that copy.
    exercise(m.h, Bytes(full.begin(), full.begin() + n));
    for (const auto& [end, r] : ends) {
      if (end > n || r->type[0] != '#' || r->name[0] != '#') continue;
      HRSRC found = FindResource(m.h, r->name.c_str(), r->type.c_str());
      EXPECT_NE(found, nullptr) << "prefix " << n << " lost " << r->type << " " << r->name;
      if (found) {
        EXPECT_EQ(SizeofResource(m.h, found), r->data.size());
      }
    }
  }
}

TEST(ResLoader, CorruptedCopiesOfTheProgramsResources) {
  const Bytes full = resreader::read_file(TINCTRA_RES);
  std::mt19937 random(20261220);
  for (int round = 0; round < 3000; ++round) {
    Bytes bad = full;
    int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips; ++i) {
      size_t at = random() % bad.size();
      // Lengths and counts are what hurt: sometimes write a large value.
      bad[at] = random() % 4 == 0 ? 0xFF : static_cast<uint8_t>(random());
    }
    Module m(user::module_from_res(bad.data(), bad.size()));
    exercise(m.h, bad);
  }
  // Headers that lie about their sizes, and names without an end.
  Bytes huge_data = ResBuilder().add(6, 7, 0x0411, string_block({})).image;
  huge_data[32] = 0xFF;  // the second entry's data size
  huge_data[33] = 0xFF;
  Bytes huge_header = ResBuilder().add(6, 7, 0x0411, string_block({})).image;
  huge_header[36] = 0xF0;
  Bytes endless_name = ResBuilder().add("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 0, {}).image;
  endless_name[36] = 32;  // a header too short for the type's name and its end
  for (const Bytes* b : {&huge_data, &huge_header, &endless_name}) {
    Module m(user::module_from_res(b->data(), b->size()));
    EXPECT_EQ(FindResource(m.h, MAKEINTRESOURCE(7), RT_STRING), nullptr);
    EXPECT_EQ(FindResource(m.h, MAKEINTRESOURCE(1), "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), nullptr);
    char text[8] = "zz";
    EXPECT_EQ(LoadString(m.h, 101, text, sizeof text), 0);
    exercise(m.h, *b);
  }
  // A string block whose lengths run past its end.
  Bytes block = string_block({u"", u"", u"", u"", u"", u"abc"});
  block[10] = 0xFF;  // string 101's length
  Module m(ResBuilder().add(6, 7, 0x0411, block).module());
  char text[8] = "zz";
  EXPECT_EQ(LoadString(m.h, 101, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace
