/*
 * Checks how EventStreamLineReader turns a byte stream, cut into arbitrary chunks, into lines.
 * feed() gives the lines that a chunk completes and keeps the rest for the next call, and finish()
 * gives an unfinished last line or fails inside a character. Malformed UTF-8 and lines or events
 * beyond their caps throw, and after such an error the reader refuses further input.
 */
#include "brenk_common/api/event_stream_line_reader.h"

#include <gtest/gtest.h>

namespace {

using brenk::EventStreamLineReader;
using brenk::MalformedUtf8Error;
using Lines = std::vector<std::string>;

// Uses one reader for all chunks, so state such as a pending CR or half a character carries over
// from one chunk to the next.
Lines feedAll(const std::vector<std::string>& chunks, bool finish = true) {
  EventStreamLineReader reader;
  Lines lines;
  for (const auto& chunk : chunks) {
    for (auto& line : reader.feed(chunk)) lines.push_back(line);
  }
  if (finish) {
    for (auto& line : reader.finish()) lines.push_back(line);
  }
  return lines;
}

struct LineCase {
  const char* name;
  std::vector<std::string> chunks;
  Lines expected;
};

// LF, CR LF and a lone CR each end a line, and a CR LF pair counts once even when a chunk boundary
// splits it. So "a\r\r\n" is "a" and one empty line: the first CR ends "a", the pair ends the
// empty line.
TEST(EventStreamLineReaderTest, SplitsAtEveryLineEndAcrossChunks) {
  const std::vector<LineCase> cases = {
      {"lf", {"event: a\ndata: b\n\n"}, {"event: a", "data: b", ""}},
      {"crlf", {"event: a\r\ndata: b\r\n\r\n"}, {"event: a", "data: b", ""}},
      {"cr", {"event: a\rdata: b\r\r"}, {"event: a", "data: b", ""}},
      {"cr at chunk end, lf next", {"data: x\r", "\ndata: y\r", "\n\r", "\n"}, {"data: x", "data: y", ""}},
      {"cr cr lf is two lines", {"a\r\r\n"}, {"a", ""}},
      {"lf cr is two ends", {"a\n\rb\n"}, {"a", "", "b"}},
      {"line split in the middle", {"ev", "ent: x", "\n"}, {"event: x"}},
      {"byte by byte", {"d", "a", "\r", "\n", "b", "\r"}, {"da", "b"}},
      {"unfinished last line at the end", {"data: tail"}, {"data: tail"}},
      {"empty stream", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(feedAll(c.chunks), c.expected) << c.name;
}

TEST(EventStreamLineReaderTest, LinesComeAsSoonAsTheyEnd) {
  EventStreamLineReader reader;
  EXPECT_EQ(reader.feed("data: one\r"), Lines{"data: one"});
  // The LF that completes the CR LF pair adds no empty line.
  EXPECT_EQ(reader.feed("\n"), Lines{});
  EXPECT_EQ(reader.feed("\n"), Lines{""});
  EXPECT_EQ(reader.feed("partial"), Lines{});
  // The seven bytes of "partial" wait here for a line end.
  EXPECT_EQ(reader.pendingSize(), 7u);
}

TEST(EventStreamLineReaderTest, MultiByteCharactersSplitAcrossChunksAreKept) {
  const std::string snowman = "\xE2\x98\x83";
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(feedAll({"data: \xE2", "\x98", "\x83 ok\n", "\xF0\x9F", "\x98\x80\n"}),
            (Lines{"data: " + snowman + " ok", emoji}));
}

TEST(EventStreamLineReaderTest, MalformedUtf8IsRefusedWhereItArrives) {
  // Each entry breaks a different rule of UTF-8; in the last one the LF stands where a
  // continuation byte must come, so it may not be taken as a line end.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"stray continuation", "a\x80"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"invalid lead", "\xFF"},
      {"line end inside a sequence", "\xE2\x98\n"},
  };
  for (const auto& [name, bytes] : bad) {
    EventStreamLineReader reader;
    EXPECT_THROW(reader.feed(bytes), MalformedUtf8Error) << name;
    // The reader stays failed.
    EXPECT_THROW(reader.feed("fine\n"), MalformedUtf8Error) << name;
  }
  EventStreamLineReader reader;
  EXPECT_EQ(reader.feed("ok\n"), Lines{"ok"});
  try {
    reader.feed("ab\xC3\x28");
    ADD_FAILURE() << "no error";
  } catch (const MalformedUtf8Error& e) {
    // The offset counts from the start of the stream, not of the chunk: "ok\n" takes 0 to 2, "ab"
    // 3 and 4, the lead byte 5, and the byte that breaks the sequence is 6.
    EXPECT_EQ(e.offset(), 6u);
  }
}

TEST(EventStreamLineReaderTest, StreamEndingInsideASequenceFails) {
  EventStreamLineReader reader;
  // Two bytes of a three-byte character may still be completed by the next chunk, so feed()
  // accepts them and only finish() can refuse them.
  EXPECT_EQ(reader.feed("data: \xE2\x98"), Lines{});
  EXPECT_THROW(reader.finish(), MalformedUtf8Error);
}

TEST(EventStreamLineReaderTest, ALineOrAnEventBeyondItsCapEndsTheStream) {
  {
    // The first argument caps a line and the second an event, in bytes. Eight bytes still fit a
    // cap of 8, as the line end is not counted.
    EventStreamLineReader reader(8, 100);
    EXPECT_EQ(reader.feed("12345678\n"), Lines{"12345678"});
    // Refused while it grows, before its end arrives.
    EXPECT_THROW(reader.feed("123456789"), brenk::EventStreamTooLongError);
    EXPECT_THROW(reader.feed("\n"), brenk::EventStreamTooLongError);
  }
  {
    EventStreamLineReader reader(8, 12);
    // The empty line ends an event and starts the count again.
    EXPECT_EQ(reader.feed("data:123\ndata\n\ndata:123\n"), (Lines{"data:123", "data", "", "data:123"}));
    // The first event used exactly 8 + 4 = 12 bytes. The second already holds 8, and 8 more make
    // 16, above the cap of 12, though the line itself is within its own limit.
    EXPECT_THROW(reader.feed("data:567\n"), brenk::EventStreamTooLongError);
  }
  EventStreamLineReader defaults;
  EXPECT_THROW(defaults.feed(std::string(EventStreamLineReader::kMaxLineBytes + 1, 'x')),
               brenk::EventStreamTooLongError);
}

}  // namespace
