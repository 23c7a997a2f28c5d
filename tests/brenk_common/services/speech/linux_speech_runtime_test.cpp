/*
 * Runs the real speech worker and Linux runtime over recorded clips and compares the text,
 * speakers and errors that come out. `ClipRun` takes a clip through init, session start, audio and
 * stop, collects the replies in order and boils them down for the checks. Tests that need
 * recognition are skipped when the models are not installed, while speaker turns, silence and the
 * WAV checks run without them. The tuning tests compare several runs of the same clip, since one
 * transcript alone would not show which warp was used.
 */
#include "brenk_common/platform/speech/linux_speech_runtime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <latch>
#include <thread>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/speech_wav.h"
#include "brenk_common/services/speech/speech_worker.h"
#include "tests/support/speech_clips.h"

using namespace brenk::speech;

namespace {

// One run of one clip. The replies are not cleared between runs and the first is read as the init
// reply, so each clip needs a fresh object.
struct ClipRun {
  std::vector<SpeechWorkerReply> replies;

  // Feeds the clip in chunks of 100 ms, as the recorder does, and stops.
  void run(const QString& clip, bool recognise, const RecognizerTuning& tuning = RecognizerTuning::forDomain()) {
    // The callback writes into this object without a lock, and the code below reads the replies
    // right after handleMessage(). Both rely on the worker answering before that call returns.
    SpeechWorker worker(std::make_shared<LinuxSpeechRuntime>(tuning),
                        [this](SpeechWorkerReply r) { replies.push_back(std::move(r)); });
    // Without a recogniser folder the worker is set up for speech segments and speakers alone.
    InitRequest init{QStringLiteral("speaker"), QStringLiteral("vad"), std::nullopt};
    if (recognise) init.asrDir = testsupport::installedRecognizerModels();
    worker.handleMessage(init);
    // A failed assertion leaves run() but not the calling test, which then goes on with only the
    // init reply.
    ASSERT_TRUE(std::get<InitComplete>(replies.front()).success) << std::get<InitComplete>(replies.front()).error.toStdString();
    worker.handleMessage(StartSessionRequest{false, recognise});
    const QByteArray pcm = testsupport::speechClipPcm(clip);
    // 3200 bytes are 1600 samples of 16 bits, or 100 ms at 16 kHz.
    constexpr qsizetype kChunk = 3200;
    // mid() stops at the end of the data, so the last chunk may be shorter: 7000 bytes go out as
    // 3200, 3200 and 600.
    for (qsizetype at = 0; at < pcm.size(); at += kChunk) worker.handleMessage(AudioRequest{pcm.mid(at, kChunk)});
    worker.handleMessage(StopRequest{});
  }
  // Partial updates are left out because a later update replaces them; counting them would repeat
  // words.
  QString finalText() const {
    QStringList texts;
    for (const auto& r : replies) {
      if (const auto* u = std::get_if<TranscriptUpdate>(&r); u && !u->isPartial) texts.append(u->text);
    }
    return texts.join(' ');
  }
  // The speakers of the speech segments once the stop's merge map is applied.
  QStringList segmentSpeakers() const {
    // The stop's reply has to be the last one, otherwise std::get throws. Speakers that the map
    // does not list keep their name; with "Speaker 3" mapped to "Speaker 1", a segment of the
    // third is listed as the first.
    const auto map = std::get<StopComplete>(replies.back()).speakerMergeMap;
    QStringList out;
    for (const auto& r : replies) {
      if (const auto* s = std::get_if<VadSegment>(&r)) out.append(map.value(s->speaker, s->speaker));
    }
    return out;
  }
  int count(const QString& type) const {
    int n = 0;
    for (const auto& r : replies) n += messageType(r) == type;
    return n;
  }
};

}  // namespace

TEST(LinuxSpeechRuntime, TheSentenceClipIsRecognisedWithItsKeyWords) {
  if (testsupport::installedRecognizerModels().isEmpty()) GTEST_SKIP() << "no recognition models installed";
  ClipRun run;
  run.run(QStringLiteral("sentence"), true);
  const QString text = run.finalText();
  // Looks for key words rather than the whole sentence, so a small difference elsewhere does not
  // fail the test.
  for (const char* word : {"roof", "damaged", "storm"}) {
    EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " not in: " << text.toStdString();
  }
  EXPECT_EQ(messageType(run.replies.back()), QStringLiteral("stopComplete"));
}

TEST(LinuxSpeechRuntime, AnAssessorsDictationComesOutInTheAssessorsWords) {
  if (testsupport::installedRecognizerModels().isEmpty()) GTEST_SKIP() << "no recognition models installed";
  ClipRun plasterboard;
  plasterboard.run(QStringLiteral("dictation/plasterboard_square_metres"), true);
  const QString said = plasterboard.finalText();
  EXPECT_TRUE(said.contains(QLatin1String("square metres"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QLatin1String("plasterboard"))) << said.toStdString();

  ClipRun downpipe;
  downpipe.run(QStringLiteral("dictation/blocked_downpipe"), true);
  EXPECT_TRUE(downpipe.finalText().contains(QLatin1String("downpipe"))) << downpipe.finalText().toStdString();
}

TEST(LinuxSpeechRuntime, RecognisersSetUpOnSeveralThreadsAtOnceEachHearTheirClip) {
  if (testsupport::installedRecognizerModels().isEmpty()) GTEST_SKIP() << "no recognition models installed";
  const QString clip = QStringLiteral("dictation/plasterboard_square_metres");
  ClipRun alone;
  alone.run(clip, true);
  // Without this, runs that heard nothing would all agree and the comparison at the end would
  // pass.
  ASSERT_FALSE(alone.finalText().isEmpty());

  // Several recorder sessions load their models at the same moment, each on a thread of its own.
  constexpr int kSessions = 3;
  // Sized before the threads start: growing the vector later would move the objects they write to.
  std::vector<ClipRun> runs(kSessions);
  // Holds each thread until the third has arrived, so that the model loads overlap instead of
  // following one another.
  std::latch start(kSessions);
  std::vector<std::thread> threads;
  for (ClipRun& run : runs) {
    // `run` is itself a reference, so the capture refers to the vector's element and stays valid
    // after the loop has moved on.
    threads.emplace_back([&] {
      start.arrive_and_wait();
      run.run(clip, true);
    });
  }
  // The joins must come before the results are read, and a std::thread destroyed while joinable
  // ends the program.
  for (std::thread& thread : threads) thread.join();
  for (const ClipRun& run : runs) EXPECT_EQ(run.finalText(), alone.finalText());
}

// Each session sets up the speaker front end, which warps nothing, beside its recogniser.
TEST(LinuxSpeechRuntime, AFrequencyWarpHoldsForEveryRecogniserSetUpAfterASpeakerFrontEnd) {
  if (testsupport::installedRecognizerModels().isEmpty()) GTEST_SKIP() << "no recognition models installed";
  // A clip the warp changes: the fixture sentence's common words come out the same at any warp.
  const QString clip = QStringLiteral("dictation/blocked_downpipe");
  RecognizerTuning unwarped = RecognizerTuning::forDomain();
  // With factors left to try, a stream could choose its own warp and hide the effect of the fixed
  // one.
  unwarped.speakerWarpFactors.clear();
  RecognizerTuning warped = unwarped;
  warped.warpFactor = 1.4;
  ClipRun plain;
  plain.run(clip, true, unwarped);
  ClipRun first;
  first.run(clip, true, warped);
  // Same tuning as the run before, but set up after that run's speaker front end, which must not
  // have undone the warp.
  ClipRun second;
  second.run(clip, true, warped);
  // If the warp had no effect on the clip, two equal warped runs would prove nothing.
  ASSERT_NE(first.finalText(), plain.finalText()) << "the warp changes nothing on this clip";
  EXPECT_EQ(second.finalText().toStdString(), first.finalText().toStdString());
}

// The fixture's voice is heard best unwarped: a stream set up with a wrong warp and the factor
// 1 to try keeps the unwarped decoder after the first utterance and hears every later one with it.
TEST(LinuxSpeechRuntime, AStreamKeepsTheWarpItsFirstUtteranceScoresBestWithForTheUtterancesAfter) {
  if (testsupport::installedRecognizerModels().isEmpty()) GTEST_SKIP() << "no recognition models installed";
  const QString clip = QStringLiteral("one_voice_turns");
  RecognizerTuning unwarped = RecognizerTuning::forDomain();
  unwarped.speakerWarpFactors.clear();
  RecognizerTuning warped = unwarped;
  warped.warpFactor = 1.4;
  RecognizerTuning choosing = warped;
  // Starts at the wrong factor 1.4 and has 1.0 as its one alternative.
  choosing.speakerWarpFactors = {1.0};
  ClipRun plain;
  plain.run(clip, true, unwarped);
  ClipRun wrong;
  wrong.run(clip, true, warped);
  ClipRun chosen;
  chosen.run(clip, true, choosing);
  // Counts the finished utterances; with a single one there would be no later utterance to show
  // that the choice is kept.
  const auto finals = std::count_if(plain.replies.begin(), plain.replies.end(), [](const SpeechWorkerReply& r) {
    const auto* update = std::get_if<TranscriptUpdate>(&r);
    return update && !update->isPartial;
  });
  ASSERT_GE(finals, 2) << "the clip has one utterance";
  ASSERT_NE(wrong.finalText(), plain.finalText()) << "the warp changes nothing on this clip";
  // The whole text is compared, so the first utterance too has to come out as in the unwarped run.
  EXPECT_EQ(chosen.finalText().toStdString(), plain.finalText().toStdString());
}

TEST(LinuxSpeechRuntime, ADomainModelThatDoesNotLoadFailsTheRecogniserWithItsReason) {
  const QString models = testsupport::installedRecognizerModels();
  if (models.isEmpty()) GTEST_SKIP() << "no recognition models installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RecognizerSettings settings;
  settings.modelDir = models;
  RecognizerTuning tuning = RecognizerTuning::forDomain();
  // The folder is still empty, so the setup has to fail with a message naming the file it misses.
  tuning.domainModelDir = dir.path();
  try {
    LinuxSpeechRuntime(tuning).createStreamingRecognizer(settings);
    FAIL() << "an empty domain folder was taken";
  } catch (const brenk::StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The speech domain model folder %1 has no domain.dict").arg(dir.path()));
  }

  // Real copies of the other two files leave the lexicon as the only thing that can be refused.
  for (const QString& part : {QStringLiteral("domain.lm"), QStringLiteral("vocabulary.dict")}) {
    ASSERT_TRUE(QFile::copy(QDir(RecognizerTuning::forDomain().domainModelDir).filePath(part), dir.filePath(part)));
  }
  QFile lexicon(dir.filePath(QStringLiteral("domain.dict")));
  ASSERT_TRUE(lexicon.open(QIODevice::WriteOnly));
  lexicon.write("downpipe D AW N P AY P\nsarking S AA R K IH NG Q\n");
  // Closing writes the buffered text to disk, where the runtime reads it.
  lexicon.close();
  try {
    LinuxSpeechRuntime(tuning).createStreamingRecognizer(settings);
    FAIL() << "a pronunciation outside the phone set was taken";
  } catch (const brenk::FormatError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("The pronunciation on line 2 of %1 is not in the acoustic model's phone set")
                               .arg(lexicon.fileName()));
  }
}

// At a quit the worker's thread is asked to stop: a model load on it gives up rather than keep
// the quit waiting for it.
TEST(LinuxSpeechRuntime, ARecogniserSetUpOnAThreadAskedToStopGivesUp) {
  const QString models = testsupport::installedRecognizerModels();
  if (models.isEmpty()) GTEST_SKIP() << "no recognition models installed";
  RecognizerSettings settings;
  settings.modelDir = models;
  QString failure;
  // The thread spins until the request has arrived, so the load is certain to begin on a thread
  // already asked to stop. Without the loop it could start first and the outcome would depend on
  // timing.
  std::unique_ptr<QThread> thread(QThread::create([&] {
    while (!QThread::currentThread()->isInterruptionRequested()) std::this_thread::yield();
    try {
      LinuxSpeechRuntime().createStreamingRecognizer(settings);
    } catch (const brenk::StateError& e) {
      failure = e.message();
    }
  }));
  thread->start();
  // Must follow start(): Qt ignores an interruption request for a thread that is not running.
  thread->requestInterruption();
  // `failure` is written on the other thread and may be read only after it has ended. If nothing
  // was thrown it is still empty, and the check below fails.
  thread->wait();
  EXPECT_EQ(failure, QStringLiteral("The recogniser's models were not loaded: their thread is stopping"));
}

TEST(LinuxSpeechRuntime, TwoVoicesTakingTurnsAreTwoSpeakersAndOneVoiceStaysOne) {
  ClipRun two;
  two.run(QStringLiteral("two_voices"), false);
  // The third turn must return to the first speaker instead of opening a third one.
  EXPECT_EQ(two.segmentSpeakers(),
            (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1")}));

  ClipRun one;
  one.run(QStringLiteral("one_voice_turns"), false);
  const QStringList speakers = one.segmentSpeakers();
  // Checked apart from the names, because the set below would hide a missing or an extra segment.
  EXPECT_EQ(speakers.size(), 3);
  EXPECT_EQ(QSet<QString>(speakers.begin(), speakers.end()), QSet<QString>{QStringLiteral("Speaker 1")});
}

TEST(LinuxSpeechRuntime, SilenceSendsNoTranscriptAndNoSegment) {
  ClipRun run;
  // Recognises only where models are installed; elsewhere the test still covers the detector and
  // the stop.
  run.run(QStringLiteral("silence"), !testsupport::installedRecognizerModels().isEmpty());
  EXPECT_EQ(run.count(QStringLiteral("transcriptUpdate")), 0);
  EXPECT_EQ(run.count(QStringLiteral("vadSegment")), 0);
  EXPECT_EQ(run.count(QStringLiteral("stopComplete")), 1);
}

TEST(LinuxSpeechRuntime, AWavOfAnotherFormatIsRefusedWithAClearMessage) {
  const QByteArray pcm = testsupport::speechClipPcm(QStringLiteral("sentence"));
  // 16000 samples of 2 bytes over 3 seconds are 96000 bytes, so the clip is longer than that.
  EXPECT_GT(pcm.size(), 16000 * 2 * 3);
  // A format chunk with little-endian fields: 0200 is two channels, 44ac0000 is 44100 Hz and the
  // closing 1000 is 16 bits, the values the message has to repeat. There is no data chunk, so the
  // format has to be judged first.
  const QByteArray stereo = QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEfmt " + QByteArray::fromHex("10000000") +
                            QByteArray::fromHex("0100020044ac0000") + QByteArray(4, '\0') + QByteArray::fromHex("04001000");
  try {
    speechPcmFromWav(stereo);
    FAIL() << "a stereo 44.1 kHz file was taken";
  } catch (const brenk::FormatError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Speech audio must be 16 kHz mono 16-bit PCM; this is 44100 Hz, 2 channel(s), 16 bit"));
  }
  // The data chunk claims 2147483647 bytes with none behind it, and no format chunk precedes it.
  // The reader must answer with a FormatError rather than follow that length.
  QByteArray cut = QByteArray("RIFF") + QByteArray(4, '\0') + "WAVEdata" + QByteArray::fromHex("ffffff7f");
  EXPECT_THROW(speechPcmFromWav(cut), brenk::FormatError);
  // Four bytes are too short even for the "WAVE" mark that follows the size.
  EXPECT_THROW(speechPcmFromWav("RIFF"), brenk::FormatError);
}
