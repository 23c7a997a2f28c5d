#pragma once

#include <string>
#include <vector>

#include "tools/include_rules/include_rules.h"

// Every address of the service's REST back end is built by the URL builder
// (brenk_common/api/service_url.h: apiUrl, serviceUrl, PathId, ApiQuery): program code writes no
// "/go-api/..." text of its own. The stand-in and the checker, which name the routes they serve
// or check, are not program code.
namespace includerules {

// The string literals of one file that spell a service path, outside the URL builder, the
// stand-in and the checker.
std::vector<Violation> checkServicePaths(const std::string& file, const std::string& content);

}  // namespace includerules
