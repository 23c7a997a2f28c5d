/*
 * Reads a whole demo file, byte for byte, from a directory fixed at compile time; a file that
 * cannot be opened is reported on stderr and gives none, which differs from an empty file's empty
 * string.
 */
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/standin/demo_seed.h"

#ifndef KESTROVA_STANDIN_DEMO_DIR
#define KESTROVA_STANDIN_DEMO_DIR "tools/standin/demo"
#endif

namespace standin {

std::optional<std::string> readDemoFile(const std::string& fileName) {
  std::ifstream in(std::string(KESTROVA_STANDIN_DEMO_DIR) + "/" + fileName, std::ios::binary);
  if (!in) {
    std::cerr << "demo seed: " << fileName << " not found in " << KESTROVA_STANDIN_DEMO_DIR << "\n";
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace standin
