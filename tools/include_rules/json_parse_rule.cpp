#include "tools/include_rules/json_parse_rule.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "tools/include_rules/source_text.h"

namespace includerules {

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
  const std::string code = splitSource(content).code;
  const bool aliased = std::regex_search(code, jsonAlias);
  std::stringstream lines(code);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Every match holds "parse"; the regular expressions are slow, so other lines skip them.
    if (line.find("parse") == std::string::npos) continue;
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
