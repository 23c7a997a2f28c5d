/*
 * Splits C++ text into blanked code and a list of string literals. splitSource goes through once
 * from left to right, and whichever comment or literal starts first takes everything up to its own
 * end, so "//" inside a string opens no comment. Characters are blanked one for one, so offsets in
 * the code and in the text stay equal.
 */
#include "tools/include_rules/source_text.h"

#include <algorithm>
#include <cctype>

namespace includerules {

namespace {

// Whether the identifier characters ending at the "R" at `at` are a raw string's prefix.
bool rawStringPrefix(const std::string& text, size_t at) {
  // Walks back over the whole identifier, so u8R passes while a macro name that merely ends in R
  // does not.
  size_t begin = at;
  while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_')) --begin;
  const std::string prefix = text.substr(begin, at + 1 - begin);
  return prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
}

}  // namespace

SourceText splitSource(const std::string& text) {
  SourceText out{text, {}};
  auto blank = [&out](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.code.size(); ++k) {
      if (out.code[k] != '\n') out.code[k] = ' ';
    }
  };
  auto lineAt = [&text](size_t at) { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')); };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const size_t end = text.find('\n', i);
      const size_t stop = end == std::string::npos ? text.size() : end;
      blank(i, stop);
      i = stop;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? text.size() : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' && rawStringPrefix(text, i)) {
      // R"delimiter( ... )delimiter"
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      // For R"x(a)x" the close is )x" and so a )" inside the text does not end the literal.
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      const size_t stop = end == std::string::npos ? text.size() : end + close.size();
      const size_t inner = end == std::string::npos ? text.size() : end;
      out.literals.push_back({lineAt(i), text.substr(open + 1, inner - open - 1)});
      blank(i, stop);
      i = stop;
    } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A literal up to its unescaped closing quote; a digit separator (1'000) is no quote.
      size_t k = i + 1;
      while (k < text.size() && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      // A backslash as the last character carries k one past the end of the text, hence the min.
      if (c == '"') out.literals.push_back({lineAt(i), text.substr(i + 1, std::min(k, text.size()) - i - 1)});
      // An unclosed literal stops at the line break; k + 1 steps over it, and blank leaves it in
      // place.
      blank(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace includerules
