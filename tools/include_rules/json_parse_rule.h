#pragma once

#include <string>
#include <vector>

#include "tools/include_rules/include_rules.h"

// Text from outside (replies, files, request bodies) is read as JSON only through the limited
// readers, which refuse deep nesting before a value exists and turn malformed text into the
// reader's own failure. The JSON library's parse is called in those readers and nowhere else.
namespace includerules {

// The files that may call the JSON library's parse: the program's reader and the stand-in's.
const std::vector<std::string>& limitedJsonReaders();

// The calls of the JSON library's parse in one file (path relative to the repository root),
// outside comments and string literals; none for a limited reader itself.
std::vector<Violation> checkJsonParsing(const std::string& file, const std::string& content);

}  // namespace includerules
