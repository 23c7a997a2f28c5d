#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brenk::channel {

// A reply to one message: the encoded bytes; empty when nobody handles the channel or the
// method is not implemented.
using BinaryReply = std::function<void(const uint8_t* data, size_t size)>;
// Handles one message; must call `reply` exactly once.
using BinaryMessageHandler = std::function<void(const uint8_t* data, size_t size, BinaryReply reply)>;

// Carries encoded messages to the handler of a named channel and their replies back.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  virtual void send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply) = 0;
  // Installs (or, with an empty handler, removes) the handler of `channel`.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace brenk::channel
