/*
 * Puts the two JSON services of one IdentityPool on the HTTP server. Both share one handler, which
 * takes the operation name from the target header, parses the body, passes both to the pool member
 * function chosen at registration, and turns an IdentityFault into a status, an error header and a
 * JSON body.
 */
#include "tools/standin/standin_server.h"
#include "tools/standin/json_reader.h"

namespace standin {

namespace {

// The JSON protocol of the identity services: POST with "X-Amz-Target: <service>.<operation>".
void serveJsonProtocol(StandinServer& server, const std::string& path, const std::string& service,
                       Json (IdentityPool::*call)(const std::string&, const Json&)) {
  // The handler keeps this bare pointer, so the pool must outlive the route.
  IdentityPool* pool = &server.identity();
  server.addRoute("POST", path, [pool, service, call](const Request& req, Response& res, const Params&) {
    auto fail = [&res](const IdentityFault& f) {
      res.status = f.status;
      res.set_header("x-amzn-ErrorType", f.type);
      res.set_content(Json{{"__type", f.type}, {"message", f.message}}.dump(), "application/x-amz-json-1.1");
    };
    const std::string target = req.get_header_value("X-Amz-Target");
    // The dot is part of the prefix, so a longer service name that merely starts the same way is
    // refused. "AWSCognitoIdentityService.X" passes "X" to the pool.
    if (target.rfind(service + ".", 0) != 0) {
      fail({400, "UnknownOperationException", "Unknown target " + target});
      return;
    }
    Json body;
    try {
      body = parseJson(req.body);
    } catch (const Json::exception&) {
      fail({400, "SerializationException", "The request body is not JSON."});
      return;
    }
    try {
      const Json answer = (pool->*call)(target.substr(service.size() + 1), body);
      res.status = 200;
      res.set_content(answer.dump(), "application/x-amz-json-1.1");
    } catch (const IdentityFault& f) {
      fail(f);
    }
  }, StandinServer::Access::open);
}

}  // namespace

// The user-pool API under /cognito-idp and the identity-pool API under /cognito-identity.
void registerIdentityRoutes(StandinServer& server) {
  serveJsonProtocol(server, "/cognito-idp/?", "AWSCognitoIdentityProviderService", &IdentityPool::userPoolCall);
  serveJsonProtocol(server, "/cognito-identity/?", "AWSCognitoIdentityService", &IdentityPool::identityCall);
}

}  // namespace standin
