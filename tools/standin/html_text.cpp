/*
 * Replaces five HTML-special characters in a single pass over the input, so the ampersands it
 * inserts are not escaped again.
 */
#include "tools/standin/html_text.h"

namespace standin {

std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace standin
