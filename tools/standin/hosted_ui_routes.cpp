/*
 * Serves the browser side of an OAuth authorisation-code sign-in and leaves the decisions to the
 * IdentityPool. The authorise page links to the login step with the same query, login redirects
 * with a code or an error, and the token endpoint swaps the code for tokens. The handlers hold a
 * pointer to the pool, which must outlive them.
 */
#include "tools/standin/html_text.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

// emplace keeps the first value met for a key, so "a=1&a=2" yields 1 for a.
std::map<std::string, std::string> firstValues(const httplib::Params& params) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : params) out.emplace(key, value);
  return out;
}

// The body is inserted as it is, so callers must pass request values through htmlEscape first.
void page(Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>Kestrova sign-in (stand-in)</title>"
                  "</head><body style=\"font-family:sans-serif;margin:3em\">" +
                      body + "</body></html>",
                  "text/html; charset=utf-8");
}

}  // namespace

// The hosted sign-in pages: the authorisation page (one link that signs the stand-in's demo
// account in), the sign-in step that redirects to the loopback address with a code, and the
// token endpoint that exchanges the code (PKCE checked).
void registerHostedUiRoutes(StandinServer& server) {
  IdentityPool* pool = &server.identity();
  server.addRoute("GET", "/hosted-ui/oauth2/authorize", [pool](const Request& req, Response& res, const Params&) {
    const auto query = firstValues(req.params);
    if (auto problem = pool->checkAuthorizeRequest(query)) {
      page(res, 400, "<p>Sign-in request refused: " + htmlEscape(*problem) + "</p>");
      return;
    }
    // The raw query is carried over unchanged, keeping its percent-encoding, so login sees the
    // same parameters.
    const auto q = req.target.find('?');
    const std::string link = "/hosted-ui/login" + (q == std::string::npos ? std::string() : req.target.substr(q));
    const std::string provider = req.get_param_value("identity_provider");
    page(res, 200,
         "<h1>Sign in</h1>" +
             (provider.empty() ? std::string() : "<p>Provider: " + htmlEscape(provider) + "</p>") +
             "<p><a id=\"sign-in\" href=\"" + htmlEscape(link) + "\">Sign in as " +
             htmlEscape(pool->settings().hostedUiEmail) + "</a></p>");
  }, StandinServer::Access::open);
  server.addRoute("GET", "/hosted-ui/login", [pool](const Request& req, Response& res, const Params&) {
    const auto query = firstValues(req.params);
    // Checked again because login can be opened directly, and completeAuthorize relies on a
    // redirect address that has passed.
    if (auto problem = pool->checkAuthorizeRequest(query)) {
      page(res, 400, "<p>Sign-in request refused: " + htmlEscape(*problem) + "</p>");
      return;
    }
    res.status = 302;
    res.set_header("Location", pool->completeAuthorize(query));
  }, StandinServer::Access::open);
  server.addRoute("POST", "/hosted-ui/oauth2/token", [pool](const Request& req, Response& res, const Params&) {
    httplib::Params form;
    httplib::detail::parse_query_text(req.body, form);
    auto [status, answer] = pool->exchangeCode(firstValues(form));
    res.set_header("Cache-Control", "no-store");
    StandinServer::sendJson(res, status, answer);
  }, StandinServer::Access::open);
}

}  // namespace standin
