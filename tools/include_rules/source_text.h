#pragma once

#include <string>
#include <vector>

namespace includerules {

// A string literal of a source file and the line it starts on.
struct StringLiteral {
  int line = 0;
  std::string text;  // as written between the quotes (escapes kept)
};

// A C++ source text taken apart for the rules that read code: the code with comments and string
// and character literals blanked out (line breaks kept, so line numbers stay), and the string
// literals on their own.
struct SourceText {
  std::string code;
  std::vector<StringLiteral> literals;
};

SourceText splitSource(const std::string& text);

}  // namespace includerules
