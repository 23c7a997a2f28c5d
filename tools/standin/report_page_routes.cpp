/*
 * Serves one stored report as an HTML page to a holder of an accepted access token. The route is
 * registered as open, so the handler checks the token itself and does so before touching the
 * store. The stored Markdown then goes line by line through the body builder, which escapes text
 * before wrapping it in tags.
 */
#include <sstream>

#include "route_support.h"
#include "standin_server.h"

namespace standin {

namespace {

// Works one character at a time, so the ampersand of an entity it has just written is not escaped
// again: "a<b" becomes "a&lt;b".
std::string reportPageEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The report's Markdown as simple HTML: headings by their "#" markers, other lines as text.
std::string reportPageBody(const std::string& markdown) {
  std::ostringstream html;
  std::istringstream lines(markdown);
  std::string line;
  while (std::getline(lines, line)) {
    size_t level = 0;
    while (level < line.size() && level < 6 && line[level] == '#') ++level;
    // "## Findings" gives level 2 and the text from index 3. "#tag" has no space after its marker,
    // and seven marks stop the count at 6 with another "#" next, so both become paragraphs with
    // their marks kept.
    if (level > 0 && level < line.size() && line[level] == ' ') {
      html << "<h" << level << ">" << reportPageEscaped(line.substr(level + 1)) << "</h" << level << ">\n";
    } else if (!line.empty()) {
      html << "<p>" << reportPageEscaped(line) << "</p>\n";
    }
  }
  return html.str();
}

}  // namespace

// The web app's report page: opens for a signed-in user's live access token in the "token"
// query parameter and shows the report's rendered Markdown.
void registerReportPageRoutes(StandinServer& server) {
  StandinServer* self = &server;
  server.addRoute(
      "GET", R"(/reports/([^/]+))",
      [self](const Request& req, Response& res, const Params& p) {
        const std::string token = req.has_param("token") ? req.get_param_value("token") : std::string();
        if (token.empty() || !self->identity().acceptsAccessToken(token)) {
          res.status = 401;
          res.set_content("<html><body><p>Sign in to view this report.</p></body></html>", "text/html; charset=utf-8");
          return;
        }
        const auto report = self->store().get("reports", p[0]);
        if (!report) {
          res.status = 404;
          res.set_content("<html><body><p>Report not found.</p></body></html>", "text/html; charset=utf-8");
          return;
        }
        const std::string markdown = report->value("renderedMarkdown", std::string());
        res.status = 200;
        // Keeps browsers and proxies from storing a page that was opened with a token.
        res.set_header("Cache-Control", "no-store");
        res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>Report</title></head><body>\n" +
                            reportPageBody(markdown) + "</body></html>\n",
                        "text/html; charset=utf-8");
      },
      StandinServer::Access::open);
}

}  // namespace standin
