#include "tools/include_rules/json_parse_rule.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

namespace includerules {

namespace {

// Whether the identifier characters ending at the "R" at `at` are a raw string's prefix.
bool rawStringPrefix(const std::string& text, size_t at) {
  size_t begin = at;
  while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_')) --begin;
  const std::string prefix = text.substr(begin, at + 1 - begin);
  return prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
}

// The text with comments and string and character literals blanked out (line breaks kept), so
// that only code is searched and line numbers stay.
std::string codeOnly(const std::string& text) {
  std::string out = text;
  auto blank = [&out](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.size(); ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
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
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open + 1);
      const size_t stop = end == std::string::npos ? text.size() : end + close.size();
      blank(i, stop);
      i = stop;
    } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A literal up to its unescaped closing quote; a digit separator (1'000) is no quote.
      size_t k = i + 1;
      while (k < text.size() && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& limitedJsonReaders() {
  static const std::vector<std::string> files{"brenk_common/utils/json.cpp", "tools/standin/json_reader.cpp"};
  return files;
}

std::vector<Violation> checkJsonParsing(const std::string& file, const std::string& content) {
  std::vector<Violation> out;
  const auto& readers = limitedJsonReaders();
  if (std::find(readers.begin(), readers.end(), file) != readers.end()) return out;
  // The library's types by their usual names (nlohmann::json, ordered_json, basic_json<...>, and
  // aliases ending in "Json" such as brenk::Json); the project's own reader is brenk::json::parse.
  static const std::regex libraryParse(
      R"((\bnlohmann\s*::\s*(?:ordered_)?json|\b\w*Json|\b\w*_json|\bbasic_json\s*<[^<>;]*>)\s*::\s*parse\s*\()");
  // A file that names the library's type "json" makes json::parse the library's too.
  static const std::regex jsonAlias(R"(\busing\s+(?:nlohmann\s*::\s*json\s*;|json\s*=\s*nlohmann\b))");
  static const std::regex aliasParse(R"(\bjson\s*::\s*parse\s*\()");
  const std::string code = codeOnly(content);
  const bool aliased = std::regex_search(code, jsonAlias);
  std::stringstream lines(code);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::smatch match;
    if (std::regex_search(line, match, libraryParse) || (aliased && std::regex_search(line, match, aliasParse))) {
      Violation violation{file, number, match[0].str(),
                          "parses text with the JSON library itself; read it with the limited reader "
                          "(brenk::json::parse, or standin::parseJson in the stand-in)"};
      violation.isInclude = false;
      out.push_back(std::move(violation));
    }
  }
  return out;
}

}  // namespace includerules
