// A small reader of 32-bit Windows executables for the resource tests: the headers the
// system checks before it runs one (machine, optional header, subsystem) and the
// resource directory, read into the same list of resources as a .res file gives, and
// written back as a .res image. Throws std::runtime_error on malformed data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/resources/res_reader.h"

namespace resreader {

inline bool is_pe(const Bytes& file) {
  return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

struct PeImage {
  uint16_t machine = 0;    // 0x014C: i386
  uint32_t timestamp = 0;  // of the file header; 0 when the linker wrote none
  uint16_t magic = 0;      // 0x010B: PE32
  uint16_t subsystem = 0;
  std::vector<Resource> resources;  // in directory order: type, name, language
};

namespace pe_detail {

struct Section {
  uint32_t rva, virtual_size, raw_size, raw_offset;
};

// The file offset of `size` bytes at `rva`, which must lie in one section's raw data.
inline size_t file_offset(const std::vector<Section>& sections, uint32_t rva, uint32_t size) {
  for (const Section& s : sections) {
    uint32_t length = std::min(s.virtual_size ? s.virtual_size : s.raw_size, s.raw_size);
    if (rva >= s.rva && rva - s.rva <= length && size <= length - (rva - s.rva))
      return s.raw_offset + (rva - s.rva);
  }
  throw std::runtime_error("address outside the sections");
}

struct DirectoryReader {
  const Bytes& file;
  size_t base;   // file offset of the resource directory
  size_t limit;  // its size
  int depth = 0;

  Cursor at(uint32_t offset) const {
    if (offset >= limit) throw std::runtime_error("resource directory offset out of range");
    Cursor c{file.data(), base + limit};
    c.pos = base + offset;
    return c;
  }
  std::string entry_name(uint32_t name) const {
    if (!(name & 0x80000000u)) return "#" + std::to_string(name & 0xFFFF);
    Cursor c = at(name & 0x7FFFFFFFu);
    uint16_t n = c.u16();
    std::string text;
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t unit = c.u16();
      if (unit >= 0x80) throw std::runtime_error("non-ASCII resource name");
      text += static_cast<char>(unit);
    }
    return text;
  }
};

}  // namespace pe_detail

inline PeImage parse_pe(const Bytes& file) {
  using namespace pe_detail;
  PeImage image;
  Cursor c{file.data(), file.size()};
  if (!is_pe(file)) throw std::runtime_error("not an MZ executable");
  c.pos = 0x3C;
  c.pos = c.u32();
  if (c.u32() != 0x00004550) throw std::runtime_error("no PE signature");
  image.machine = c.u16();
  uint16_t section_count = c.u16();
  image.timestamp = c.u32();
  c.pos += 8;
  uint16_t optional_size = c.u16();
  c.u16();  // characteristics
  size_t optional = c.pos;
  image.magic = c.u16();
  if (image.magic != 0x010B) throw std::runtime_error("not a PE32 optional header");
  c.pos = optional + 68;
  image.subsystem = c.u16();
  c.pos = optional + 92;
  uint32_t directory_count = c.u32();
  uint32_t resource_rva = 0, resource_size = 0;
  if (directory_count > 2) {
    c.pos = optional + 96 + 2 * 8;
    resource_rva = c.u32();
    resource_size = c.u32();
  }
  c.pos = optional + optional_size;
  std::vector<Section> sections;
  for (int i = 0; i < section_count; ++i) {
    size_t at = c.pos;
    c.pos = at + 8;
    Section s;
    s.virtual_size = c.u32();
    s.rva = c.u32();
    s.raw_size = c.u32();
    s.raw_offset = c.u32();
    if (s.raw_offset > file.size() || s.raw_size > file.size() - s.raw_offset)
      throw std::runtime_error("section beyond the file");
    sections.push_back(s);
    c.pos = at + 40;
  }
  if (resource_rva == 0) return image;

  DirectoryReader dir{file, file_offset(sections, resource_rva, resource_size), resource_size};
  // Three levels, type, name and language; a leaf is a data entry whose data is given by
  // its address in the image.
  std::string path[2];
  auto walk = [&](auto&& self, uint32_t offset, int level) -> void {
    if (level > 2) throw std::runtime_error("resource directory deeper than three levels");
    Cursor d = dir.at(offset);
    d.pos += 12;
    int count = d.u16() + d.u16();
    for (int i = 0; i < count; ++i) {
      uint32_t name = d.u32(), target = d.u32();
      bool subdirectory = (target & 0x80000000u) != 0;
      if (subdirectory != (level < 2)) throw std::runtime_error("resource directory misshapen");
      if (level < 2) {
        path[level] = dir.entry_name(name);
        self(self, target & 0x7FFFFFFFu, level + 1);
        continue;
      }
      Cursor leaf = dir.at(target);
      uint32_t data_rva = leaf.u32(), data_size = leaf.u32();
      size_t from = file_offset(sections, data_rva, data_size);
      Resource r;
      r.type = path[0];
      r.name = path[1];
      if (name & 0x80000000u) throw std::runtime_error("a language given by name");
      r.language = static_cast<uint16_t>(name);
      r.data.assign(file.begin() + from, file.begin() + from + data_size);
      image.resources.push_back(std::move(r));
    }
  };
  walk(walk, 0, 0);
  return image;
}

// The resources as a .res image (the empty first entry, then one entry each); types and
// names must be ordinals.
inline Bytes write_res(const std::vector<Resource>& resources) {
  Bytes out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto ordinal = [&](const std::string& field) {
    if (field.size() < 2 || field[0] != '#') throw std::runtime_error("not an ordinal: " + field);
    u16(0xFFFF);
    u16(static_cast<uint32_t>(std::stoul(field.substr(1))));
  };
  auto entry = [&](const std::string& type, const std::string& name, uint16_t flags,
                   uint16_t language, const Bytes& data) {
    u32(static_cast<uint32_t>(data.size()));
    u32(32);  // header size: two DWORDs, two ordinals, five more fields
    ordinal(type);
    ordinal(name);
    u32(0);
    u16(flags);
    u16(language);
    u32(0);
    u32(0);
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  };
  entry("#0", "#0", 0, 0, Bytes());
  for (const Resource& r : resources) entry(r.type, r.name, 0x1030, r.language, r.data);
  return out;
}

}  // namespace resreader
