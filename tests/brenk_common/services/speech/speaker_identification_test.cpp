/*
 * Drives the speaker tables with scripted embeddings, so that the similarity between voices is a
 * chosen number just above or below a limit, and checks enrolment, matching, averaging and
 * merging. Embeddings queued in the shared script come out through the fake extractor, the tables
 * turn them into labels, and the cosine manager holds the enrolled ones for the search. The last
 * test sends such voices through a whole worker by its messages, to see that a merge reaches the
 * reply to the stop.
 */
#include "brenk_common/services/speech/speaker_identification.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brenk_common/services/speech/speech_worker.h"
#include "tests/brenk_common/services/speech/fake_speech_runtime.h"

using namespace brenk::speech;
using testsupport::FakeExtractor;
using testsupport::FakeSpeechScript;

namespace {

// Scales to length 1, so the cosine of two test voices is just their dot product: kVoice1 against
// {0.44, 0, 0, 0.898} gives about 0.44.
std::vector<float> unit(std::vector<float> v) { return l2Normalize(std::move(v)); }
std::vector<float> seconds(double s) { return std::vector<float>(static_cast<size_t>(s * 16000), 0.1F); }

struct Speakers {
  std::shared_ptr<FakeSpeechScript> script = std::make_shared<FakeSpeechScript>();
  FakeExtractor extractor{script};
  CosineSpeakerManager manager{4};
  SpeakerIdentification tables;

  // The extractor's vectors and the manager's must have the same length, here 4.
  Speakers() { script->dimension = 4; }
  // One five-second segment whose embedding is `embedding`; gives the label it carries.
  QString speak(const std::vector<float>& embedding) {
    // Queued before identify(), which reaches the script through the extractor. Five seconds are
    // enough for one embedding, so each call uses up the one it queued.
    script->embeddings.push_back(embedding);
    tables.identify(seconds(5), extractor, manager);
    return tables.currentSpeaker();
  }
};

const std::vector<float> kVoice1 = unit({1, 0, 0, 0});

}  // namespace

TEST(SpeakerIdentification, FourSecondsGiveNoEmbeddingAndTheFirstIsEnrolledWithoutASearch) {
  Speakers s;
  s.script->embeddings.push_back(kVoice1);
  s.tables.identify(seconds(4), s.extractor, s.manager);
  EXPECT_EQ(s.tables.currentSpeaker(), QStringLiteral("Speaker 1"));
  EXPECT_TRUE(s.tables.enrolledSpeakers().isEmpty());
  EXPECT_EQ(s.script->embeddings.size(), 1U);  // nothing computed yet
  // One more second makes five: the collected speech gives the first embedding.
  s.tables.identify(seconds(1), s.extractor, s.manager);
  EXPECT_EQ(s.tables.enrolledSpeakers(), QList<QString>{QStringLiteral("Speaker 1")});
  EXPECT_EQ(s.manager.numSpeakers(), 1);
  // Exactly equal: a first embedding is stored as it came, with nothing to average it with.
  EXPECT_EQ(*s.tables.embeddingOf(QStringLiteral("Speaker 1")), kVoice1);
}

TEST(SpeakerIdentification, NewVoicesCountUpAndAKnownVoiceComesBackAveraged) {
  Speakers s;
  EXPECT_EQ(s.speak(kVoice1), QStringLiteral("Speaker 1"));
  EXPECT_EQ(s.speak(unit({0, 1, 0, 0})), QStringLiteral("Speaker 2"));
  EXPECT_EQ(s.speak(unit({0.44F, 0, 0, 0.898F})), QStringLiteral("Speaker 3"));  // below 0.45: no match
  // Normalised to about {0.981, 0.196, 0, 0}: 0.98 to Speaker 1, 0.43 to Speaker 3 and 0.20 to
  // Speaker 2, so only Speaker 1 passes 0.45.
  EXPECT_EQ(s.speak(unit({1, 0.2F, 0, 0})), QStringLiteral("Speaker 1"));
  EXPECT_EQ(s.tables.embeddingCountOf(QStringLiteral("Speaker 1")), 2);
  const std::vector<float>& averaged = *s.tables.embeddingOf(QStringLiteral("Speaker 1"));
  // The mean of the two embeddings points along {1.981, 0.196}, near enough to {2, 0.196} for the
  // tolerance. The cosine compares direction only, not length.
  EXPECT_NEAR(cosineSimilarity(averaged, unit({2, 0.196F, 0, 0})), 1.0, 1e-5);
  EXPECT_EQ(s.tables.speakerCounter(), 3);
}

TEST(SpeakerIdentification, CloseSpeakersAreMergedIntoTheEarlierWithAUnitEmbedding) {
  Speakers s;
  s.speak(kVoice1);
  // The square root fills the vector up to length 1. Its 0.41 to Speaker 1 is under the search's
  // 0.45, so it enrols as a second speaker, yet it is enough for the merge pass.
  s.speak(unit({0.41F, std::sqrt(1 - 0.41F * 0.41F), 0, 0}));
  ASSERT_EQ(s.tables.enrolledSpeakers().size(), 2);
  s.tables.mergeSpeakers(s.manager);
  EXPECT_EQ(s.tables.speakerMergeMap(), (QMap<QString, QString>{{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1")}}));
  EXPECT_EQ(s.tables.enrolledSpeakers(), QList<QString>{QStringLiteral("Speaker 1")});
  EXPECT_EQ(s.manager.numSpeakers(), 1);
  EXPECT_EQ(s.tables.embeddingCountOf(QStringLiteral("Speaker 1")), 2);
  double norm = 0;
  // The plain mean of these two vectors has a length of about 0.84, so this holds only if the
  // merge normalises its result.
  for (float v : *s.tables.embeddingOf(QStringLiteral("Speaker 1"))) norm += static_cast<double>(v) * v;
  EXPECT_NEAR(norm, 1.0, 1e-6);
}

TEST(SpeakerIdentification, AChainOfMergesPointsEveryMergedSpeakerAtTheLastOne) {
  Speakers s;
  s.speak(kVoice1);
  s.speak(unit({0.38F, 0.925F, 0, 0}));     // 0.38 to Speaker 1: stays apart
  s.speak(unit({0.43F, 0.30F, 0.851F, 0}));  // 0.43 to Speaker 1, 0.44 to Speaker 2
  // At right angles to the other three, so the pass has to leave it alone.
  s.speak(unit({0, 0, 0, 1}));
  ASSERT_EQ(s.tables.enrolledSpeakers().size(), 4);
  // Speaker 3 joins Speaker 1; the joined embedding is then close to Speaker 2, which takes it.
  s.tables.mergeSpeakers(s.manager);
  // Speakers 1 and 3 join to about {0.85, 0.18, 0.50}, which is 0.49 to Speaker 2. Speaker 3's
  // entry has to move on to Speaker 2 as well, or a lookup would end at a label that is no longer
  // enrolled.
  EXPECT_EQ(s.tables.speakerMergeMap(), (QMap<QString, QString>{{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2")},
                                                                {QStringLiteral("Speaker 3"), QStringLiteral("Speaker 2")}}));
  EXPECT_EQ(s.tables.enrolledSpeakers(), (QList<QString>{QStringLiteral("Speaker 2"), QStringLiteral("Speaker 4")}));
  EXPECT_EQ(s.tables.embeddingCountOf(QStringLiteral("Speaker 2")), 3);
  EXPECT_EQ(s.manager.numSpeakers(), 2);
}

TEST(SpeakerIdentification, AMergeAtTheTenthSegmentIsInTheMapSentAtTheStop) {
  auto script = std::make_shared<FakeSpeechScript>();
  script->dimension = 4;
  std::vector<SpeechWorkerReply> replies;
  SpeechWorker worker(std::make_shared<testsupport::FakeSpeechRuntime>(script),
                      [&replies](SpeechWorkerReply r) { replies.push_back(std::move(r)); });
  worker.handleMessage(InitRequest{QStringLiteral("s"), QStringLiteral("v"), std::nullopt});
  worker.handleMessage(StartSessionRequest{false, false});
  script->embeddings.push_back(kVoice1);
  script->embeddings.push_back(unit({0.41F, std::sqrt(1 - 0.41F * 0.41F), 0, 0}));
  for (int i = 0; i < 8; ++i) script->embeddings.push_back(unit({0, 0.3F, 0.95F, 0}));  // a third voice
  // Each segment is five seconds, 80,000 samples, and so long enough for an embedding of its own.
  for (int i = 0; i < 10; ++i) script->segments.push_back({SpeechSegmentSamples{i * 80000, seconds(5)}});
  for (int i = 0; i < 10; ++i) worker.handleMessage(AudioRequest{QByteArray(2, '\0')});
  // The pass ran after the tenth segment.
  EXPECT_EQ(worker.speakers().speakerMergeMap().value(QStringLiteral("Speaker 2")), QStringLiteral("Speaker 1"));
  // Emptied so that back() can only be an answer to the stop.
  replies.clear();
  worker.handleMessage(StopRequest{});
  ASSERT_EQ(messageType(replies.back()), QStringLiteral("stopComplete"));
  EXPECT_EQ(std::get<StopComplete>(replies.back()).speakerMergeMap.value(QStringLiteral("Speaker 2")),
            QStringLiteral("Speaker 1"));

  // A cleared session forgets its speakers and merges.
  worker.handleMessage(ClearSessionRequest{});
  replies.clear();
  worker.handleMessage(StopRequest{});
  EXPECT_TRUE(std::get<StopComplete>(replies.back()).speakerMergeMap.isEmpty());
}
