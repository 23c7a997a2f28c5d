#pragma once

#include <string>

namespace standin {

// `text` for an HTML page: "&", "<", ">", '"' and "'" written as entities.
std::string htmlEscape(const std::string& text);

}  // namespace standin
