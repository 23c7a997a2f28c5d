/*
 * Reports the string literals of program code that contain the service's path text, taking them
 * from splitSource so that comments do not count.
 */
#include "tools/include_rules/service_path_rule.h"

#include "tools/include_rules/source_text.h"

namespace includerules {

std::vector<Violation> checkServicePaths(const std::string& file, const std::string& content) {
  std::vector<Violation> out;
  if (file == "brenk_common/api/service_url.cpp" || file.rfind("tools/", 0) == 0) return out;
  for (const StringLiteral& literal : splitSource(content).literals) {
    if (literal.text.find("/go-api") == std::string::npos) continue;
    Violation violation{file, literal.line, "\"" + literal.text + "\"",
                        "a service path written by hand; build it with the URL builder (apiUrl, serviceUrl, PathId)"};
    // Keeps Violation::text from printing "#include " before the literal.
    violation.isInclude = false;
    out.push_back(std::move(violation));
  }
  return out;
}

}  // namespace includerules
