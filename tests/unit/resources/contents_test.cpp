// The program's compiled resources, taken out of the built tinctra executable's .rsrc
// section with objcopy, checked against what the program's design says they hold: the
// two dialog templates row by row, the string table, the version block, the icons and
// the cursor, every resource's language. The same bytes are read through the loader
// (this test binary embeds the same script) to show the in-memory path gives them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/api/windows.h"
#include "platform/model/icon_image.h"
#include "platform/model/resource_loader.h"
#include "res/resource.h"
#include "tests/unit/resources/pe_reader.h"
#include "tests/unit/resources/res_reader.h"

using resreader::Bytes;
using resreader::Resource;

namespace {

// Both templates must give this face exactly. The comparison is byte for byte, so plain ASCII
// letters in place of the full-width ones would not match.
const char kFace[] = "ＭＳ Ｐゴシック";
// The rights notice, in the version block and on the About box's notice line alike; short
// enough for the line's 83 dialog units.
const char kNotice[] = "(C) 2026 Tinctra Project";

// The executable under test: the native build's, whose section .rsrc holds the .res
// as it is, or the Windows build's tinctra.exe, whose resource directory is read instead.
const Bytes& executable() {
  // The file is read once, on first use, and kept for the whole run, so every test shares the same
  // bytes and the returned reference stays valid.
  static const Bytes bytes = resreader::read_file(TINCTRA_EXE);
  return bytes;
}
// Decided from the file's own bytes, not at compile time: the same test source serves both kinds
// of executable.
bool windows_build() { return resreader::is_pe(executable()); }

// The compiled resources of the executable, as a .res image.
const Bytes& extracted_res() {
  // A Windows executable's resources are written back as a .res image, so both builds meet in one
  // format. parse_res and module_from_res then need no case for the build.
  static const Bytes bytes = windows_build()
                                 ? resreader::write_res(resreader::parse_pe(executable()).resources)
                                 : resreader::rsrc_section(TINCTRA_OBJCOPY, TINCTRA_EXE);
  return bytes;
}

const std::vector<Resource>& resources() {
  // find() hands out pointers into this list, so it must outlive every test and never change after
  // it is built.
  static const std::vector<Resource> list = resreader::parse_res(extracted_res());
  return list;
}

// Types and names are compared as strings, with an ordinal written "#n": the dialog template 102
// is find("#5", "#102"). The language plays no part in the match. The result is null when nothing
// matches, so check it before use.
const Resource* find(const std::string& type, const std::string& name) {
  for (const Resource& r : resources())
    if (r.type == type && r.name == name) return &r;
  return nullptr;
}

std::string lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // the bytes of UTF-8 text can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// A predefined class may be stored as its ordinal or as its name (windres writes names
// as upper-case strings); both mean the same class.
std::string class_name(const std::string& stored) {
  // Only the classes these templates store by ordinal need an entry. Any other name, such as
  // msctls_progress32, goes through lower(), so "BUTTON" and "#128" both come out as "button".
  static const std::map<std::string, std::string> ordinals = {
      {"#128", "button"}, {"#129", "edit"}, {"#130", "static"}};
  auto it = ordinals.find(stored);
  return it != ordinals.end() ? it->second : lower(stored);
}

// One expected control, in template order. Position and size are in dialog units, as the template
// stores them, not in pixels.
struct Row {
  // Wide enough for the unnumbered controls of both template formats: 0xFFFF in the classic one,
  // 0xFFFFFFFF in the extended one.
  uint32_t id;
  const char* cls;
  std::string text;  // "#n": a resource ordinal
  int x, y, cx, cy;
  uint32_t style;
};

void expect_rows(const resreader::Dialog& d, const std::vector<Row>& rows) {
  // The loop indexes both lists together, so a difference in length has to stop here. ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(d.items.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& it = d.items[i];
    const Row& r = rows[i];
    // Counted from 1. The position is given along with the id because several static controls can
    // share the same placeholder id.
    SCOPED_TRACE("control " + std::to_string(i + 1) + " (" + std::to_string(r.id) + ")");
    EXPECT_EQ(it.id, r.id);
    EXPECT_EQ(class_name(it.cls), r.cls);
    EXPECT_EQ(it.text, r.text);
    EXPECT_EQ(it.x, r.x);
    EXPECT_EQ(it.y, r.y);
    EXPECT_EQ(it.cx, r.cx);
    EXPECT_EQ(it.cy, r.cy);
    // The whole style word is compared, so a single lost or added bit fails; both values are
    // printed in hexadecimal to make that bit easy to spot.
    EXPECT_EQ(it.style, r.style) << std::hex << it.style << " vs " << r.style;
    EXPECT_EQ(it.ex_style, 0u);
    EXPECT_EQ(it.help_id, 0u);
    EXPECT_EQ(it.extra, 0u);  // no creation data
  }
}

TEST(ResContents, ProbeDialogTemplate) {
  const Resource* r = find("#5", "#102");
  ASSERT_NE(r, nullptr);
  resreader::Dialog d = resreader::parse_dialog(r->data);
  // Weight, italic and charset are stored only in the extended format, which is why the About box
  // test has no checks for them.
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.help_id, 0u);
  EXPECT_EQ(d.ex_style, 0x00040000u);
  EXPECT_EQ(d.style, 0x90C800C0u);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.cx, 95);
  EXPECT_EQ(d.cy, 147);
  EXPECT_EQ(d.menu, "");
  EXPECT_EQ(d.cls, "");
  EXPECT_EQ(d.caption, "Tinctra");
  EXPECT_EQ(d.point_size, 9);
  EXPECT_EQ(d.weight, 0);
  EXPECT_EQ(d.italic, 0);
  EXPECT_EQ(d.charset, 1);
  EXPECT_EQ(d.face, kFace);
  const char* progress = "msctls_progress32";
  // Template order, not id order: the bars 1010 and 1011 come after the labels 1012 to 1014. The
  // order matters to the program, since keyboard navigation follows it. A text of "#130" is the
  // ordinal of the icon the static control shows.
  expect_rows(d, {
                     {1, "button", "OK", 38, 121, 50, 14, 0x50010001},
                     {1000, "edit", "", 40, 7, 48, 14, 0x50800880},
                     {1002, "edit", "", 40, 25, 48, 14, 0x50810880},
                     {0xFFFFFFFF, "static", "絶対座標", 7, 25, 33, 14, 0x50021201},
                     {1004, "edit", "", 7, 93, 81, 14, 0x50810080},
                     {1006, "static", "#130", 7, 113, 20, 20, 0x50001103},
                     {1007, "button", "RGB(10)", 7, 7, 33, 13, 0x50000000},
                     {1009, progress, "Progress1", 21, 44, 67, 14, 0x50800001},
                     {1012, "static", "R", 7, 44, 13, 14, 0x50021201},
                     {1013, "static", "G", 7, 60, 13, 14, 0x50021201},
                     {1014, "static", "B", 7, 76, 13, 14, 0x50021201},
                     {1010, progress, "Progress1", 21, 60, 67, 14, 0x50800001},
                     {1011, progress, "Progress1", 21, 76, 67, 14, 0x50800001},
                 });
}

TEST(ResContents, AboutBoxTemplate) {
  const Resource* r = find("#5", "#100");
  ASSERT_NE(r, nullptr);
  resreader::Dialog d = resreader::parse_dialog(r->data);
  EXPECT_FALSE(d.extended);
  EXPECT_EQ(d.style, 0x80C800C0u);
  EXPECT_EQ(d.ex_style, 0u);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.cx, 150);
  EXPECT_EQ(d.cy, 115);
  EXPECT_EQ(d.menu, "");
  EXPECT_EQ(d.cls, "");
  EXPECT_EQ(d.caption, "Tinctra");
  EXPECT_EQ(d.point_size, 9);
  EXPECT_EQ(d.face, kFace);
  // A classic template keeps 16-bit ids, so the static controls' id of -1 reads as 0xFFFF here,
  // against 0xFFFFFFFF in the probe dialog.
  expect_rows(d, {
                     {0xFFFF, "static", "#128", 7, 43, 20, 21, 0x50000003},
                     {0xFFFF, "static", "Tinctra    Ver 0.02", 31, 21, 91, 8, 0x50020080},
                     {0xFFFF, "static", kNotice, 37, 46, 83, 8, 0x50020000},
                     {1, "button", "OK", 51, 77, 50, 14, 0x50030001},
                 });
}

TEST(ResContents, EveryResourceIsJapaneseAndNoneIsExtra) {
  std::set<std::pair<std::string, std::string>> named;
  for (const Resource& r : resources()) {
    EXPECT_EQ(r.language, 0x0411) << r.type << " " << r.name;
    // Single cursor and icon images (types 1 and 3) are left out of the set because their ids are
    // given by the resource compiler. They are reached through their groups instead, but their
    // language is still checked above.
    if (r.type != "#1" && r.type != "#3") named.insert({r.type, r.name});
  }
  std::set<std::pair<std::string, std::string>> expected = {
      {"#5", "#100"},  {"#5", "#102"},  {"#6", "#7"},  {"#12", "#129"},
      {"#14", "#128"}, {"#14", "#130"}, {"#16", "#1"},
  };
  // The Windows build adds its application manifest.
  if (windows_build()) expected.insert({"#24", "#1"});
  EXPECT_EQ(named, expected);
}

TEST(ResContents, StringBlockHoldsOnlyTheAboutEntry) {
  // String 101 is entry 5 of block 7 (ids 96 to 111).
  const Resource* r = find("#6", "#7");
  ASSERT_NE(r, nullptr);
  // A string block is 16 entries back to back, each a 16-bit length followed by its characters
  // with no terminator. An empty entry is just a zero length, so the entries can only be found by
  // walking from the start.
  resreader::Cursor c{r->data.data(), r->data.size()};
  for (int i = 0; i < 16; ++i) {
    uint16_t len = c.u16();
    if (i == 101 - 96) {
      EXPECT_GT(len, 0);
      // The length counts UTF-16 units of two bytes each, so the step to the next entry is twice
      // the length.
      c.pos += 2 * len;
    } else {
      EXPECT_EQ(len, 0) << "string " << 96 + i;
    }
  }
  // Sixteen entries must use up the resource exactly; bytes left over would mean a wrong length or
  // extra data.
  EXPECT_EQ(c.pos, r->data.size());

  // The module is built from the extracted image, so LoadString here reads the executable's bytes
  // and not the copy embedded in this test binary.
  HINSTANCE module = user::module_from_res(extracted_res().data(), extracted_res().size());
  char text[128];
  // The expected result is the length in bytes of the UTF-8 text, without its terminator, and not
  // the number of characters.
  EXPECT_EQ(LoadString(module, IDS_ABOUTBOX, text, sizeof text),
            static_cast<int>(std::strlen("Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...")));
  EXPECT_STREQ(text, "Tinctra のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  user::free_module(module);
}

TEST(ResContents, VersionBlock) {
  const Resource* r = find("#16", "#1");
  ASSERT_NE(r, nullptr);
  resreader::VersionNode root = resreader::parse_version(r->data);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  // Thirteen 32-bit fields of 4 bytes make 52, so this check also keeps the le32 reads below
  // inside the block.
  ASSERT_EQ(root.binary.size(), 52u);
  const uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, 0, 2, 0, 2, 0x3F, 0, 4, 1, 0, 0, 0};
  const char* names[13] = {"signature",  "structure version",
                           "file MS",    "file LS",
                           "product MS", "product LS",
                           "mask",       "flags",
                           "OS",         "type",
                           "subtype",    "date MS",
                           "date LS"};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(resreader::le32(root.binary, 4 * i), fixed[i]) << names[i];

  ASSERT_EQ(root.children.size(), 2u);
  const auto& sfi = root.children[0];
  EXPECT_EQ(sfi.key, "StringFileInfo");
  ASSERT_EQ(sfi.children.size(), 1u);
  // The key is the language and the code page in hexadecimal: 0411, then 04b0 = 1200. It must name
  // the same pair as the Translation value checked at the end, or a reader following that value
  // would not find these strings.
  EXPECT_EQ(sfi.children[0].key, "041104b0");
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Comments", "ポインタ上の色を表示"},
      {"CompanyName", "Tinctra Project"},
      {"FileDescription", "Tinctra"},
      {"FileVersion", "0, 0, 0, 2"},
      {"InternalName", "Tinctra"},
      {"LegalCopyright", kNotice},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "tinctra.exe"},
      {"PrivateBuild", ""},
      {"ProductName", "Tinctra"},
      {"ProductVersion", "0, 0, 0, 2"},
      {"SpecialBuild", ""},
  };
  const auto& table = sfi.children[0].children;
  ASSERT_EQ(table.size(), strings.size());
  // The entries are compared by position, so their order counts as well as their contents. An
  // empty value must still be marked as text.
  for (size_t i = 0; i < strings.size(); ++i) {
    EXPECT_EQ(table[i].key, strings[i].first);
    EXPECT_TRUE(table[i].text) << strings[i].first;
    EXPECT_EQ(table[i].value, strings[i].second) << strings[i].first;
  }

  const auto& vfi = root.children[1];
  EXPECT_EQ(vfi.key, "VarFileInfo");
  ASSERT_EQ(vfi.children.size(), 1u);
  EXPECT_EQ(vfi.children[0].key, "Translation");
  ASSERT_EQ(vfi.children[0].binary.size(), 4u);
  EXPECT_EQ(resreader::le16(vfi.children[0].binary, 0), 0x0411);
  EXPECT_EQ(resreader::le16(vfi.children[0].binary, 2), 1200);
}

// One image of a group: what the directory says and the image's own bytes.
struct GroupEntry {
  // In a cursor group, colours is always 0 because the directory has no such field. The height is
  // that of the visible image, with the mask's rows taken off.
  int width, height, colours, planes, bpp;
  uint32_t bytes;
  int id;
};

std::vector<GroupEntry> group(const std::string& type, const std::string& name, bool icon) {
  const Resource* r = find(type, name);
  // A missing group throws, since ASSERT cannot be used in a function that returns a value; gtest
  // reports the exception as a failure of the calling test.
  if (!r) throw std::runtime_error("no group " + name);
  const Bytes& d = r->data;
  EXPECT_EQ(resreader::le16(d, 0), 0);
  // The directory's type word tells the two kinds apart: 1 for icons, 2 for cursors.
  EXPECT_EQ(resreader::le16(d, 2), icon ? 1 : 2);
  std::vector<GroupEntry> out;
  for (int i = 0; i < resreader::le16(d, 4); ++i) {
    // A 6-byte header comes first, then 14 bytes for each image: entry 0 starts at 6, entry 1 at
    // 20.
    size_t at = 6 + 14 * i;
    GroupEntry e;
    if (icon) {
      // An icon entry keeps width, height and colour count in one byte each; the byte at offset 3
      // is skipped.
      e = {d.at(at),
           d.at(at + 1),
           d.at(at + 2),
           resreader::le16(d, at + 4),
           resreader::le16(d, at + 6),
           resreader::le32(d, at + 8),
           resreader::le16(d, at + 12)};
    } else {
      // A cursor entry has 16-bit sizes where an icon has single bytes, and its height covers both
      // masks: a stored 64 becomes 32.
      e = {resreader::le16(d, at),     resreader::le16(d, at + 2) / 2, 0,
           resreader::le16(d, at + 4), resreader::le16(d, at + 6),     resreader::le32(d, at + 8),
           resreader::le16(d, at + 12)};
    }
    out.push_back(e);
  }
  // The count in the header must account for every byte of the directory.
  EXPECT_EQ(d.size(), 6 + 14 * out.size());
  return out;
}

// The image's own header agrees with the directory.
void expect_image(const std::string& type, const GroupEntry& e, bool cursor) {
  const Resource* img = find(type, "#" + std::to_string(e.id));
  ASSERT_NE(img, nullptr) << "image " << e.id;
  EXPECT_EQ(img->data.size(), e.bytes);
  // A cursor image starts with its hotspot, two 16-bit values, so its bitmap header begins 4 bytes
  // in. An icon image starts with the header itself.
  size_t h = cursor ? 4 : 0;
  EXPECT_EQ(resreader::le32(img->data, h), 40u);
  EXPECT_EQ(static_cast<int>(resreader::le32(img->data, h + 4)), e.width);
  // The header's height covers the colour rows and the mask rows stacked together, so a 32-pixel
  // image stores 64.
  EXPECT_EQ(static_cast<int>(resreader::le32(img->data, h + 8)), 2 * e.height);
  EXPECT_EQ(resreader::le16(img->data, h + 12), 1);
  EXPECT_EQ(resreader::le16(img->data, h + 14), e.bpp);
}

// The standard 16-colour palette, as B, G, R, 0.
const uint8_t kStandardPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// The table above is indexed as red, green, blue while the image stores blue, green, red, 0, hence
// the crossed indices: entry 1, {128, 0, 0}, is stored as 0, 0, 128, 0. The palette is looked for
// right after a 40-byte header, so this fits icon images but not cursors, which have a hotspot in
// front.
void expect_standard_palette(const Bytes& image) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t* q = image.data() + 40 + 4 * i;
    EXPECT_EQ(q[2], kStandardPalette[i][0]) << "colour " << i;
    EXPECT_EQ(q[1], kStandardPalette[i][1]) << "colour " << i;
    EXPECT_EQ(q[0], kStandardPalette[i][2]) << "colour " << i;
  }
}

user::IconImage decode(const std::string& type, int id, bool cursor) {
  const Resource* r = find(type, "#" + std::to_string(id));
  user::IconImage img;
  // A failure is recorded but does not stop the test, and the image is returned as it stands.
  // Callers check its size before they index the pixels.
  if (!r || !user::decode_icon_image(r->data.data(), r->data.size(), cursor, &img))
    ADD_FAILURE() << "cannot decode image " << id;
  return img;
}

TEST(ResContents, ApplicationIcon) {
  auto entries = group("#14", "#128", true);
  ASSERT_EQ(entries.size(), 2u);
  const int sizes[2] = {32, 16};
  // Header 40, palette 16 * 4 = 64, then the pixels at 4 bits and the mask at 1 bit. For 32 x 32:
  // 40 + 64 + 512 + 128 = 744. For 16 x 16: 40 + 64 + 128 + 64 = 296, as each 2-byte mask row is
  // padded to 4.
  const uint32_t bytes[2] = {744, 296};
  for (int i = 0; i < 2; ++i) {
    const GroupEntry& e = entries[i];
    EXPECT_EQ(e.width, sizes[i]);
    EXPECT_EQ(e.height, sizes[i]);
    EXPECT_EQ(e.colours, 16);
    EXPECT_EQ(e.planes, 1);
    EXPECT_EQ(e.bpp, 4);
    EXPECT_EQ(e.bytes, bytes[i]);
    expect_image("#3", e, false);
    expect_standard_palette(find("#3", "#" + std::to_string(e.id))->data);

    user::IconImage img = decode("#3", e.id, false);
    ASSERT_EQ(img.width, sizes[i]);
    std::set<uint32_t> colours;
    for (uint32_t p : img.pixels) {
      // Decoded pixels carry alpha in the top byte, then red, green and blue; 0xFF is fully
      // opaque.
      EXPECT_EQ(p >> 24, 0xFFu) << "transparent pixel in the application icon";
      colours.insert(p & 0xFFFFFF);
    }
    // The scene: dark blue sky at the top, bright blue below, a white bottom edge,
    // white tops, black sides and cyan letters.
    const int n = img.width;
    // Row 0 of the decoded pixels is the top of the picture, so row y starts at y * n and the
    // bottom row at (n - 1) * n.
    EXPECT_EQ(img.pixels[0] & 0xFFFFFF, 0x000080u);
    for (int x = 0; x < n; ++x) EXPECT_EQ(img.pixels[(n - 1) * n + x] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixels[(n - 3) * n] & 0xFFFFFF, 0x0000FFu);
    for (uint32_t c : {0x000000u, 0x00FFFFu, 0xFFFFFFu, 0x0000FFu, 0x000080u})
      EXPECT_TRUE(colours.count(c)) << std::hex << c;
  }
}

TEST(ResContents, ProbeIconAndCursorShowTheSameTriangle) {
  auto icon = group("#14", "#130", true);
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_EQ(icon[0].width, 32);
  EXPECT_EQ(icon[0].height, 32);
  EXPECT_EQ(icon[0].colours, 16);
  EXPECT_EQ(icon[0].planes, 1);
  EXPECT_EQ(icon[0].bpp, 4);
  EXPECT_EQ(icon[0].bytes, 744u);
  expect_image("#3", icon[0], false);

  auto cursor = group("#12", "#129", false);
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0].width, 32);
  EXPECT_EQ(cursor[0].height, 32);
  EXPECT_EQ(cursor[0].planes, 1);
  EXPECT_EQ(cursor[0].bpp, 1);
  // Hotspot 4, header 40, two palette entries 8, then two 1-bit planes of 32 * 4 = 128 bytes each:
  // 308.
  EXPECT_EQ(cursor[0].bytes, 308u);
  expect_image("#1", cursor[0], true);
  // The reference points into the static resource list, so it stays valid after find() returns.
  const Bytes& cur = find("#1", "#" + std::to_string(cursor[0].id))->data;
  EXPECT_EQ(resreader::le16(cur, 0), 0);  // hotspot: the tip
  EXPECT_EQ(resreader::le16(cur, 2), 0);

  user::IconImage tri = decode("#3", icon[0].id, false);
  user::IconImage arrow = decode("#1", cursor[0].id, true);
  // The look-ups below index a 32 x 32 grid directly, so the size has to be settled first.
  ASSERT_EQ(tri.pixels.size(), 32u * 32u);
  EXPECT_EQ(arrow.hotspot_x, 0);
  EXPECT_EQ(arrow.hotspot_y, 0);
  // Every pixel is compared, alpha included. A 1-bit cursor can match a 16-colour icon only
  // because the picture uses nothing but black, white and transparent.
  EXPECT_EQ(arrow.pixels, tri.pixels) << "the cursor is not the icon's triangle";

  // A white triangle with a one-pixel black outline, its corners at the top-left pixel
  // and at the middles of the right and bottom edges; transparent elsewhere.
  auto at = [&](int x, int y) -> uint32_t {
    // Anything outside the image reads as transparent, so painted pixels on the border count as
    // outline without a special case.
    if (x < 0 || y < 0 || x > 31 || y > 31) return 0;
    return tri.pixels[y * 32 + x];
  };
  EXPECT_EQ(at(0, 0), 0xFF000000u);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t p = at(x, y);
      if (p == 0) continue;
      // Only the four direct neighbours count. A pixel that touches the outside just at a corner
      // must be white, which keeps the outline one pixel thick.
      bool edge = !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
      EXPECT_EQ(p, edge ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
    }
  // Only the middle of the right and the bottom edge is reached.
  int right = 0, bottom = 0;
  for (int i = 0; i < 32; ++i) {
    // With 32 pixels the middle falls between 15 and 16, so either one is accepted.
    bool middle = i == 15 || i == 16;
    if (at(31, i)) {
      ++right;
      EXPECT_TRUE(middle) << "right edge, row " << i;
    }
    if (at(i, 31)) {
      ++bottom;
      EXPECT_TRUE(middle) << "bottom edge, column " << i;
    }
  }
  // The loop above judges only painted pixels; without these two checks a triangle that stops
  // short of an edge would pass.
  EXPECT_GE(right, 1);
  EXPECT_GE(bottom, 1);
  // Each row is one run, widest in the middle, and the corners are empty.
  for (int y = 0; y < 32; ++y) {
    int runs = 0;
    for (int x = 0; x < 32; ++x)
      if (at(x, y) && !at(x - 1, y)) ++runs;
    // A run is counted where a painted pixel has a transparent one on its left. Exactly one per
    // row rules out both empty rows and gaps.
    EXPECT_EQ(runs, 1) << "row " << y;
  }
  EXPECT_EQ(at(31, 0), 0u);
  EXPECT_EQ(at(0, 31), 0u);
  EXPECT_EQ(at(31, 31), 0u);
  EXPECT_EQ(at(12, 12), 0xFFFFFFFFu);
}

TEST(ResContents, IdentifiersAreUniqueAndInTheirRanges) {
  // The values as the header defines them, set against literal numbers below. The template tests
  // use bare numbers, so a renumbered identifier has to show up here.
  const std::map<std::string, int> ids = {
      {"IDD_ABOUTBOX", IDD_ABOUTBOX},         {"IDS_ABOUTBOX", IDS_ABOUTBOX},
      {"IDD_PROBE_DIALOG", IDD_PROBE_DIALOG}, {"IDR_MAINFRAME", IDR_MAINFRAME},
      {"IDC_PROBE_CURSOR", IDC_PROBE_CURSOR}, {"IDI_PROBE", IDI_PROBE},
      {"IDM_ABOUTBOX", IDM_ABOUTBOX},         {"IDOK", IDOK},
      {"IDC_EDIT_COLOR", IDC_EDIT_COLOR},     {"IDC_EDIT_POSITION", IDC_EDIT_POSITION},
      {"IDC_EDIT_SWATCH", IDC_EDIT_SWATCH},   {"IDC_PROBE", IDC_PROBE},
      {"IDC_BTN_RADIX", IDC_BTN_RADIX},       {"IDC_PROG_RED", IDC_PROG_RED},
      {"IDC_PROG_GREEN", IDC_PROG_GREEN},     {"IDC_PROG_BLUE", IDC_PROG_BLUE},
      {"IDC_LABEL_RED", IDC_LABEL_RED},       {"IDC_LABEL_GREEN", IDC_LABEL_GREEN},
      {"IDC_LABEL_BLUE", IDC_LABEL_BLUE},
  };
  const std::map<std::string, int> expected = {
      {"IDD_ABOUTBOX", 100},     {"IDS_ABOUTBOX", 101},
      {"IDD_PROBE_DIALOG", 102}, {"IDR_MAINFRAME", 128},
      {"IDC_PROBE_CURSOR", 129}, {"IDI_PROBE", 130},
      {"IDM_ABOUTBOX", 0x10},    {"IDOK", 1},
      {"IDC_EDIT_COLOR", 1000},  {"IDC_EDIT_POSITION", 1002},
      {"IDC_EDIT_SWATCH", 1004}, {"IDC_PROBE", 1006},
      {"IDC_BTN_RADIX", 1007},   {"IDC_PROG_RED", 1009},
      {"IDC_PROG_GREEN", 1010},  {"IDC_PROG_BLUE", 1011},
      {"IDC_LABEL_RED", 1012},   {"IDC_LABEL_GREEN", 1013},
      {"IDC_LABEL_BLUE", 1014},
  };
  EXPECT_EQ(ids, expected);
  std::set<int> values;
  // insert() reports false for a value already taken, so two names sharing a number fail even when
  // they belong to different kinds of resource.
  for (const auto& [name, value] : ids) EXPECT_TRUE(values.insert(value).second) << name;
  // Windows uses the low four bits of a system command's number itself, so an identifier using
  // them could not be recognised after masking: 0x10 & 0xFFF0 is still 0x10.
  static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX, "a system command is a multiple of 16");
  static_assert(IDM_ABOUTBOX < 0xF000, "below the system's own commands");
  EXPECT_EQ(IDC_STATIC, -1);

  // Within each template the addressed controls have distinct identifiers.
  for (const char* name : {"#100", "#102"}) {
    resreader::Dialog d = resreader::parse_dialog(find("#5", name)->data);
    // A new set for each template, because the same id may appear in both: each has an OK button
    // with id 1. The placeholder ids of unnumbered controls may repeat and are passed over.
    std::set<uint32_t> seen;
    for (const auto& it : d.items)
      if (it.id != 0xFFFF && it.id != 0xFFFFFFFF) {
        EXPECT_TRUE(seen.insert(it.id).second) << it.id;
      }
  }
}

TEST(ResContents, LoaderGivesTheEmbeddedBytesBack) {
  // This binary embeds the same script; its own module must hold the same resources.
  HINSTANCE self = GetModuleHandle(nullptr);
  ASSERT_NE(self, nullptr);
  for (const Resource& r : resources()) {
    if (r.type == "#24") continue;  // the Windows build's manifest
    SCOPED_TRACE(r.type + " " + r.name);
    // Every type and name here is an ordinal, so the part after "#" is turned back into a number:
    // "#14" becomes 14. A resource named by a string would make std::stoi throw.
    LPCSTR type = MAKEINTRESOURCE(std::stoi(r.type.substr(1)));
    LPCSTR name = MAKEINTRESOURCE(std::stoi(r.name.substr(1)));
    HRSRC found = FindResource(self, name, type);
    ASSERT_NE(found, nullptr);
    // FindResource takes the name before the type, FindResourceEx the type before the name. Asking
    // for Japanese must give the same entry, and asking for US English (0x0409) must give none,
    // not fall back to the Japanese one.
    EXPECT_EQ(FindResourceEx(self, type, name, 0x0411), found);
    EXPECT_EQ(FindResourceEx(self, type, name, 0x0409), nullptr);
    // The sizes must agree before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(SizeofResource(self, found), r.data.size());
    const void* data = LockResource(LoadResource(self, found));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, r.data.data(), r.data.size()), 0);
  }
  // The look-ups LoadIcon and LoadCursor use.
  user::ResourceBytes big = user::group_image(self, MAKEINTRESOURCE(IDR_MAINFRAME), true, 32, 32);
  // The same group is asked for two sizes, and the byte counts show that each request got its own
  // image.
  user::ResourceBytes small = user::group_image(self, MAKEINTRESOURCE(IDR_MAINFRAME), true, 16, 16);
  user::ResourceBytes arrow =
      user::group_image(self, MAKEINTRESOURCE(IDC_PROBE_CURSOR), false, 32, 32);
  EXPECT_EQ(big.size, 744u);
  EXPECT_EQ(small.size, 296u);
  EXPECT_EQ(arrow.size, 308u);
  user::ResourceBytes dir = user::find_resource_bytes(self, RT_GROUP_ICON, MAKEINTRESOURCE(128));
  ASSERT_NE(dir.data, nullptr);
  // No image is 20 pixels wide, so the nearest is taken: 16 is 4 away and 32 is 12 away. A size of
  // 0 must not lead to the 16-pixel image, which leaves the 32-pixel one.
  EXPECT_EQ(LookupIconIdFromDirectoryEx(dir.data, TRUE, 16, 16, 0),
            LookupIconIdFromDirectoryEx(dir.data, TRUE, 20, 20, 0));
  EXPECT_NE(LookupIconIdFromDirectoryEx(dir.data, TRUE, 16, 16, 0),
            LookupIconIdFromDirectoryEx(dir.data, TRUE, 0, 0, 0));
}

// The Windows build: a 32-bit i386 executable for the GUI subsystem, with no time
// stamp (two builds of the same sources are the same bytes), and a manifest that makes
// UTF-8 the process's code page, so that the system's ANSI functions give the program's
// texts back unchanged, and names the versions of Windows the program was made for. No
// visual styles: a themed progress bar would ignore the bar colours.
TEST(ResContents, WindowsExecutableAndManifest) {
  if (!windows_build()) GTEST_SKIP() << "not a Windows executable";
  resreader::PeImage pe = resreader::parse_pe(executable());
  EXPECT_EQ(pe.machine, 0x014C);  // i386
  EXPECT_EQ(pe.magic, 0x010B);    // PE32
  EXPECT_EQ(pe.subsystem, 2);     // Windows GUI
  EXPECT_EQ(pe.timestamp, 0u);
  const Resource* manifest = find("#24", "#1");
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(manifest->language, 0x0411);
  std::string text(manifest->data.begin(), manifest->data.end());
  EXPECT_NE(text.find("<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/"
                      "WindowsSettings\">UTF-8</activeCodePage>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Common-Controls"), std::string::npos) << text;
  const char* supported[] = {
      "e2011457-1546-43c5-a5fe-008deee3d3f0",  // Windows Vista
      "35138b9a-5d96-4fbd-8e2d-a2440225f93a",  // Windows 7
      "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",  // Windows 8
      "1f676c76-80e1-4239-95bb-83d0f6d0da78",  // Windows 8.1
      "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a",  // Windows 10 and 11
  };
  size_t compatibility =
      text.find("<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">");
  ASSERT_NE(compatibility, std::string::npos) << text;
  for (const char* id : supported) {
    size_t at = text.find(std::string("<supportedOS Id=\"{") + id + "}\"/>");
    EXPECT_NE(at, std::string::npos) << id;
    EXPECT_GT(at, compatibility) << id;
  }
}

}  // namespace
