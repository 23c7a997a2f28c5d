/*
 * Calls the encoder plugin directly, without a host, and checks its replies, the samples it hands
 * to the writer and the files it leaves. A request goes through call(), which passes it to
 * handleMethodCall and decodes the reply bytes. When the plugin opens an output, the factory given
 * to its constructor returns a FakeWriter that notes what it gets in the log_ shared by the test,
 * so no real AAC is made. The WAV side file is a real one in a temporary folder. The last tests
 * cover the side file's path and the reading of WAV headers.
 */
#include "aac_encoder_plugin/aac_encoder_plugin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <string>

#include "aac_encoder_plugin/wav_file.h"

namespace {

using namespace brenk::channel;
using brenk::aac::AacEncoderPlugin;
using Bytes = std::vector<uint8_t>;

// One writeSample call: upsampled, interleaved samples with their start and length in units of 100
// ns. A second is 10,000,000 units, so one input frame at 16 kHz lasts 625.
struct Chunk {
  std::vector<int16_t> samples;
  int64_t time;
  int64_t duration;
};

// What the fake writers of one test saw.
struct WriterLog {
  std::vector<Chunk> chunks;
  // One entry for each writer opened. The fixture's factory adds the format, as in
  // "a.m4a@48000/1/64000"; a test with its own factory may note the path alone or nothing.
  std::vector<std::string> opened;
  int finalized = 0;
  // Writers destroyed without having been finalized, which is how an abandoned encoding shows.
  int released = 0;
  int32_t failWrites = 0;  // error number given by writeSample, 0 = success
  // While set, the fixture's factory opens nothing and hands this failure to the plugin.
  std::optional<brenk::aac::WriterFailure> failOpen;
};

// Stands in for the real encoder. It keeps a reference to the log, so the log must outlive each
// writer, including in the destructor.
class FakeWriter : public brenk::aac::SampleWriter {
 public:
  FakeWriter(WriterLog& log, int channels) : log_(log), channels_(channels) {}
  ~FakeWriter() override {
    if (!finalized_) ++log_.released;
  }
  int32_t writeSample(const int16_t* samples, size_t frames, int64_t time, int64_t duration) override {
    // Checked before anything is noted, so a refused chunk does not appear in the log.
    if (log_.failWrites) return log_.failWrites;
    // The buffer belongs to the caller, so its samples are copied. A frame has one sample for each
    // channel: 3 frames of stereo are 6 values.
    log_.chunks.push_back({std::vector<int16_t>(samples, samples + frames * channels_), time, duration});
    return 0;
  }
  int32_t finalize() override {
    finalized_ = true;
    ++log_.finalized;
    return 0;
  }

 private:
  WriterLog& log_;
  int channels_;
  bool finalized_ = false;
};

// A decoded answer in a form the tests can compare; code, message and details are filled for
// errors only.
struct Reply {
  enum Kind { Success, Error, NotImplemented } kind;
  std::string code;
  std::string message;
  EncodableValue details;
};

class PluginTest : public ::testing::Test {
 protected:
  PluginTest()
      : plugin_(std::make_unique<AacEncoderPlugin>(
            [this](const std::string& path, const brenk::aac::AacOutputFormat& format,
                   brenk::aac::WriterFailure* failure) -> std::unique_ptr<brenk::aac::SampleWriter> {
              // Lets a test refuse the output: the reason goes out through the pointer and the
              // null writer tells the plugin that opening failed.
              if (log_.failOpen) {
                *failure = *log_.failOpen;
                return nullptr;
              }
              log_.opened.push_back(path + "@" + std::to_string(format.sampleRate) + "/" +
                                    std::to_string(format.channels) + "/" + std::to_string(format.bitRate));
              // Creates an empty output file, as a real writer would, so that tests can see
              // whether the plugin keeps or deletes it. The temporary QFile closes it at once.
              QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
              return std::make_unique<FakeWriter>(log_, format.channels);
            })) {}

  // Sends one method call and returns its decoded answer. The plugin must answer before
  // handleMethodCall returns, since the callback writes to locals of this function.
  Reply call(const std::string& method, EncodableValue arguments = EncodableValue()) {
    // NotImplemented is the starting value and stays when the reply is neither success nor error.
    // Whether a reply came at all is tracked apart, in answered.
    Reply reply{Reply::NotImplemented, {}, {}, {}};
    bool answered = false;
    auto result = std::make_unique<MethodResult>([&](const uint8_t* data, size_t size) {
      answered = true;
      MethodReply decoded = decodeMethodReply(data, size);
      if (decoded.kind == MethodReply::Kind::Success) {
        // The plugin's methods return no data, so a success must carry null.
        EXPECT_TRUE(decoded.value.isNull()) << method << " answered a value";
        reply.kind = Reply::Success;
      } else if (decoded.kind == MethodReply::Kind::Error) {
        reply = {Reply::Error, decoded.code, decoded.message.value_or(""), decoded.details};
      }
    });
    plugin_->handleMethodCall(MethodCall{method, std::move(arguments)}, std::move(result));
    EXPECT_TRUE(answered) << method << " returned before answering";
    return reply;
  }

  std::string path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }

  // Valid arguments for start: 16 kHz, mono unless told otherwise, 64000 bits per second. Channels
  // is an EncodableValue so that it can be given in another type.
  EncodableValue startArgs(const std::string& outputPath, EncodableValue channels = int32_t{1}) const {
    return EncodableMap{{"outputPath", outputPath},
                        {"sampleRate", int32_t{16000}},
                        {"channels", channels},
                        {"bitRate", int32_t{64000}}};
  }

  // Packs samples as the append argument, low byte first. For example -301 is 0xFED3 and becomes
  // D3 FE.
  static Bytes pcm(std::initializer_list<int16_t> samples) {
    Bytes out;
    for (int16_t s : samples) {
      out.push_back(static_cast<uint8_t>(s & 0xff));
      out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff));
    }
    return out;
  }

  void expectSuccess(const Reply& r, const char* what) { EXPECT_EQ(r.kind, Reply::Success) << what << ": " << r.message; }
  void expectError(const Reply& r, const char* code, const char* message, const char* what) {
    EXPECT_EQ(r.kind, Reply::Error) << what;
    EXPECT_EQ(r.code, code) << what;
    EXPECT_EQ(r.message, message) << what;
  }

  // Members are destroyed in reverse order, so the plugin goes first. Its destructor can still
  // finalize a writer, which needs the log and the folder.
  QTemporaryDir dir_;
  WriterLog log_;
  std::unique_ptr<AacEncoderPlugin> plugin_;
};

// The state a case starts from. Failure texts print it as a number: 0 idle, 1 recording, 2 paused.
enum class State { Idle, Recording, Paused };

TEST_F(PluginTest, AnswersEachMethodInEachState) {
  struct Case {
    State state;
    const char* method;
    EncodableValue arguments;
    const char* code;  // nullptr: success; "-": not implemented
    const char* message;
  };
  const Bytes chunk = pcm({1, 2});
  // Beyond the plain cases, these pin down that stop and cancel succeed while idle, that pausing
  // twice or resuming while recording is no error, that pause ignores an argument, and that method
  // names are case-sensitive.
  const Case cases[] = {
      {State::Idle, "append", chunk, "NOT_STARTED", "Encoder not started"},
      {State::Idle, "pause", EncodableValue(), "NOT_STARTED", "Encoder not started"},
      {State::Idle, "resume", EncodableValue(), "NOT_STARTED", "Encoder not started"},
      {State::Idle, "flush", EncodableValue(), "NOT_STARTED", "Encoder not started"},
      {State::Idle, "stop", EncodableValue(), nullptr, nullptr},
      {State::Idle, "cancel", EncodableValue(), nullptr, nullptr},
      {State::Idle, "Start", EncodableValue(), "-", nullptr},
      {State::Idle, "START", EncodableValue(), "-", nullptr},
      {State::Idle, "record", EncodableValue(), "-", nullptr},
      {State::Idle, "start", EncodableList{}, "INVALID_ARGS", "start expects a map argument"},
      {State::Idle, "start", "a.m4a", "INVALID_ARGS", "start expects a map argument"},
      {State::Idle, "start", EncodableValue(), "INVALID_ARGS", "start expects a map argument"},
      {State::Idle, "resumePath", EncodableList{}, "INVALID_ARGS", "resumePath expects a map argument"},
      {State::Idle, "finalizePath", "x", "INVALID_ARGS", "finalizePath expects a map argument"},
      {State::Recording, "append", EncodableList{int32_t{1}, int32_t{2}}, "INVALID_ARGS",
       "append expects a byte array argument"},
      {State::Recording, "append", EncodableValue(), "INVALID_ARGS", "append expects a byte array argument"},
      {State::Recording, "append", chunk, nullptr, nullptr},
      {State::Recording, "append", Bytes{}, nullptr, nullptr},
      {State::Recording, "pause", EncodableValue(), nullptr, nullptr},
      {State::Recording, "pause", int32_t{1}, nullptr, nullptr},
      {State::Recording, "resume", EncodableValue(), nullptr, nullptr},
      {State::Recording, "flush", EncodableValue(), nullptr, nullptr},
      {State::Recording, "stop", EncodableValue(), nullptr, nullptr},
      {State::Recording, "cancel", EncodableValue(), nullptr, nullptr},
      {State::Recording, "Start", EncodableValue(), "-", nullptr},
      {State::Paused, "append", chunk, nullptr, nullptr},
      {State::Paused, "pause", EncodableValue(), nullptr, nullptr},
      {State::Paused, "resume", EncodableValue(), nullptr, nullptr},
      {State::Paused, "flush", EncodableValue(), nullptr, nullptr},
      {State::Paused, "stop", EncodableValue(), nullptr, nullptr},
      {State::Paused, "cancel", EncodableValue(), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // A new plugin for each case, so that no state is left over from the one before. This factory
    // creates no output file, which these cases do not look at.
    plugin_ = std::make_unique<AacEncoderPlugin>(
        [this](const std::string&, const brenk::aac::AacOutputFormat& f, brenk::aac::WriterFailure*) {
          return std::make_unique<FakeWriter>(log_, f.channels);
        });
    if (c.state != State::Idle) expectSuccess(call("start", startArgs(path("a.m4a"))), "start");
    if (c.state == State::Paused) expectSuccess(call("pause"), "pause");
    const Reply r = call(c.method, c.arguments);
    const std::string what = std::string(c.method) + " in state " + std::to_string(static_cast<int>(c.state));
    if (!c.code) {
      EXPECT_EQ(r.kind, Reply::Success) << what << ": " << r.message;
    } else if (std::string(c.code) == "-") {
      EXPECT_EQ(r.kind, Reply::NotImplemented) << what;
    } else {
      expectError(r, c.code, c.message, what.c_str());
      // Errors about state or arguments carry null details; an error number is sent with writer
      // failures.
      EXPECT_TRUE(r.details.isNull()) << what;
    }
  }
}

TEST_F(PluginTest, StartChecksItsArgumentsInOrder) {
  const std::string out = path("a.m4a");
  struct Case {
    EncodableMap arguments;
    const char* message;
  };
  // Presence is checked before values, and in the order outputPath, sampleRate, channels, bitRate.
  // The second case lacks both sampleRate and bitRate and names sampleRate; the third has a wrong
  // rate of 44100 but is refused for its missing channels.
  const Case cases[] = {
      {{{"sampleRate", int32_t{16000}}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}}, "outputPath is required"},
      {{{"outputPath", out}, {"channels", int32_t{1}}}, "sampleRate is required"},
      {{{"outputPath", out}, {"sampleRate", int32_t{44100}}, {"bitRate", int32_t{64000}}}, "channels is required"},
      {{{"outputPath", out}, {"sampleRate", int32_t{44100}}, {"channels", int32_t{1}}}, "bitRate is required"},
      {{{"outputPath", out}, {"sampleRate", int32_t{44100}}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}},
       "sampleRate must be 16000"},
      {{{"outputPath", out}, {"sampleRate", int32_t{16000}}, {"channels", int32_t{0}}, {"bitRate", int32_t{64000}}},
       "channels must be at least 1"},
      {{{"outputPath", out}, {"sampleRate", int32_t{16000}}, {"channels", int32_t{-2}}, {"bitRate", int32_t{64000}}},
       "channels must be at least 1"},
      {{{"outputPath", ""}, {"sampleRate", int32_t{16000}}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}},
       "Failed to convert outputPath to wide string"},
      {{{"outputPath", std::string("/tmp/\xff\xfe.m4a")}, {"sampleRate", int32_t{16000}}, {"channels", int32_t{1}},
        {"bitRate", int32_t{64000}}},
       "Failed to convert outputPath to wide string"},
      {{{"outputPath", int32_t{3}}, {"sampleRate", int32_t{16000}}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}},
       "outputPath must be a string"},
      {{{"outputPath", out}, {"sampleRate", "16000"}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}},
       "sampleRate must be an integer"},
  };
  for (const auto& c : cases) {
    expectError(call("start", c.arguments), "INVALID_ARGS", c.message, c.message);
    EXPECT_FALSE(plugin_->active());
  }
  // None of the refused starts may have got as far as opening a writer.
  EXPECT_TRUE(log_.opened.empty());
  // 64-bit integers are read as well; the bit rate reaches the encoder as given.
  expectSuccess(call("start", EncodableMap{{"outputPath", out},
                                           {"sampleRate", int64_t{16000}},
                                           {"channels", int64_t{1}},
                                           {"bitRate", int64_t{64000}}}),
                "64-bit integers");
  // The output rate is three times the input rate of 16000, whatever integer width the arguments
  // came in.
  EXPECT_EQ(log_.opened, std::vector<std::string>{out + "@48000/1/64000"});
}

TEST_F(PluginTest, ReportsWriterFailuresWithTheirStep) {
  struct Case {
    brenk::aac::WriterStep step;
    const char* message;
  };
  const Case cases[] = {{brenk::aac::WriterStep::CreateWriter, "MFCreateSinkWriterFromURL failed"},
                        {brenk::aac::WriterStep::OutputType, "Failed to configure output media type"},
                        {brenk::aac::WriterStep::InputType, "Failed to configure input media type"},
                        {brenk::aac::WriterStep::BeginWriting, "BeginWriting failed"}};
  for (const auto& c : cases) {
    // The step picks the message and the number comes back unchanged as an int32 in the details. A
    // failed start leaves the plugin idle, so the next round starts afresh.
    log_.failOpen = brenk::aac::WriterFailure{c.step, -22};
    const Reply r = call("start", startArgs(path("a.m4a")));
    expectError(r, "MF_ERROR", c.message, c.message);
    EXPECT_EQ(r.details, EncodableValue(int32_t{-22}));
    EXPECT_FALSE(plugin_->active());
  }
}

// Each input sample becomes three output samples on a straight line from the previous input
// sample, which is 0 at the start. The last sample is kept between chunks, so there is no jump at
// their border.
TEST_F(PluginTest, UpsamplesFromTheLastSampleOfEachChannel) {
  ASSERT_EQ(call("start", startArgs(path("a.m4a"))).kind, Reply::Success);
  expectSuccess(call("append", pcm({300})), "first");
  expectSuccess(call("append", pcm({0})), "second");
  ASSERT_EQ(log_.chunks.size(), 2u);
  // From 0 to 300 in thirds: 100, 200, 300. The next chunk then falls from 300 to 0 by way of 200
  // and 100.
  EXPECT_EQ(log_.chunks[0].samples, (std::vector<int16_t>{100, 200, 300}));
  EXPECT_EQ(log_.chunks[1].samples, (std::vector<int16_t>{200, 100, 0}));

  // Truncation toward zero, and the extremes of the 16-bit range.
  call("start", startArgs(path("b.m4a")));
  // Starting again has set the last sample back to 0, so -301 gives -100.33 and -200.67, cut to
  // -100 and -200. Between 32767 and -32768 the difference is -65535, which does not fit in 16
  // bits and needs wider arithmetic.
  call("append", pcm({-301, 32767, -32768}));
  EXPECT_EQ(log_.chunks.back().samples,
            (std::vector<int16_t>{-100, -200, -301, 10721, 21744, 32767, 10922, -10923, -32768}));

  // Two channels keep their own last sample.
  call("start", startArgs(path("c.m4a"), int32_t{2}));
  // Two interleaved frames, (30, -30) and (60, 0). The left channel climbs 10, 20, 30, 40, 50, 60
  // while the right goes -10, -20, -30, -20, -10, 0.
  call("append", pcm({30, -30, 60, 0}));
  EXPECT_EQ(log_.chunks.back().samples, (std::vector<int16_t>{10, -10, 20, -20, 30, -30, 40, -20, 50, -10, 60, 0}));
}

TEST_F(PluginTest, TimesChunksBySampleCount) {
  call("start", startArgs(path("a.m4a")));
  // 1600 whole samples and one byte over. The samples become 4800 at 48 kHz and last 0.1 seconds,
  // or 1,000,000 units; the extra byte adds no time.
  Bytes chunk(3201, 0);
  expectSuccess(call("append", chunk), "3201 bytes");
  ASSERT_EQ(log_.chunks.size(), 1u);
  EXPECT_EQ(log_.chunks[0].samples.size(), 4800u);
  EXPECT_EQ(log_.chunks[0].time, 0);
  EXPECT_EQ(log_.chunks[0].duration, 1'000'000);
  EXPECT_EQ(plugin_->nextSampleTime(), 1'000'000);

  // The odd byte is the first half of a sample: it is completed by the next chunk.
  expectSuccess(call("append", Bytes{0x01, 0x02, 0x00}), "completes the split sample");
  ASSERT_EQ(log_.chunks.size(), 2u);
  EXPECT_EQ(log_.chunks[1].time, 1'000'000);
  // The carried byte and the three new ones make two samples: 2 * 625 units.
  EXPECT_EQ(log_.chunks[1].duration, 1250);
  ASSERT_EQ(log_.chunks[1].samples.size(), 6u);
  // Every third output value equals an input sample, so indexes 2 and 5 show the two samples
  // themselves.
  EXPECT_EQ(log_.chunks[1].samples[2], 0x0100);  // the carried byte 0x00, then 0x01
  EXPECT_EQ(log_.chunks[1].samples[5], 0x0002);

  // One byte alone writes nothing and keeps the time.
  call("start", startArgs(path("b.m4a")));
  const size_t before = log_.chunks.size();
  // Half a sample is accepted as a success, though there is nothing to encode yet.
  expectSuccess(call("append", Bytes{7}), "one byte");
  EXPECT_EQ(log_.chunks.size(), before);
  EXPECT_EQ(plugin_->nextSampleTime(), 0);

  // Two channels, six bytes: one frame, the rest waits for its other half.
  call("start", startArgs(path("c.m4a"), int32_t{2}));
  call("append", Bytes(6, 0));
  // A stereo frame takes 4 bytes, so one of the 6 byte chunk is complete. It gives 3 output frames
  // of 2 samples and lasts 625 units.
  EXPECT_EQ(log_.chunks.back().samples.size(), 6u);
  EXPECT_EQ(log_.chunks.back().duration, 625);
}

TEST_F(PluginTest, DropsChunksWhilePausedWithoutAGap) {
  call("start", startArgs(path("a.m4a")));
  call("append", pcm({300}));
  call("pause");
  call("append", pcm({9000, 9000}));
  EXPECT_EQ(log_.chunks.size(), 1u);
  call("resume");
  call("append", pcm({0}));
  ASSERT_EQ(log_.chunks.size(), 2u);
  // The clock stood still during the pause: the next chunk starts at 625, right after the single
  // sample written before it.
  EXPECT_EQ(log_.chunks[1].time, 625);
  // The line starts at 300, not at 9000, so a dropped chunk does not touch the last samples
  // either.
  EXPECT_EQ(log_.chunks[1].samples, (std::vector<int16_t>{200, 100, 0}));
}

TEST_F(PluginTest, AFailedWriteKeepsTheTimeAndAdvancesTheLastSamples) {
  call("start", startArgs(path("a.m4a")));
  log_.failWrites = -5;
  const Reply r = call("append", pcm({300}));
  expectError(r, "MF_ERROR", "WriteSample failed", "failed write");
  EXPECT_EQ(r.details, EncodableValue(int32_t{-5}));
  // A failed write does not end the encoding. The clock stays at 0 because nothing was written,
  // but the next chunk will be interpolated from 300, the sample that was lost.
  EXPECT_TRUE(plugin_->active());
  EXPECT_EQ(plugin_->nextSampleTime(), 0);
  EXPECT_EQ(plugin_->lastSamples(), std::vector<int16_t>{300});
}

// The running encoding is ended before the new arguments are checked, so even a refused start
// stops it. Its writer is dropped without being finalized and its output file stays on disk.
TEST_F(PluginTest, StartDuringAnEncodingEndsItWithoutFinalisingOrDeleting) {
  const std::string first = path("a.m4a");
  call("start", startArgs(first));
  expectError(call("start", EncodableMap{{"outputPath", path("b.m4a")}}), "INVALID_ARGS", "sampleRate is required",
              "bad second start");
  EXPECT_FALSE(plugin_->active());
  EXPECT_EQ(log_.finalized, 0);
  EXPECT_EQ(log_.released, 1);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(first)));
  expectSuccess(call("stop"), "stop while idle");
}

TEST_F(PluginTest, StopFinalisesAndCancelDeletesBothFiles) {
  const std::string out = path("a.m4a");
  const QString wav = QString::fromStdString(path("a.tmp.wav"));
  call("start", startArgs(out));
  // The side file is created by start, before any audio arrives.
  EXPECT_TRUE(QFileInfo::exists(wav));
  expectSuccess(call("stop"), "stop");
  expectSuccess(call("stop"), "second stop");
  // The second stop finds the plugin idle and succeeds without finalizing again.
  EXPECT_EQ(log_.finalized, 1);
  // Cancel while idle, also right after a stop, leaves every file alone.
  expectSuccess(call("cancel"), "cancel after stop");
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out)));

  call("start", startArgs(out));
  call("append", pcm({1, 2, 3}));
  expectSuccess(call("cancel"), "cancel");
  EXPECT_FALSE(plugin_->active());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));
  EXPECT_FALSE(QFileInfo::exists(wav));
  // Still 1 from the earlier stop: cancel drops the writer without finalizing it.
  EXPECT_EQ(log_.finalized, 1);
}

// Destruction without hostEnding counts as a normal end: the writer is finalized, not just
// released.
TEST_F(PluginTest, DestroyingThePluginFinalisesAnOpenEncoding) {
  call("start", startArgs(path("a.m4a")));
  call("append", pcm({1, 2}));
  plugin_.reset();
  EXPECT_EQ(log_.finalized, 1);
  EXPECT_EQ(log_.released, 0);
}

TEST_F(PluginTest, OnceTheHostEndsTheAudioGoesToTheSideFileOnlyAndNothingIsFinalised) {
  const std::string wav = path("a.tmp.wav");
  call("start", startArgs(path("a.m4a")));
  call("append", pcm({1, 2}));
  // From here on the plugin spends no more time on encoding: chunks skip the writer, and the
  // destructor releases it unfinalized. The output can be rebuilt from the side file later.
  plugin_->hostEnding();
  expectSuccess(call("append", pcm({3, 4, 5})), "append");
  ASSERT_EQ(log_.chunks.size(), 1u);
  plugin_.reset();
  EXPECT_EQ(log_.finalized, 0);
  EXPECT_EQ(log_.released, 1);
  // The side file is closed with every sample in it.
  EXPECT_EQ(QFileInfo(QString::fromStdString(wav)).size(), 44 + 2 * 5);
}

TEST(WavPathTest, CutsBeforeTheLastDot) {
  EXPECT_EQ(AacEncoderPlugin::wavPathFor("/data/voice_records/recording_1.m4a"),
            "/data/voice_records/recording_1.tmp.wav");
  EXPECT_EQ(AacEncoderPlugin::wavPathFor("/data/rec"), "/data/rec.tmp.wav");
  // Only the last suffix is cut; an earlier dot belongs to the name.
  EXPECT_EQ(AacEncoderPlugin::wavPathFor("a.b.m4a"), "a.b.tmp.wav");
  // A dot in a folder name is not the file's suffix: the side file stays beside the output.
  EXPECT_EQ(AacEncoderPlugin::wavPathFor("/data/v1.2/rec"), "/data/v1.2/rec.tmp.wav");
  // A backslash counts as a folder separator too, so the dot in "rec.d" is left alone.
  EXPECT_EQ(AacEncoderPlugin::wavPathFor("C:\\rec.d\\take"), "C:\\rec.d\\take.tmp.wav");
}

TEST_F(PluginTest, TheWavSideFileHoldsTheInputAndSurvivesAPauseAndResume) {
  const std::string out = path("a.m4a");
  const std::string wavPath = path("a.tmp.wav");
  call("start", startArgs(out));
  call("append", pcm({10, 20, 30}));
  call("pause");
  call("append", pcm({99}));  // dropped
  expectSuccess(call("flush"), "flush");

  // Flushed: the header now names the audio written so far.
  QFile file(QString::fromStdString(wavPath));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray flushed = file.readAll();
  file.close();
  // Three samples of 2 bytes; the 99 sent during the pause is in neither the file nor its sizes.
  ASSERT_EQ(flushed.size(), 44 + 6);
  EXPECT_EQ(flushed.mid(0, 4), "RIFF");
  // Bytes 4 to 7 hold the RIFF size, the file length without its first 8 bytes, and bytes 40 to 43
  // the audio size. Both are stored low byte first, so small values sit in the first byte.
  EXPECT_EQ(static_cast<uint8_t>(flushed[4]), 42);  // 36 + 6
  EXPECT_EQ(static_cast<uint8_t>(flushed[40]), 6);
  // 16000 is 0x3E80, stored from byte 24 as 80 3E.
  EXPECT_EQ(static_cast<uint8_t>(flushed[24]), 0x80);  // 16000 Hz
  EXPECT_EQ(static_cast<uint8_t>(flushed[25]), 0x3e);

  // After a restart: a new plugin continues the side file, then encodes the output from it.
  plugin_.reset();
  // Cleared after the old plugin is gone, because destroying it finalizes its writer and would
  // otherwise count in the checks below.
  log_ = WriterLog();
  plugin_ = std::make_unique<AacEncoderPlugin>(
      [this](const std::string& p, const brenk::aac::AacOutputFormat& f, brenk::aac::WriterFailure*) {
        log_.opened.push_back(p);
        return std::make_unique<FakeWriter>(log_, f.channels);
      });
  const EncodableMap audio{{"sampleRate", int32_t{16000}}, {"channels", int32_t{1}}, {"bitRate", int32_t{64000}}};
  // The map keeps its entries in order, with wavPath at index 0, sampleRate at 1 and channels at
  // 2. The error cases below change entries by index and rely on this.
  EncodableMap resumeArgs{{"wavPath", wavPath}};
  resumeArgs.insert(resumeArgs.end(), audio.begin(), audio.end());
  expectSuccess(call("resumePath", resumeArgs), "resumePath");
  call("append", pcm({40}));
  EncodableMap finalizeArgs{{"wavPath", wavPath}, {"m4aPath", out}};
  finalizeArgs.insert(finalizeArgs.end(), audio.begin(), audio.end());
  expectSuccess(call("finalizePath", finalizeArgs), "finalizePath");
  EXPECT_FALSE(plugin_->active());
  // One writer in all: resumePath and the append after it write to the side file only, and
  // finalizePath opens the output.
  EXPECT_EQ(log_.opened, std::vector<std::string>{out});
  EXPECT_EQ(log_.finalized, 1);
  std::vector<int16_t> all;
  for (const auto& c : log_.chunks) all.insert(all.end(), c.samples.begin(), c.samples.end());
  // 10, 20 and 30 from before the restart and 40 after it, each reached in thirds and cut to whole
  // numbers: 0 to 10 gives 3, 6, 10. Sample 99 would show here if the pause had let it through.
  EXPECT_EQ(all, (std::vector<int16_t>{3, 6, 10, 13, 16, 20, 23, 26, 30, 33, 36, 40}));

  // Errors: a side file that is missing or of another format.
  EncodableMap missing = resumeArgs;
  missing[0].second = path("none.tmp.wav");
  EXPECT_EQ(call("resumePath", missing).code, "INVALID_ARGS");
  EncodableMap stereo = resumeArgs;
  // Asks for two channels where the side file's header says one.
  stereo[2].second = int32_t{2};
  EXPECT_EQ(call("resumePath", stereo).code, "INVALID_ARGS");
  EncodableMap noWav = finalizeArgs;
  noWav[0].second = path("none.tmp.wav");
  EXPECT_EQ(call("finalizePath", noWav).code, "INVALID_ARGS");
  EXPECT_EQ(call("finalizePath", EncodableMap{{"wavPath", wavPath}}).message, "m4aPath is required");
}

TEST_F(PluginTest, FinalizePathOfTheLiveEncodingFinalisesIt) {
  const std::string out = path("a.m4a");
  call("start", startArgs(out));
  call("append", pcm({10, 20}));
  const EncodableMap args{{"wavPath", path("a.tmp.wav")}, {"m4aPath", out},          {"sampleRate", int32_t{16000}},
                          {"channels", int32_t{1}},       {"bitRate", int32_t{64000}}};
  expectSuccess(call("finalizePath", args), "finalizePath");
  // When the paths are those of the running encoding and its writer has received every chunk, that
  // writer is finalized and the side file is not encoded again.
  EXPECT_EQ(log_.opened.size(), 1u);  // no second encoding
  EXPECT_EQ(log_.finalized, 1);
  EXPECT_FALSE(plugin_->active());

  // A live encoding that missed a chunk is rebuilt from the side file instead.
  call("start", startArgs(out));
  // The writer misses sample 10, but the side file still gets it. Writing works again for sample
  // 20, so the gap is known only from the earlier failure.
  log_.failWrites = -5;
  call("append", pcm({10}));
  log_.failWrites = 0;
  call("append", pcm({20}));
  // Leaves just the samples of the rebuild to be compared below.
  log_.chunks.clear();
  expectSuccess(call("finalizePath", args), "rebuilt");
  // One writer for the first recording, one for the second start and one for the rebuild.
  EXPECT_EQ(log_.opened.size(), 3u);
  std::vector<int16_t> all;
  for (const auto& c : log_.chunks) all.insert(all.end(), c.samples.begin(), c.samples.end());
  EXPECT_EQ(all, (std::vector<int16_t>{3, 6, 10, 13, 16, 20}));
}

}  // namespace

namespace {

// A 16-bit PCM header whose sample rate field holds `rate`, then two frames of mono audio.
int wavHeaderResult(uint32_t rate, std::string& problem) {
  // The length is given because the bytes contain zeros, at which a plain C string would end.
  // These 24 bytes reach up to the sample rate field.
  QByteArray bytes("RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24);
  // The rate goes in low byte first: 16000 becomes 80 3E 00 00.
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((rate >> (8 * i)) & 0xFF));
  bytes.append(QByteArray("\0\0\0\0\x02\0\x10\0data\x04\0\0\0\x01\x02\x03\x04", 16));
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("h.wav")));
  // The flush is needed because readWavInfo reads through the file descriptor and would not see
  // bytes still in QFile's buffer. A failed setup returns 1, which matches neither the success nor
  // the error the tests expect.
  if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size() || !file.flush()) return 1;
  brenk::aac::WavInfo info;
  return brenk::aac::readWavInfo(file.handle(), &info, &problem);
}

TEST(WavHeaderTest, RefusesASampleRateOfZeroOrPastTheLargestInt) {
  // 0x80000000 is 2147483648, one more than the largest 32-bit int, so it marks the exact limit.
  for (const uint32_t rate : {0u, 0x80000000u, 0xB100AC44u}) {
    std::string problem;
    EXPECT_EQ(wavHeaderResult(rate, problem), -EINVAL) << rate;
    EXPECT_EQ(problem, "invalid sample rate") << rate;
  }
  std::string problem;
  // The same header with a usable rate is accepted, so the refusals above come from the rate
  // alone.
  EXPECT_EQ(wavHeaderResult(16000, problem), 0);
}

}  // namespace
