// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/pe_imports.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

/// A PE image read whole, with the offsets of the headers the import tables are found through.
class PeImage {
public:
  explicit PeImage(const std::filesystem::path& file) : name_(file.string()) {
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The DOS header keeps the offset of the PE header at 0x3C. A file that could not be opened
    // leaves no bytes, so this first read already throws.
    const std::uint32_t header = u32(0x3C);
    if (bytes_.size() < 2 || bytes_[0] != 'M' || bytes_[1] != 'Z' || u32(header) != 0x00004550) {
      throw std::runtime_error(name_ + " is no PE image");
    }
    // Offsets from the PE header count its 4-byte signature: the 20-byte COFF header follows, then
    // the optional header at 24. The section table starts after the optional header, whose size is
    // variable and is read at 20.
    sectionCount_ = u16(header + 6);
    const std::uint32_t optionalHeader = header + 24;
    sections_ = optionalHeader + u16(header + 20);
    const bool pe32Plus = u16(optionalHeader) == 0x20B;
    // PE32+ has wider address and size fields, which push the data directories from 96 to 112.
    dataDirectories_ = optionalHeader + (pe32Plus ? 112 : 96);
  }

  /// The file offset of the data directory entry `index`, or 0 for an empty one.
  std::uint32_t directory(int index) const { return offsetOf(u32(dataDirectories_ + 8 * index)); }

  // Turns an address of the loaded image into a file offset through the section that holds it:
  // with a section loaded at 0x2000 and stored at 0x600, 0x2010 becomes 0x610. Zero stays zero and
  // means absent.
  std::uint32_t offsetOf(std::uint32_t rva) const {
    if (rva == 0) {
      return 0;
    }
    for (std::uint32_t section = 0; section < sectionCount_; ++section) {
      const std::uint32_t entry = sections_ + 40 * section;
      const std::uint32_t start = u32(entry + 12);
      // The sizes in memory and in the file can differ either way; the larger one decides what
      // belongs to the section.
      const std::uint32_t size = std::max(u32(entry + 8), u32(entry + 16));
      if (rva >= start && rva < start + size) {
        return rva - start + u32(entry + 20);
      }
    }
    throw std::runtime_error(name_ + ": address outside every section");
  }

  // Put together byte by byte, low byte first, so neither the host's byte order nor alignment
  // matters.
  std::uint32_t u32(std::uint32_t at) const {
    check(at + 4);
    return static_cast<std::uint32_t>(byte(at)) | static_cast<std::uint32_t>(byte(at + 1)) << 8U |
           static_cast<std::uint32_t>(byte(at + 2)) << 16U | static_cast<std::uint32_t>(byte(at + 3)) << 24U;
  }

  std::string text(std::uint32_t at) const {
    std::string result;
    // The bound is checked before each byte is read, so a name without its final zero throws at
    // the end of the file.
    for (check(at + 1); bytes_[at] != '\0'; check(++at + 1)) {
      result.push_back(static_cast<char>(std::tolower(byte(at))));
    }
    return result;
  }

private:
  std::uint16_t u16(std::uint32_t at) const {
    check(at + 2);
    return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8U);
  }
  // Does no check of its own: callers call check() first. The cast keeps bytes from 0x80 up from
  // turning negative in the shifts and in tolower.
  unsigned char byte(std::uint32_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  void check(std::uint32_t end) const {
    if (end > bytes_.size()) {
      throw std::runtime_error(name_ + " ends inside its headers");
    }
  }

  std::string name_;
  std::vector<char> bytes_;
  std::uint32_t sectionCount_ = 0;
  std::uint32_t sections_ = 0;
  std::uint32_t dataDirectories_ = 0;
};

} // namespace

std::set<std::string> importedDlls(const std::filesystem::path& file) {
  constexpr int importDirectory = 1;
  constexpr std::uint32_t descriptorSize = 20;
  constexpr std::uint32_t nameField = 12;
  const PeImage image(file);
  std::set<std::string> names;
  // An image without an import directory gives 0 here, which skips the loop and returns an empty
  // set.
  const std::uint32_t table = image.directory(importDirectory);
  // The table ends at a descriptor whose name is 0.
  for (std::uint32_t entry = table; table != 0 && image.u32(entry + nameField) != 0; entry += descriptorSize) {
    // The name field holds an image address, not a file offset, hence the second conversion. A DLL
    // named by several descriptors appears once.
    names.insert(image.text(image.offsetOf(image.u32(entry + nameField))));
  }
  return names;
}
