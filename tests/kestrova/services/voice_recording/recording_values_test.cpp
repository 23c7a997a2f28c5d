/*
 * Checks the pure value functions around a recording: chunk loudness, speaker numbers, transcript
 * JSON, grouping for display, side file paths and conversion of old drafts. They need no recorder,
 * so inputs are literal values. Several expectations compare whole JSON strings, which fixes key
 * order and number format as well as content.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include "brenk_common/utils/json.h"
#include "kestrova/services/voice_recording/recording_audio_level.h"
#include "kestrova/services/voice_recording/recording_draft.h"
#include "kestrova/services/voice_recording/recording_transcript_json.h"
#include "kestrova/services/voice_recording/transcript_groups.h"

using namespace kestrova;
using brenk::TranscriptSegment;

namespace {

// Packs the values as little-endian 16-bit PCM whatever the byte order of the machine.
QByteArray samples(std::initializer_list<qint16> values) {
  QByteArray out;
  for (qint16 v : values) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
  }
  return out;
}

TEST(RecordingValues, TheLevelOfAChunk) {
  EXPECT_FALSE(pcmLevelDb(QByteArray(1, '\x7f'))) << "one byte holds no sample";
  EXPECT_FALSE(pcmLevelDb(QByteArray()));
  // Silence has no finite level in decibels, so it is reported as the floor of -60.
  EXPECT_EQ(pcmLevelDb(samples({0, 0, 0, 0})), -60.0);
  // The rms is the square root of 2/4, about 0.71, which also falls to the floor.
  EXPECT_EQ(pcmLevelDb(samples({0, 1, 0, -1})), -60.0) << "rms below 1";
  EXPECT_EQ(pcmLevelDb(samples({-32768, -32768})), 0.0);
  // 3277 is about a tenth of full scale 32768, and 20 * log10(0.1) is -20.
  EXPECT_NEAR(*pcmLevelDb(samples({3277, -3277})), -20.0, 0.01);
  EXPECT_EQ(pcmLevelDb(samples({2, 2, 2})), -60.0) << "-84 dBFS is clamped";
}

TEST(RecordingValues, SpeakerNumbers) {
  // The whole rest of the label has to be a number that fits an int. Trailing letters, other names
  // and overflow give 0 instead of an error.
  const std::pair<const char*, int> cases[] = {
      {"Speaker 3", 3}, {"Speaker 12", 12}, {"Guest", 0}, {"Speaker 3b", 0}, {"", 0}, {"Speaker 99999999999", 0}};
  for (const auto& [label, number] : cases) EXPECT_EQ(speakerNumberOf(QString::fromUtf8(label)), number) << label;
}

TEST(RecordingValues, TheTranscriptDocument) {
  const QList<TranscriptSegment> finals{{QStringLiteral("one"), QStringLiteral("Speaker 1"), 0.5, false},
                                        {QStringLiteral("two"), QStringLiteral("Speaker 2"), 2.0, false},
                                        {QStringLiteral("three"), QStringLiteral("Speaker 1"), 3.0, false}};
  // Three segments come from two distinct speakers, so speakerCount is 2. The start 2.0 keeps its
  // decimal, while durationSec is written as an integer.
  EXPECT_EQ(recordingTranscriptJson(finals, 9),
            QStringLiteral(R"({"version":1,"segments":[{"speaker":1,"text":"one","start":0.5},)"
                           R"({"speaker":2,"text":"two","start":2.0},{"speaker":1,"text":"three","start":3.0}],)"
                           R"("speakerCount":2,"durationSec":9})"));
  const auto none = brenk::json::parse(recordingTranscriptJson({}, 0).toUtf8());
  // An empty transcript still counts one speaker.
  EXPECT_EQ(none["speakerCount"], 1);
  const auto guest = brenk::json::parse(
      recordingTranscriptJson({{QStringLiteral("hi"), QStringLiteral("Guest"), 0, false}}, 1).toUtf8());
  // A label without a number is written as speaker 0 and the segment is kept.
  EXPECT_EQ(guest["segments"][0]["speaker"], 0);
}

TEST(RecordingValues, SpeakerGroups) {
  const QList<TranscriptSegment> segments{{QStringLiteral("The roof"), QStringLiteral("Speaker 1"), 0, false},
                                          {QStringLiteral("leaks"), QStringLiteral("Speaker 1"), 1, false},
                                          {QStringLiteral("here"), QStringLiteral("Speaker 1"), 2, true},
                                          {QStringLiteral("there"), QStringLiteral("Speaker 1"), 2, true},
                                          {QStringLiteral("Where?"), QStringLiteral("Speaker 2"), 3, false}};
  const QList<SpeakerGroup> groups = groupTranscriptBySpeaker(segments);
  // Neighbouring segments of one speaker merge, so five become two groups. Final texts are joined
  // with a space, while a later partial replaces the earlier one: "there" wins over "here".
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].speaker, QStringLiteral("Speaker 1"));
  EXPECT_EQ(groups[0].finalText, QStringLiteral("The roof leaks"));
  EXPECT_EQ(groups[0].partialText, QStringLiteral("there"));
  EXPECT_EQ(groups[1].finalText, QStringLiteral("Where?"));
  EXPECT_TRUE(groups[1].partialText.isEmpty());
}

TEST(RecordingValues, SidePathsAndOldDrafts) {
  // The ".m4a" ending is replaced; a path without it just gets the suffix appended.
  EXPECT_EQ(recordingWavPathFor(QStringLiteral("/d/recording_1.m4a")), QStringLiteral("/d/recording_1.tmp.wav"));
  EXPECT_EQ(recordingWavPathFor(QStringLiteral("/d/plain")), QStringLiteral("/d/plain.tmp.wav"));
  EXPECT_FALSE(migrateOldRecordingDraft(QStringLiteral(R"({"uuid":"x"})"))) << "no path";
  // Broken JSON gives an empty result, not an exception.
  EXPECT_FALSE(migrateOldRecordingDraft(QStringLiteral("[1")));
  const auto converted = migrateOldRecordingDraft(QStringLiteral(R"({"path":"C:/x/recording_1.m4a","uuid":"x","segments":[1]})"));
  ASSERT_TRUE(converted);
  // The old "path" becomes "m4aPath", "wavPath" is derived from it, and the other fields are
  // carried over untouched.
  EXPECT_EQ(*converted, QStringLiteral(R"({"uuid":"x","m4aPath":"C:/x/recording_1.m4a","wavPath":"C:/x/recording_1.tmp.wav",)"
                                       R"("segments":[1]})"));
}

}  // namespace
