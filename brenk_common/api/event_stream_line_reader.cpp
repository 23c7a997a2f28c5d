/*
 * Turns arriving bytes into lines in one pass: each byte is checked as UTF-8, then either ends the
 * line or joins it. Partial lines, half-read sequences and a pending CR live in members, so chunks
 * may split anywhere. The first error is stored and raised again by later calls; feed must come
 * before finish.
 */
#include "brenk_common/api/event_stream_line_reader.h"

namespace brenk {

// Strict UTF-8 per the well-formed byte sequence table: the second byte's range depends on the
// lead byte so overlong forms, surrogates and values above U+10FFFF are refused.
void EventStreamLineReader::checkByte(unsigned char byte) {
  if (continuationLeft_ > 0) {
    if (byte < lower_ || byte > upper_) throw MalformedUtf8Error(offset_);
    // Only the second byte has a narrowed range. Restoring the full one here also serves the next
    // lead byte, whose branch may set no bounds.
    lower_ = 0x80;
    upper_ = 0xBF;
    --continuationLeft_;
    return;
  }
  if (byte < 0x80) return;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuationLeft_ = 1;
  } else if (byte == 0xE0) {
    continuationLeft_ = 2;
    lower_ = 0xA0;
  } else if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE || byte == 0xEF) {
    continuationLeft_ = 2;
  } else if (byte == 0xED) {
    continuationLeft_ = 2;
    upper_ = 0x9F;
  } else if (byte == 0xF0) {
    continuationLeft_ = 3;
    lower_ = 0x90;
  } else if (byte >= 0xF1 && byte <= 0xF3) {
    continuationLeft_ = 3;
  } else if (byte == 0xF4) {
    continuationLeft_ = 3;
    upper_ = 0x8F;
  } else {
    throw MalformedUtf8Error(offset_);
  }
}

void EventStreamLineReader::endLine(std::vector<std::string>& lines) {
  if (line_.empty()) {
    eventBytes_ = 0;
  } else {
    // Line ends are not counted: with a limit of 10, lines of 6 and 5 bytes make 11 and throw.
    eventBytes_ += line_.size();
    if (eventBytes_ > maxEvent_) {
      throw EventStreamTooLongError("An event of the stream is longer than " + std::to_string(maxEvent_) + " bytes");
    }
  }
  lines.push_back(std::move(line_));
  line_.clear();
}

void EventStreamLineReader::fail(const EventStreamError& error) {
  failed_ = true;
  // The kind is kept because the caught object does not outlive the handler, and rethrowFailure
  // must build the same type.
  tooLong_ = dynamic_cast<const EventStreamTooLongError*>(&error) != nullptr;
  failure_ = error.what();
  if (const auto* utf8 = dynamic_cast<const MalformedUtf8Error*>(&error)) failedAt_ = utf8->offset();
  line_.clear();
  line_.shrink_to_fit();
  rethrowFailure();
}

void EventStreamLineReader::rethrowFailure() const {
  if (tooLong_) throw EventStreamTooLongError(failure_);
  throw MalformedUtf8Error(failedAt_);
}

std::vector<std::string> EventStreamLineReader::feed(std::string_view bytes) {
  if (failed_) rethrowFailure();
  std::vector<std::string> lines;
  try {
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // Runs before offset_ advances, so an error names the offending byte: 61 E0 80 fails at
      // offset 2.
      checkByte(byte);
      ++offset_;
      if (byte == '\n') {
        // The LF of a CR LF pair: the CR already ended the line.
        if (afterCr_) {
          afterCr_ = false;
          continue;
        }
        endLine(lines);
      } else if (byte == '\r') {
        endLine(lines);
        afterCr_ = true;
      } else {
        afterCr_ = false;
        // Tested before appending, so a line of exactly maxLine_ bytes passes.
        if (line_.size() >= maxLine_) {
          throw EventStreamTooLongError("A line of the stream is longer than " + std::to_string(maxLine_) + " bytes");
        }
        line_.push_back(c);
      }
    }
  } catch (const EventStreamError& error) {
    fail(error);
  }
  return lines;
}

std::vector<std::string> EventStreamLineReader::finish() {
  if (failed_) rethrowFailure();
  if (continuationLeft_ > 0) fail(MalformedUtf8Error(offset_));
  std::vector<std::string> lines;
  if (!line_.empty()) lines.push_back(std::move(line_));
  line_.clear();
  afterCr_ = false;
  return lines;
}

}  // namespace brenk
