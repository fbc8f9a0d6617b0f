// icongen: turns the text pictures of res/pictures (one character a pixel) into standard
// .ico and .cur files for the resource compiler. A picture character is a hex digit, an
// index into the standard 16-colour palette, or '.' for a transparent pixel.
//
//   icongen icon DEPTH OUT.ico PICTURE...   DEPTH 1 or 4; one image per picture
//   icongen cursor HX HY OUT.cur PICTURE    a monochrome cursor with hotspot (HX, HY)
//   icongen png OUT.png PICTURE [FACTOR]    the picture as an RGBA PNG, for icon themes,
//                                           enlarged FACTOR times (whole, nearest
//                                           neighbour: the scaler the program draws with)
//
// Images are written in the standard layout: a BITMAPINFOHEADER with the height doubled,
// the palette, the XOR bits bottom-up with rows padded to 32 bits, then the AND mask.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/model/icon_scale.h"

namespace {

// The standard 16-colour palette as R, G, B.
const uint8_t kPalette16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

constexpr int kTransparent = -1;

struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // palette index, or kTransparent
};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "icongen: " << what << "\n";
  std::exit(1);
}

Picture read_picture(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path + ": cannot open");
  Picture pic;
  pic.path = path;
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (pic.width == 0) pic.width = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != pic.width)
      fail(path + ":" + std::to_string(lineno) + ": row is not " + std::to_string(pic.width) +
           " pixels wide");
    for (char c : line) {
      int v;
      if (c == '.')
        v = kTransparent;
      else if (c >= '0' && c <= '9')
        v = c - '0';
      else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
      else
        fail(path + ":" + std::to_string(lineno) + ": unknown pixel '" + std::string(1, c) + "'");
      pic.pixels.push_back(v);
    }
    ++pic.height;
  }
  if (pic.width == 0 || pic.width > 256 || pic.height > 256)
    fail(path + ": a picture is 1 to 256 pixels square");
  return pic;
}

void put16(std::string* out, unsigned v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

int row_bytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// One image in the standard icon/cursor layout.
std::string encode(const Picture& pic, int bpp) {
  const int colours = 1 << bpp;
  std::string out;
  put32(&out, 40);  // BITMAPINFOHEADER
  put32(&out, pic.width);
  put32(&out, pic.height * 2);
  put16(&out, 1);
  put16(&out, bpp);
  put32(&out, 0);  // BI_RGB
  put32(&out, row_bytes(pic.width, bpp) * pic.height + row_bytes(pic.width, 1) * pic.height);
  put32(&out, 0);
  put32(&out, 0);
  put32(&out, 0);
  put32(&out, 0);
  for (int i = 0; i < colours; ++i) {
    // A monochrome image has black and white as its two colours.
    const uint8_t* rgb = bpp == 1 ? kPalette16[i ? 15 : 0] : kPalette16[i];
    out.push_back(static_cast<char>(rgb[2]));
    out.push_back(static_cast<char>(rgb[1]));
    out.push_back(static_cast<char>(rgb[0]));
    out.push_back(0);
  }
  auto index = [&](int v) {
    if (v == kTransparent) return 0;
    if (bpp == 1) {
      if (v != 0 && v != 15) fail(pic.path + ": a monochrome picture has only 0, F and '.'");
      return v ? 1 : 0;
    }
    return v;
  };
  // XOR bits, bottom row first.
  for (int y = pic.height - 1; y >= 0; --y) {
    std::string row(row_bytes(pic.width, bpp), '\0');
    for (int x = 0; x < pic.width; ++x) {
      int bit = x * bpp;
      int v = index(pic.pixels[y * pic.width + x]);
      row[bit / 8] |= static_cast<char>(v << (8 - bpp - bit % 8));
    }
    out += row;
  }
  // AND mask: set where transparent.
  for (int y = pic.height - 1; y >= 0; --y) {
    std::string row(row_bytes(pic.width, 1), '\0');
    for (int x = 0; x < pic.width; ++x)
      if (pic.pixels[y * pic.width + x] == kTransparent)
        row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail(path + ": cannot write");
}

// The picture with the palette's colours, transparent pixels fully transparent, enlarged
// `factor` times: the same image the desktop shows for the program in its menus.
void write_png(const std::string& path, const Picture& pic, int factor) {
  std::vector<uint32_t> argb;
  for (int v : pic.pixels) {
    const uint8_t* rgb = kPalette16[v == kTransparent ? 0 : v];
    argb.push_back(v == kTransparent ? 0 : 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
  }
  argb = user::scale_pixels(argb, pic.width, pic.height, factor);
  if (argb.empty()) fail(pic.path + ": cannot enlarge " + std::to_string(factor) + " times");
  std::vector<uint8_t> rgba;
  for (uint32_t p : argb)
    rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pic.width * factor);
  image.height = static_cast<png_uint_32>(pic.height * factor);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
    fail(path + ": " + image.message);
}

int number(const char* s) {
  char* end;
  long v = std::strtol(s, &end, 10);
  if (*end || v < 0 || v > 0xFFFF) fail(std::string("bad number '") + s + "'");
  return static_cast<int>(v);
}

[[noreturn]] void usage() {
  fail(
      "usage: icongen icon DEPTH OUT.ico PICTURE... | icongen cursor HX HY OUT.cur PICTURE | "
      "icongen png OUT.png PICTURE [FACTOR]");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage();
  std::string kind = argv[1];
  std::vector<Picture> pictures;
  std::vector<std::string> images;
  std::string out_path;
  int bpp = 1, hx = 0, hy = 0;
  bool cursor = kind == "cursor";
  if (kind == "png") {
    if (argc != 4 && argc != 5) usage();
    write_png(argv[2], read_picture(argv[3]), argc == 5 ? number(argv[4]) : 1);
    return 0;
  }
  if (kind == "icon" && argc >= 5) {
    bpp = number(argv[2]);
    if (bpp != 1 && bpp != 4) fail("DEPTH is 1 or 4");
    out_path = argv[3];
    for (int i = 4; i < argc; ++i) pictures.push_back(read_picture(argv[i]));
  } else if (cursor && argc == 6) {
    hx = number(argv[2]);
    hy = number(argv[3]);
    out_path = argv[4];
    pictures.push_back(read_picture(argv[5]));
    if (hx >= pictures[0].width || hy >= pictures[0].height) fail("hotspot outside the picture");
  } else {
    usage();
  }
  for (const Picture& pic : pictures) images.push_back(encode(pic, bpp));

  // ICONDIR, one 16-byte entry per image, then the images.
  std::string file;
  put16(&file, 0);
  put16(&file, cursor ? 2 : 1);
  put16(&file, static_cast<unsigned>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const Picture& pic = pictures[i];
    file.push_back(static_cast<char>(pic.width & 0xFF));  // 256 is written as 0
    file.push_back(static_cast<char>(pic.height & 0xFF));
    file.push_back(static_cast<char>(bpp < 8 ? 1 << bpp : 0));
    file.push_back(0);
    if (cursor) {
      put16(&file, hx);
      put16(&file, hy);
    } else {
      put16(&file, 1);    // planes
      put16(&file, bpp);  // bits per pixel
    }
    put32(&file, static_cast<uint32_t>(images[i].size()));
    put32(&file, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  write_file(out_path, file);
  return 0;
}
