#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "method_channel/binary_messenger.h"
#include "method_channel/encodable_value.h"
#include "method_channel/standard_codec.h"

namespace brenk::channel {

// The answer to one method call. Exactly one of success, error or notImplemented is sent; later
// calls are ignored, and a result dropped without an answer answers not implemented.
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const EncodableValue& value = EncodableValue());
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = EncodableValue());
  void notImplemented();
  bool answered() const { return !reply_; }

 private:
  void send(const std::vector<uint8_t>& bytes);
  BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// What came back for an invoked method.
struct MethodReply {
  enum class Kind { Success, Error, NotImplemented, Malformed };
  Kind kind = Kind::NotImplemented;
  EncodableValue value;                // Success
  std::string code;                    // Error
  std::optional<std::string> message;  // Error; Malformed: why the reply did not decode
  EncodableValue details;              // Error
};

MethodReply decodeMethodReply(const uint8_t* data, size_t size);

// A named channel of method calls over a messenger, with the standard method codec. The handler
// installed by setMethodCallHandler stays with the messenger after the channel object is gone.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name) : messenger_(messenger), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setMethodCallHandler(MethodCallHandler handler);
  void invokeMethod(const std::string& method, const EncodableValue& arguments,
                    std::function<void(MethodReply)> onReply);

 private:
  BinaryMessenger& messenger_;
  std::string name_;
};

}  // namespace brenk::channel
