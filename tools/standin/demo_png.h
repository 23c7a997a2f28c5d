#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// A PNG file of an 8-bit RGB picture (`rgb`: width × height × 3 bytes, row by row). The image
// data is a zlib stream of stored (uncompressed) deflate blocks, so no compression library is
// needed; the files are small test pictures.
std::string encodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace standin
