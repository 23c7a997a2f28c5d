#pragma once

// Plain C++ (no Qt) so the fuzz target builds it alone.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brenk {

// A stream the reader refuses to go on with.
class EventStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A byte sequence of a stream that is not well-formed UTF-8 (overlong forms, surrogates, code
// points above U+10FFFF, stray continuation bytes, a sequence cut off at the end).
class MalformedUtf8Error : public EventStreamError {
 public:
  explicit MalformedUtf8Error(std::size_t offset)
      : EventStreamError("Malformed UTF-8 in the stream at byte " + std::to_string(offset)), offset_(offset) {}
  // Offset of the first bad byte, counted from the start of the stream.
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// A line or an event (the lines up to the next empty one) longer than the reader allows.
class EventStreamTooLongError : public EventStreamError {
 public:
  using EventStreamError::EventStreamError;
};

// Splits the body of a server-sent-event stream into lines as its bytes arrive. A line ends at
// LF, CR LF or CR; a CR that ends one chunk and an LF that starts the next are one line end.
// The bytes are checked as strict UTF-8 as they arrive, so a malformed sequence is reported in
// the chunk that holds it, even before its line is complete. Lines come back without their line
// end, as valid UTF-8. A line longer than `maxLineBytes`, or an event whose lines together
// exceed `maxEventBytes`, raises EventStreamTooLongError, so a hostile stream cannot grow memory
// without limit.
class EventStreamLineReader {
 public:
  static constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;   // 1 MiB
  static constexpr std::size_t kMaxEventBytes = std::size_t(16) << 20;  // 16 MiB

  explicit EventStreamLineReader(std::size_t maxLineBytes = kMaxLineBytes, std::size_t maxEventBytes = kMaxEventBytes)
      : maxLine_(maxLineBytes), maxEvent_(maxEventBytes) {}

  // The complete lines of the bytes so far. Raises MalformedUtf8Error or EventStreamTooLongError;
  // after that the reader is spent and every further call raises the same error.
  std::vector<std::string> feed(std::string_view bytes);
  // The end of the stream: the unfinished last line, if any (a stream may end without a line
  // end). Raises MalformedUtf8Error when the stream ends inside a multi-byte sequence.
  std::vector<std::string> finish();
  // Bytes held for a line not finished yet.
  std::size_t pendingSize() const { return line_.size(); }

 private:
  void checkByte(unsigned char byte);
  void endLine(std::vector<std::string>& lines);
  [[noreturn]] void fail(const EventStreamError& error);
  [[noreturn]] void rethrowFailure() const;

  std::size_t maxLine_;
  std::size_t maxEvent_;
  std::size_t eventBytes_ = 0;  // bytes of the current event's lines so far
  bool tooLong_ = false;
  std::string failure_;

  std::string line_;
  bool afterCr_ = false;       // the last byte seen was a CR
  int continuationLeft_ = 0;   // continuation bytes still expected by the current sequence
  unsigned char lower_ = 0x80; // allowed range of the next continuation byte
  unsigned char upper_ = 0xBF;
  std::size_t offset_ = 0;     // bytes consumed
  bool failed_ = false;
  std::size_t failedAt_ = 0;
};

}  // namespace brenk
