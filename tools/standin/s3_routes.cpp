#include <chrono>

#include "tools/standin/s3_signature.h"
#include "tools/standin/srp_verifier.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

void sendS3Error(Response& res, int status, const std::string& code, const std::string& message) {
  res.status = status;
  res.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" + message +
                      "</Message></Error>",
                  "application/xml");
}

int64_t nowEpochSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Path-style object storage under "/s3/<bucket>/<key>": PUT, GET and HEAD of objects. Every
// request must carry a valid Signature Version 4 (in the Authorization header or pre-signed in
// the query) made with the stand-in's storage key or with credentials the identity endpoints
// issued and that have not expired; anything else is refused with S3's error answer.
void registerS3Routes(StandinServer& server) {
  ObjectStore* objects = &server.objects();
  StandinServer* self = &server;

  auto check = [self](const Request& req, Response& res) {
    s3sig::Incoming in;
    in.method = req.method;
    in.rawTarget = req.target;
    in.header = [&req](const std::string& name) { return req.get_header_value(name.c_str()); };
    in.body = req.body;
    const auto& options = self->options();
    auto secretFor = [self, &options](const std::string& keyId) -> std::optional<std::string> {
      if (!options.s3AccessKeyId.empty() && keyId == options.s3AccessKeyId) return options.s3SecretKey;
      return self->identity().secretKeyFor(keyId);
    };
    const auto verdict = s3sig::verify(in, secretFor, self->identity().settings().region, nowEpochSeconds());
    if (!verdict.ok()) {
      self->log("s3: refused " + req.method + " " + req.path + ": " + verdict.code);
      sendS3Error(res, verdict.status, verdict.code, verdict.message);
      return false;
    }
    return true;
  };

  const std::string object = R"(/s3/([^/]+)/(.+))";

  server.addRoute("PUT", object, [objects, check](const Request& req, Response& res, const Params& p) {
    if (!check(req, res)) return;
    objects->put(p[0], p[1], req.body);
    res.status = 200;
    res.set_header("ETag", "\"" + toHex(sha256(req.body)).substr(0, 32) + "\"");
  }, StandinServer::Access::open);

  // HEAD answers as GET does; the server leaves the body out.
  auto read = [objects, check]() {
    return [objects, check](const Request& req, Response& res, const Params& p) {
      if (!check(req, res)) return;
      auto bytes = objects->get(p[0], p[1]);
      if (!bytes) {
        sendS3Error(res, 404, "NoSuchKey", "The specified key does not exist.");
        return;
      }
      res.status = 200;
      res.set_content(*bytes, "application/octet-stream");
    };
  };
  server.addRoute("GET", object, read(), StandinServer::Access::open);
  server.addRoute("HEAD", object, read(), StandinServer::Access::open);
}

void putStoredObject(StandinServer& server, const std::string& bucket, const std::string& key,
                     const std::string& bytes) {
  server.objects().put(bucket, key, bytes);
}

}  // namespace standin
