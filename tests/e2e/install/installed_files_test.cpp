// What an installed Tinctra gives the desktop, read from an installed tree (a DESTDIR
// install or an unpacked package, given as the first argument: the directory that holds
// usr/): the icon theme's PNGs against the images of icon 128 in the installed
// executable's own resources, pixel for pixel, and the desktop entry's and AppStream
// metadata's texts against its version block.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/api/windows.h"
#include "platform/model/icon_image.h"
#include "platform/model/resource_loader.h"
#include "res/resource.h"
#include "tests/unit/resources/res_reader.h"

namespace {

std::string g_root;  // holds usr/

std::string path(const std::string& rel) { return g_root + "/usr/" + rel; }

std::string read_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The .res bytes in the installed executable's section .rsrc.
const resreader::Bytes& installed_res() {
  static const resreader::Bytes bytes =
      resreader::rsrc_section(TINCTRA_OBJCOPY, path("bin/tinctra"));
  return bytes;
}

// The StringFileInfo values of the installed executable's version block.
std::map<std::string, std::string> version_strings() {
  std::map<std::string, std::string> out;
  for (const resreader::Resource& r : resreader::parse_res(installed_res())) {
    if (r.type != "#16" || r.name != "#1") continue;
    resreader::VersionNode root = resreader::parse_version(r.data);
    for (const auto& block : root.children)
      if (block.key == "StringFileInfo")
        for (const auto& table : block.children)
          for (const auto& value : table.children) out[value.key] = value.value;
  }
  return out;
}

// "0, 0, 0, 2" -> "0.0.0.2"
std::string dotted(std::string v) {
  std::string out;
  for (char c : v)
    if (c == ',')
      out += '.';
    else if (c != ' ')
      out += c;
  return out;
}

// The [Desktop Entry] group of a desktop file, key (with its locale) to value.
std::map<std::string, std::string> desktop_entry(const std::string& file) {
  std::map<std::string, std::string> out;
  std::istringstream in(read_text(file));
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    size_t eq = line.find('=');
    if (group == "[Desktop Entry]" && eq != std::string::npos)
      out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// The text of the first element that starts with `open` (e.g. "<summary xml:lang=\"ja\">").
std::string element_text(const std::string& xml, const std::string& open) {
  size_t at = xml.find(open);
  if (at == std::string::npos) return "(none)";
  at += open.size();
  size_t end = xml.find('<', at);
  return xml.substr(at, end - at);
}

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, as the icon decoder gives them
};

Rgba read_png(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    throw std::runtime_error(file + ": " + image.message);
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  Rgba out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(image.width * image.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
    throw std::runtime_error(file + ": " + image.message);
  return out;
}

// Each theme size is one of icon 128's images, as it is or every pixel made a square
// block of whole-factor side.
TEST(InstalledFiles, ThemeIconsArePicturesOfIcon128) {
  const resreader::Bytes& res = installed_res();
  HINSTANCE module = user::module_from_res(res.data(), res.size());
  ASSERT_NE(module, nullptr);
  const struct {
    int size, image, factor;
  } cases[] = {{16, 16, 1}, {32, 32, 1}, {48, 16, 3}, {64, 32, 2}, {128, 32, 4}, {256, 32, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    user::ResourceBytes bytes =
        user::group_image(module, MAKEINTRESOURCE(IDR_MAINFRAME), true, c.image, c.image);
    user::IconImage icon;
    ASSERT_TRUE(user::decode_icon_image(bytes.data, bytes.size, false, &icon));
    ASSERT_EQ(icon.width, c.image);  // the group's own image of that size, not a neighbour
    std::string s = std::to_string(c.size);
    Rgba png = read_png(path("share/icons/hicolor/" + s + "x" + s + "/apps/tinctra.png"));
    ASSERT_EQ(png.width, c.size);
    ASSERT_EQ(png.height, c.size);
    int differ = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        uint32_t got = png.pixels[static_cast<size_t>(y * c.size + x)];
        uint32_t want = icon.pixels[static_cast<size_t>(y / c.factor * c.image + x / c.factor)];
        if (got != want && differ++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): png " << std::hex << got << ", icon "
                        << want;
      }
    EXPECT_EQ(differ, 0);
  }
  user::free_module(module);
}

TEST(InstalledFiles, DesktopEntrySaysWhatTheVersionBlockSays) {
  std::map<std::string, std::string> version = version_strings();
  ASSERT_FALSE(version["Comments"].empty());
  std::map<std::string, std::string> entry =
      desktop_entry(path("share/applications/org.tinctra.tinctra.desktop"));
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], version["ProductName"]);
  EXPECT_EQ(entry["Comment[ja]"], version["Comments"]);
  EXPECT_EQ(entry["Comment"], "Shows the colour under the pointer");
  EXPECT_EQ(entry["Icon"], "tinctra");
  EXPECT_EQ(entry["Exec"], "tinctra");  // on PATH: right for /usr and /usr/local alike
  // One main category, so that menus list it once.
  EXPECT_EQ(entry["Categories"], "Graphics;");
  EXPECT_NE(entry["Keywords"].find("colour;"), std::string::npos);
  EXPECT_NE(entry["Keywords[ja]"].find("色;"), std::string::npos);  // the interface's language
  // Docks match the window to its entry by the class of its WM_CLASS; launchers may
  // show start-up feedback, which the dialog ends when it maps.
  EXPECT_EQ(entry["StartupWMClass"], "Tinctra");
  EXPECT_EQ(entry["StartupNotify"], "true");
  EXPECT_EQ(entry.count("NoDisplay") + entry.count("Hidden"), 0u);
}

TEST(InstalledFiles, MetainfoSaysWhatTheVersionBlockSays) {
  std::map<std::string, std::string> version = version_strings();
  std::string xml = read_text(path("share/metainfo/org.tinctra.tinctra.metainfo.xml"));
  EXPECT_EQ(element_text(xml, "<id>"), "org.tinctra.tinctra");
  EXPECT_EQ(element_text(xml, "<name>"), version["ProductName"]);
  EXPECT_EQ(element_text(xml, "<summary xml:lang=\"ja\">"), version["Comments"]);
  EXPECT_EQ(element_text(xml, "<launchable type=\"desktop-id\">"), "org.tinctra.tinctra.desktop");
  EXPECT_EQ(element_text(xml, "<icon type=\"stock\">"), "tinctra");
  ASSERT_EQ(dotted(version["FileVersion"]), "0.0.0.2");
  EXPECT_NE(xml.find("<release version=\"" + dotted(version["ProductVersion"]) + "\""),
            std::string::npos)
      << xml;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ROOT (the directory that holds usr/)\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  return RUN_ALL_TESTS();
}
