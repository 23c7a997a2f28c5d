#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryFile>
#include <map>

#include "aac_encoder/method_channel_aac_encoder.h"
#include "brenk_common/error/errors.h"
#include "kestrova/services/models/diarized_transcript.h"
#include "kestrova/services/models/record_transcript_text.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/voice_recording/recording_hooks.h"
#include "method_channel/method_channel.h"
#include "recorder_test_support.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/audio_probe.h"

using namespace kestrova;
using brenk::Json;
using RecordingStatus = kestrova::VoiceRecordingStatus;
using testsupport::waitUntil;

namespace {

// Adds views of what reached the server and a way to plant the draft of an earlier run. The rig,
// the preferences and the current recorder come from the base class.
class VoiceRecorderTest : public testsupport::RecorderTest {
 protected:
  // The M4A stored under `key`, probed from a copy on disk.
  testsupport::Probe storedAudio(const std::string& key) {
    const auto bytes = standin().objects().get("kestrova-files", key);
    // A missing object gives a default Probe and no failure here, so callers have to check its
    // fields.
    if (!bytes) return {};
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("stored-XXXXXX.m4a")));
    EXPECT_TRUE(copy.open());
    copy.write(bytes->data(), qint64(bytes->size()));
    copy.close();
    // The probe has to run before this returns, because the temporary file is deleted when copy
    // goes out of scope. Closing it first puts the bytes on disk.
    return testsupport::probe(copy.fileName());
  }
  // The user part of the key is fixed, so this matches after signInWithStorage(), which signs in
  // that account.
  std::string keyOf(const VoiceRecordingNotifier& r) { return "files/u-ann/records/" + r.recordingId().toStdString() + ".m4a"; }
  std::vector<Json> summarizeBodies() {
    std::vector<Json> out;
    for (const auto& r : requests("POST", "/go-api/records/summarize")) out.push_back(Json::parse(r.body));
    return out;
  }
  // Keys come back in the order in which the document holds them, so callers can check order as
  // well as presence.
  std::vector<std::string> keysOf(const Json& body) {
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    return keys;
  }
  // A draft of a cut-off run: `seconds` of the clip in its WAV and the given transcript.
  QString writeDraft(int seconds, const Json& segments) {
    const QString dir = QDir(rig_->folder.path()).filePath(QStringLiteral("voice_records"));
    QDir().mkpath(dir);
    const QString m4a = dir + QStringLiteral("/recording_draft-1.m4a");
    QFile wav(recordingWavPathFor(m4a));
    EXPECT_TRUE(wav.open(QIODevice::WriteOnly));
    // A second of 16 kHz mono 16-bit audio is 32,000 bytes, so two seconds put 64,000 bytes behind
    // the header.
    wav.write(testsupport::wavOfPcm(rig_->pcm.left(seconds * 32000)));
    wav.close();
    // The M4A is named but not created, so a save from this draft has to build it from the WAV.
    // The duration is taken as given and is not checked against the audio.
    const Json draft{{"uuid", "draft-1"}, {"m4aPath", m4a.toStdString()}, {"wavPath", recordingWavPathFor(m4a).toStdString()},
                     {"startEpoch", 1}, {"durationAtLastTick", seconds}, {"status", "recording"}, {"segments", segments}};
    // Has to happen before makeRecorder(), since the draft is picked up at construction.
    preferences_->setString(QString::fromLatin1(kRecordingDraftKey), QString::fromStdString(draft.dump()));
    return m4a;
  }
  std::size_t listedRecords() {
    std::size_t n = 0;
    // The comparison adds 0 or 1, and a file without a kind counts as 0.
    for (const auto& file : standin().store().list("assessment-files")) n += file.value("kind", std::string()) == "voice-record";
    return n;
  }
};

// A transcript segment in the form the draft stores, which differs from the uploaded transcript:
// there the speaker is a number and the time is called "start".
Json segment(const char* speaker, const char* text, double start, bool partial) {
  return Json{{"text", text}, {"speaker", speaker}, {"startTime", start}, {"isPartial", partial}};
}

TEST_F(VoiceRecorderTest, RecordPauseResumeAndSaveGiveAPlayableM4aAndARecord) {
  testsupport::ScopedLogBuffer log;
  signInWithStorage();
  makeRecorder();
  // Waits until the source has delivered the four-second clip, then counts four seconds.
  recordClip(4);
  const QString id = recorder().recordingId();
  const QString m4a = recorder().m4aPath();
  const QString wav = recorder().wavPath();
  EXPECT_EQ(m4a, QDir(rig_->folder.path()).filePath(QStringLiteral("voice_records/recording_")) + id + QStringLiteral(".m4a"));
  // Cutting four characters removes ".m4a", which leaves the stem both files share.
  EXPECT_EQ(wav, m4a.chopped(4) + QStringLiteral(".tmp.wav"));

  run(recorder().pauseRecording());
  // 100 bytes is the smallest side file from which a later recorder restores a recording; the
  // draft test below tries 99 and 100.
  ASSERT_EQ(status(), RecordingStatus::paused);
  // The side file is durable at the pause: the whole clip and its header.
  EXPECT_GE(QFileInfo(wav).size(), 100);
  EXPECT_GE(QFileInfo(wav).size(), rig_->pcm.size());
  // The meter falls back to its floor on pause instead of holding the last loudness.
  EXPECT_EQ(recorder().levelDb(), -60.0);
  ASSERT_TRUE(draftText());
  EXPECT_TRUE(draftText()->contains(QStringLiteral("\"status\":\"paused\"")));

  // Resuming continues the same recording: id and both paths stay, and the count goes on from 4
  // instead of starting again.
  run(recorder().resumeRecording());
  ASSERT_EQ(status(), RecordingStatus::recording);
  EXPECT_EQ(recorder().recordingId(), id);
  EXPECT_EQ(recorder().m4aPath(), m4a);
  EXPECT_EQ(recorder().wavPath(), wav);
  EXPECT_EQ(recorder().state().durationSec, 4);
  ASSERT_TRUE(waitUntil([&] { return !source()->isRunning(); }));
  for (int i = 0; i < 4; ++i) recorder().tick();

  run(recorder().save());
  ASSERT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
  const std::vector<Json> bodies = summarizeBodies();
  // Two stretches of recording still lead to a single summarize request.
  ASSERT_EQ(bodies.size(), 1u);
  // No final segment: no transcript.
  EXPECT_EQ(keysOf(bodies[0]), (std::vector<std::string>{"s3_bucket", "s3_key_audio"}));
  EXPECT_EQ(bodies[0]["s3_key_audio"], keyOf(recorder()));
  const auto files = standin().store().findBy("assessment-files", "kind", "voice-record");
  ASSERT_EQ(files.size(), 1u);
  // The recorder has to expose the id of the record the server made, not its own recording id.
  EXPECT_EQ(recorder().state().assessmentFileUid, QString::fromStdString(files.front()["id"].get<std::string>()));
  const testsupport::Probe stored = storedAudio(keyOf(recorder()));
  ASSERT_TRUE(stored.ran) << "ffprobe is missing or refused the stored file";
  EXPECT_EQ(stored.codec, "aac");
  EXPECT_TRUE(stored.decodes);
  // The clip twice (the file source starts over on resume).
  EXPECT_NEAR(stored.duration, 2.0 * rig_->pcm.size() / 32000.0, 0.5);
  EXPECT_FALSE(QFileInfo::exists(m4a)) << "the local M4A goes once the record exists";
  EXPECT_FALSE(draftText());
  QStringList lines;
  for (const auto& record : log->bufferedRecords()) lines << QString::fromStdString(record["message"].get<std::string>());
  EXPECT_TRUE(lines.contains(QStringLiteral("[VoiceRecording] Audio upload complete")));
  EXPECT_TRUE(lines.contains(QStringLiteral("[VoiceRecording] Recording started (PCM stream -> AAC-LC M4A)")));
}

TEST_F(VoiceRecorderTest, TheNowPlayingChannelsRemoteStopStopsARunningRecording) {
  signInWithStorage();
  makeRecorder();
  recordClip(2);
  // The platform's side of the channel: each call is answered with no value.
  brenk::channel::MethodChannel platform(*rig_->host, RecordingNowPlayingHook::kChannel);
  // The answer arrives through a callback, so this waits for it before returning. A timeout fails
  // the test and yields a default reply.
  const auto send = [&](const std::string& method) {
    std::optional<brenk::channel::MethodReply> reply;
    platform.invokeMethod(method, brenk::channel::EncodableValue(),
                          [&reply](brenk::channel::MethodReply answer) { reply = std::move(answer); });
    EXPECT_TRUE(waitUntil([&] { return reply.has_value(); })) << method;
    return reply.value_or(brenk::channel::MethodReply{});
  };
  const brenk::channel::MethodReply ended = send("onInterruptionEnded");
  EXPECT_EQ(ended.kind, brenk::channel::MethodReply::Kind::Success);
  EXPECT_TRUE(ended.value.isNull());
  // The end of an interruption is acknowledged but leaves a running recording as it was.
  EXPECT_EQ(status(), RecordingStatus::recording);
  const brenk::channel::MethodReply stop = send("onRemoteStop");
  EXPECT_EQ(stop.kind, brenk::channel::MethodReply::Kind::Success);
  EXPECT_TRUE(stop.value.isNull());
  // The reply does not mean that the stop has finished, so the state is polled. A remote stop ends
  // in idle, not in paused.
  ASSERT_TRUE(waitUntil([&] { return status() == RecordingStatus::idle; }));
}

TEST_F(VoiceRecorderTest, TheTranscriptGoesAlongOnlyWithFinalSegments) {
  signInWithStorage();
  // A speakerCount of 0 marks a case that must send no transcript, and the loop then skips the
  // transcript checks.
  struct Case {
    Json segments;
    std::vector<std::string> keys;
    int speakerCount;
  };
  const std::vector<Case> cases{
      {Json::array({segment("Speaker 1", "north valley", 0.5, false), segment("Speaker 2", "any leaks", 2.0, false),
                    segment("Speaker 1", "yes one", 3.0, false), segment("Speaker 1", "and", 3.5, true)}),
       {"s3_bucket", "s3_key_audio", "transcript_json"},
       2},
      {Json::array({segment("Speaker 1", "north", 0.5, true)}), {"s3_bucket", "s3_key_audio"}, 0},
  };
  for (const Case& c : cases) {
    // Without this the second case would also find the first one's request and count two bodies.
    standin().clearRequests();
    writeDraft(2, c.segments);
    makeRecorder();
    ASSERT_EQ(status(), RecordingStatus::paused);
    run(recorder().save());
    ASSERT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
    const std::vector<Json> bodies = summarizeBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(keysOf(bodies[0]), c.keys);
    if (c.speakerCount == 0) continue;
    // The transcript travels as a string holding JSON, so it needs a second parse after the body's
    // own.
    const Json transcript = Json::parse(bodies[0]["transcript_json"].get<std::string>());
    std::vector<std::string> order;
    for (auto it = transcript.begin(); it != transcript.end(); ++it) order.push_back(it.key());
    EXPECT_EQ(order, (std::vector<std::string>{"version", "segments", "speakerCount", "durationSec"}));
    EXPECT_EQ(transcript["speakerCount"], c.speakerCount);
    // The two seconds come from the draft's durationAtLastTick, carried through the restored
    // state.
    EXPECT_EQ(transcript["durationSec"], 2);
    ASSERT_EQ(transcript["segments"].size(), 3u) << "the partial segment stays out";
    // The label "Speaker 2" has become the number 2, and startTime has become start.
    EXPECT_EQ(transcript["segments"][1], (Json{{"speaker", 2}, {"text", "any leaks"}, {"start", 2.0}}));
  }
}

TEST_F(VoiceRecorderTest, TheRecordNamesTheSpeakersAsTheRecorderDid) {
  signInWithStorage();
  writeDraft(2, Json::array({segment("Speaker 1", "north valley", 0.5, false), segment("Speaker 2", "any leaks", 1.0, false),
                             segment("Speaker 1", "yes one", 1.5, false)}));
  makeRecorder();
  QStringList recorderLabels;
  // These labels are read from the restored draft before the save, to be compared with the ones
  // rebuilt from the server's record.
  for (const TranscriptSegment& s : recorder().state().segments) recorderLabels << s.speaker();
  run(recorder().save());
  ASSERT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
  // The service summarises the record while it is listed; then its page labels the speakers.
  std::optional<kestrova::RecordItem> summarised;
  // The transcript may not be there on the first listing, so the list is refreshed until a record
  // has one. The record is copied out because the list is gone after the loop.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    for (const kestrova::RecordItem& r : testsupport::runSync(container().refresh(kestrova::recordsListProvider))) {
      if (r.hasDiarizedTranscript()) summarised = r;
    }
    return summarised.has_value();
  }));
  QStringList recordLabels;
  const auto transcript = kestrova::records::DiarizedTranscript::fromJson(brenk::json::parse(summarised->transcriptJson->toUtf8()));
  // The round trip turns "Speaker 2" into the number 2 for upload, then back into a label from the
  // speaker id. A shift by one in either direction would show here.
  for (const auto& s : transcript.segments) recordLabels << kestrova::records::speakerLabel(s.speakerId);
  EXPECT_EQ(recorderLabels, (QStringList{"Speaker 1", "Speaker 2", "Speaker 1"}));
  EXPECT_EQ(recordLabels, recorderLabels);
}

TEST_F(VoiceRecorderTest, NothingIsLostWhenTheUploadOrTheSummaryIsRefused) {
  signInWithStorage();
  // The first fault refuses the audio upload; the second lets it through and refuses the summary
  // that follows.
  const std::pair<const char*, const char*> faults[] = {{"PUT", "/s3/.*"}, {"POST", "/go-api/records/summarize"}};
  for (const auto& [method, path] : faults) {
    const QString m4a = writeDraft(2, Json::array());
    makeRecorder();
    standin().injectStatus(method, path, 500, R"({"error":"down"})", -1);
    run(recorder().save());
    EXPECT_EQ(status(), RecordingStatus::error) << path;
    EXPECT_FALSE(recorder().state().errorMessage.value_or(QString()).isEmpty());
    EXPECT_TRUE(recorder().state().canSave()) << "Save stays enabled";
    EXPECT_TRUE(draftText()) << path;
    // writeDraft() did not create this file, so its presence shows that the failed save had
    // already built it and then kept it for the retry.
    EXPECT_TRUE(QFileInfo::exists(m4a)) << path;
    EXPECT_TRUE(QFileInfo::exists(recordingWavPathFor(m4a))) << path;
    standin().clearFaults();
    // Counted after the failed attempt and before the retry, so records left by the earlier pass
    // of the loop do not disturb the comparison.
    const std::size_t before = listedRecords();
    run(recorder().save());
    EXPECT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(listedRecords(), before + 1) << "exactly one record for the retried save";
    EXPECT_FALSE(draftText());
  }
}

TEST_F(VoiceRecorderTest, TheClipThatStandsInForAMicrophoneGoesOnInSilenceSoTheAudioLastsAsLongAsTheCount) {
  QTemporaryFile clip;
  ASSERT_TRUE(clip.open());
  const QByteArray pcm = rig_->pcm.left(3200);  // a tenth of a second
  clip.write(testsupport::wavOfPcm(pcm));
  // The source opens the file by name, so the bytes have to leave this object's buffer first.
  clip.flush();
  const QByteArray before = qgetenv("KESTROVA_MICROPHONE_WAV");
  qputenv("KESTROVA_MICROPHONE_WAV", clip.fileName().toLocal8Bit());
  // The variable matters while the source is being made. The old value is put back straight
  // afterwards so that later tests see the environment unchanged.
  std::unique_ptr<brenk::PcmSource> microphone = VoiceRecordingNotifier::defaultOptions(container()).makeMicrophone();
  if (before.isNull()) qunsetenv("KESTROVA_MICROPHONE_WAV");
  else qputenv("KESTROVA_MICROPHONE_WAV", before);
  QByteArray heard;
  // Connected before the start so that the first chunk is not missed.
  QObject::connect(microphone.get(), &brenk::PcmSource::chunk, [&](const QByteArray& c) { heard += c; });
  microphone->start(brenk::PcmConfig{});
  // Three times 3,200 bytes is 0.3 seconds, more than the clip holds, so the wait can only succeed
  // if the source goes on after its end.
  ASSERT_TRUE(testsupport::waitUntil([&] { return heard.size() >= 3 * pcm.size(); }));
  EXPECT_TRUE(microphone->isRunning());
  EXPECT_EQ(heard.left(pcm.size()), pcm);
  microphone->stop();
}

TEST_F(VoiceRecorderTest, AQuitWhileRecordingKeepsEverySecondCountedForTheNextRun) {
  signInWithStorage();
  // The program's quit (the recorder outlives the event loop) and the recorder's own disposal.
  for (const bool quitSignal : {true, false}) {
    makeRecorder();
    recordClip(3);  // the ticks come within the draft's five seconds: none of them wrote it
    const QString id = recorder().recordingId();
    if (quitSignal) {
      // A direct call runs the connected handlers before it returns, so the draft can be read on
      // the next line without the application really quitting.
      ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
      ASSERT_TRUE(draftText());
      EXPECT_EQ(Json::parse(draftText()->toStdString())["durationAtLastTick"], 3);
    }
    const QString wav = recorder().wavPath();
    // Reset by hand because makeRecorder() constructs the new recorder before it releases the old
    // one, which would let two runs overlap. In the second pass this destruction is the only quit
    // the recorder gets.
    recorder_.reset();
    // The next run starts once the quit's flush has put the clip into the side file.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(wav).size() >= rig_->pcm.size(); })) << quitSignal;
    makeRecorder();
    ASSERT_EQ(status(), RecordingStatus::paused) << quitSignal;
    EXPECT_EQ(recorder().recordingId(), id);
    EXPECT_EQ(recorder().state().durationSec, 3) << quitSignal;
    // Discards the recovered recording so that the second pass starts without a draft.
    recorder().clear();
  }
}

TEST_F(VoiceRecorderTest, AQuitWhilePausedKeepsTheRecordingForTheNextRun) {
  signInWithStorage();
  makeRecorder();
  recordClip(3);
  run(recorder().pauseRecording());
  ASSERT_EQ(status(), RecordingStatus::paused);
  const QString id = recorder().recordingId();
  const QString m4a = recorder().m4aPath();
  // Destroying the paused recorder must leave the draft and the audio behind. The reset comes
  // first so that the old run ends before the next one begins.
  recorder_.reset();
  // The next run (its encoder calls queue behind the quit's).
  makeRecorder();
  ASSERT_EQ(status(), RecordingStatus::paused);
  EXPECT_EQ(recorder().recordingId(), id);
  EXPECT_EQ(recorder().state().durationSec, 3);
  run(recorder().save());
  ASSERT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
  const testsupport::Probe stored = storedAudio("files/u-ann/records/" + id.toStdString() + ".m4a");
  EXPECT_EQ(stored.codec, "aac");
  // The stored length follows the audio and not the count: three seconds were ticked, but the clip
  // is 128,000 bytes, or 4 seconds.
  EXPECT_NEAR(stored.duration, rig_->pcm.size() / 32000.0, 0.5);
}

TEST_F(VoiceRecorderTest, TheDraftIsConvertedCheckedOrRemovedAtCreation) {
  const QString dir = recorderOptions().recordingsDir;
  ASSERT_TRUE(QDir().mkpath(dir));
  // Writes zero bytes without a WAV header, so these cases turn on the file's size and not on its
  // content.
  auto wavOfSize = [&](const QString& name, int bytes) {
    QFile f(QDir(dir).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, '\0'));
    return f.fileName();
  };
  const QString v2 = QString::fromLatin1(kRecordingDraftKey);
  const QString v1 = QString::fromLatin1(kOldRecordingDraftKey);
  auto currentDraft = [&](const QString& wav, double duration) {
    // Cutting eight characters removes ".tmp.wav" to get back to the shared stem.
    return QString::fromStdString(Json{{"uuid", "u"}, {"m4aPath", (wav.chopped(8) + ".m4a").toStdString()},
                                       {"wavPath", wav.toStdString()}, {"durationAtLastTick", duration}}
                                      .dump());
  };

  // An old-form draft is converted.
  const QString oldWav = wavOfSize(QStringLiteral("recording_1.tmp.wav"), 200);
  // The old form has one path and no WAV path. Its side file, made above with 200 bytes, is large
  // enough to be restored.
  preferences_->setString(v1, QString::fromStdString(Json{{"path", QDir(dir).filePath("recording_1.m4a").toStdString()},
                                                          {"uuid", "old"}, {"durationAtLastTick", 7}}.dump()));
  makeRecorder();
  EXPECT_EQ(status(), RecordingStatus::paused);
  EXPECT_EQ(recorder().wavPath(), oldWav);
  // The draft moves to the new key and the old key is emptied, so the conversion is not repeated
  // at the next start.
  EXPECT_FALSE(preferences_->getString(v1));
  ASSERT_TRUE(draftText());
  EXPECT_EQ(Json::parse(draftText()->toStdString())["wavPath"], oldWav.toStdString());
  EXPECT_EQ(recorder().state().durationSec, 7);

  struct Case {
    int wavBytes;
    double duration;
    bool restored;
    int seconds;
  };
  // These straddle the limit: 99 bytes is discarded along with its draft, 100 is restored. The
  // fractional 12.7 seconds is cut to 12, not rounded to 13.
  for (const Case& c : {Case{99, 5, false, 0}, Case{100, 12.7, true, 12}}) {
    const QString wav = wavOfSize(QStringLiteral("recording_%1.tmp.wav").arg(c.wavBytes), c.wavBytes);
    preferences_->setString(v2, currentDraft(wav, c.duration));
    makeRecorder();
    EXPECT_EQ(status(), c.restored ? RecordingStatus::paused : RecordingStatus::idle) << c.wavBytes;
    EXPECT_EQ(recorder().state().durationSec, c.seconds) << c.wavBytes;
    EXPECT_EQ(bool(draftText()), c.restored) << c.wavBytes;
    EXPECT_EQ(QFileInfo::exists(wav), c.restored) << "a too small WAV is deleted";
  }

  // A draft that cannot be parsed is removed and the recorder starts idle; the constructor must
  // not throw.
  preferences_->setString(v2, QStringLiteral("{not json"));
  makeRecorder();
  EXPECT_EQ(status(), RecordingStatus::idle);
  EXPECT_FALSE(draftText());
}

// A draft is read back from the preferences: whatever it names outside the recordings folder (a
// file of the user's, a folder, a path that climbs out, a link that leads out) is never taken as
// the recording nor deleted, neither at start nor when the recording is discarded.
TEST_F(VoiceRecorderTest, ADraftNamingAnythingOutsideTheRecordingsFolderIsClearedAndNothingDeleted) {
  const QString recordings = recorderOptions().recordingsDir;
  ASSERT_TRUE(QDir().mkpath(recordings));
  const QString home = rig_->folder.path();
  auto fileOf = [](const QString& path, int bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
    return path;
  };
  // The two sizes lie on either side of the 100-byte limit. The small file would be deleted as too
  // short if the draft were believed, and the large one would be restored and later discarded.
  const QString smallOfUser = fileOf(QDir(home).filePath(QStringLiteral("notes.txt")), 8);
  const QString largeOfUser = fileOf(QDir(home).filePath(QStringLiteral("thesis.doc")), 4000);
  const QString folderOfUser = QDir(home).filePath(QStringLiteral("photos"));
  ASSERT_TRUE(QDir().mkpath(folderOfUser));
  // The link has a fitting name and sits in the folder, so a check of the path text alone would
  // accept it.
  const QString linkOut = QDir(recordings).filePath(QStringLiteral("recording_link.tmp.wav"));
  ASSERT_TRUE(QFile::link(largeOfUser, linkOut));
  const QString inside = fileOf(QDir(recordings).filePath(QStringLiteral("recording_ok.tmp.wav")), 4000);
  // This path begins with the recordings folder, so comparing prefixes without resolving ".."
  // would let it through.
  const QString climbing = recordings + QStringLiteral("/../thesis.doc");

  struct Case {
    const char* what;
    QString m4a;
    QString wav;
  };
  const std::vector<Case> cases = {
      {"a small file of the user's", QDir(home).filePath("notes.m4a"), smallOfUser},
      {"a large file of the user's", largeOfUser, largeOfUser},
      {"a folder", QDir(home).filePath("photos.m4a"), folderOfUser},
      {"a path that climbs out", QDir(recordings).filePath("recording_ok.m4a"), climbing},
      {"a link that leads out", QDir(recordings).filePath("recording_link.m4a"), linkOut},
      {"an M4A outside beside a WAV inside", largeOfUser, inside},
      {"a relative path", QStringLiteral("recording_ok.m4a"), QStringLiteral("recording_ok.tmp.wav")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    preferences_->setString(QString::fromLatin1(kRecordingDraftKey),
                            QString::fromStdString(Json{{"uuid", "u"}, {"m4aPath", c.m4a.toStdString()},
                                                        {"wavPath", c.wav.toStdString()}, {"durationAtLastTick", 4}}
                                                       .dump()));
    makeRecorder();
    EXPECT_EQ(status(), RecordingStatus::idle);
    EXPECT_FALSE(draftText());
    // Discarding from idle shows that the recorder kept none of the refused paths for a later
    // deletion.
    recorder().clear();
    EXPECT_TRUE(QFileInfo::exists(smallOfUser));
    EXPECT_TRUE(QFileInfo::exists(largeOfUser));
    EXPECT_TRUE(QFileInfo(folderOfUser).isDir());
    EXPECT_TRUE(QFileInfo(linkOut).isSymLink());
    // The good WAV survives too, although one case names it: an M4A path outside the folder
    // rejects the whole draft.
    EXPECT_TRUE(QFileInfo::exists(inside));
  }

  // A draft of the folder's own files is still recovered, and discarding it removes them.
  preferences_->setString(QString::fromLatin1(kRecordingDraftKey),
                          QString::fromStdString(Json{{"uuid", "u"}, {"m4aPath", QDir(recordings).filePath("recording_ok.m4a").toStdString()},
                                                      {"wavPath", inside.toStdString()}, {"durationAtLastTick", 4}}
                                                     .dump()));
  // The counterpart to the refusals: with both paths inside the folder the same file is restored,
  // and discarding then deletes it.
  makeRecorder();
  EXPECT_EQ(status(), RecordingStatus::paused);
  recorder().clear();
  EXPECT_FALSE(QFileInfo::exists(inside));
  EXPECT_TRUE(QFileInfo::exists(largeOfUser));
}

TEST_F(VoiceRecorderTest, TicksWriteTheDraftAtMostEveryFiveSecondsAndAPauseAtOnce) {
  makeRecorder();
  // Starts and lets the clip run out without a tick, so the counting below begins at second 1.
  recordClip(0);
  // Maps a second to the draft writes made in it; seconds without a write have no entry.
  std::map<int, int> writesAt;
  for (int second = 1; second <= 12; ++second) {
    const int before = preferences_->writeCount();
    // The clock moves before the tick, so the tick already sees the new second.
    clock_->advanceSeconds(1);
    recorder().tick();
    if (second == 3) {
      // The pause and the resume write at once; the five-second window stays where it was.
      run(recorder().pauseRecording());
      run(recorder().resumeRecording());
    }
    if (const int n = preferences_->writeCount() - before; n > 0) writesAt[second] = n;
  }
  // Second 1 writes first, and the next windows open at 1 + 5 = 6 and 6 + 5 = 11. Second 3 shows
  // the two writes of pause and resume. Had they moved the window, the next write would have come
  // at 8.
  EXPECT_EQ(writesAt, (std::map<int, int>{{1, 1}, {3, 2}, {6, 1}, {11, 1}}));
  EXPECT_EQ(recorder().state().durationSec, 12);
}

TEST_F(VoiceRecorderTest, APauseWhoseEncoderFailsStopsTheCaptureAndKeepsTheRecording) {
  // The plugin, but "flush" fails.
  class FailingFlush : public MethodChannelAacEncoder {
   public:
    // Pauses the real encoder first and then throws, so the plugin is in a paused state while the
    // recorder sees a failure.
    QCoro::Task<> flush() override {
      co_await MethodChannelAacEncoder::pause();
      throw brenk::StateError(QStringLiteral("disk full"));
    }
  };
  signInWithStorage();
  kestrova::AacEncoderPlatform::setInstance(std::make_shared<FailingFlush>());
  // Set before the start, when the source is made. At full speed the clip could already be over by
  // the pause, and a stopped source would then prove nothing.
  rig_->realTime = true;
  makeRecorder();
  run(recorder().startRecording());
  ASSERT_EQ(status(), RecordingStatus::recording);
  recorder().tick();
  run(recorder().pauseRecording());
  EXPECT_EQ(status(), RecordingStatus::error);
  EXPECT_TRUE(recorder().state().errorMessage.value_or(QString()).contains(QStringLiteral("disk full")));
  EXPECT_FALSE(source()->isRunning()) << "the microphone stops";
  // The count is remembered so that one more tick can show that it no longer rises in the error
  // state.
  const int seconds = recorder().state().durationSec;
  recorder().tick();
  EXPECT_EQ(recorder().state().durationSec, seconds) << "the timer stops";
  EXPECT_TRUE(draftText());
  EXPECT_TRUE(QFileInfo::exists(recorder().wavPath()));
  ASSERT_TRUE(recorder().state().canSave());
  // Back to the default encoder the rig starts with, so the save is no longer up against the
  // failing flush.
  kestrova::AacEncoderPlatform::setInstance(nullptr);
  run(recorder().save());
  EXPECT_EQ(status(), RecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
}

TEST_F(VoiceRecorderTest, ClearLeavesNothingOnDisk) {
  makeRecorder();
  recordClip(1);
  // The pause puts the audio into the side file, so there is something on disk for the discard to
  // remove.
  run(recorder().pauseRecording());
  // Both paths are copied first, because the checks after clear() must not depend on what the
  // recorder still reports.
  const QString m4a = recorder().m4aPath();
  const QString wav = recorder().wavPath();
  recorder().clear();
  EXPECT_EQ(status(), RecordingStatus::idle);
  EXPECT_EQ(recorder().state().modelStatus, brenk::ModelStatus::notReady);
  EXPECT_FALSE(draftText());
  EXPECT_FALSE(QFileInfo::exists(m4a));
  EXPECT_FALSE(QFileInfo::exists(wav));
  // Nothing to save; a start in preparing or recording does nothing.
  run(recorder().save());
  // Saving after a discard is a quiet no-op: the state stays idle and does not turn into an error.
  EXPECT_EQ(status(), RecordingStatus::idle);
}

}  // namespace
