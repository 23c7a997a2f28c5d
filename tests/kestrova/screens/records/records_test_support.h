#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <cmath>

#include "brenk_common/utils/periodic_ticker.h"
#include "kestrova/screens/records/records_screen.h"
#include "kestrova/screens/records/widgets/records_list_view.h"
#include "kestrova/screens/records/widgets/records_toolbar.h"
#include "kestrova/services/shared/debouncer.h"
#include "kestrova/services/providers/records_filter_providers.h"
#include "tests/kestrova/screens/files/files_test_support.h"

namespace testsupport {

// A WAV of `seconds` of a soft tone, 16 kHz mono.
inline QByteArray toneWav(double seconds) {
  const quint32 samples = quint32(seconds * 16000);
  QByteArray wav("RIFF");
  // Writes the low byte first, as WAV requires: put(16000, 4) appends 80 3E 00 00 in hex.
  auto put = [&wav](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.append(char((value >> (8 * i)) & 0xFF));
  };
  // The RIFF size leaves out its own first 8 bytes. Three seconds make 48000 samples, or 96000
  // data bytes, so 96036 is written here.
  put(36 + samples * 2, 4);
  wav.append("WAVEfmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(16000, 4);
  // Bytes per second: 16000 samples of 2 bytes. It must change together with the sample rate and
  // the sample width.
  put(32000, 4);
  put(2, 2);
  put(16, 2);
  wav.append("data");
  put(samples * 2, 4);
  // Going through qint16 and then quint16 keeps the two's complement bits of negative samples; -1
  // is written as FF FF.
  for (quint32 i = 0; i < samples; ++i) put(quint16(qint16(2000 * std::sin(2 * M_PI * 220 * i / 16000.0))), 2);
  return wav;
}

// Ann signed in, with voice records of her own on the stand-in (its storage holds their audio).
class RecordsTest : public FilesTest {
 protected:
  // The list's refresh while processing: five seconds on the fake clock.
  bool pollTick(kestrova::RecordsScreen* screen) {
    // The clock has to move before the ticker is asked; the result tells whether a refresh was
    // due.
    clock_->advanceMilliseconds(5000);
    return screen->pollTicker().runIfDue();
  }

  // A voice record of Ann's (OWNER) with a stored clip under "files/u-ann/records/<id>.wav".
  brenk::Json putRecord(const std::string& id, const std::string& name, const std::string& status = "SUCCEEDED",
                        const std::string& createdAt = "2025-03-05T09:15:00Z", brenk::Json extra = brenk::Json::object()) {
    const std::string key = "files/u-ann/records/" + id + ".wav";
    const QByteArray audio = toneWav(3);
    standin().objects().put("kestrova-files", key, audio.toStdString());
    brenk::Json record{{"id", "file-" + id},
                       {"name", name},
                       {"kind", "voice-record"},
                       {"status", status},
                       {"createdAt", createdAt},
                       {"durationSec", 3.0},
                       {"file", {{"id", "o-" + id}, {"bucket", "kestrova-files"}, {"key", key},
                                 {"contentType", "audio/wav"}, {"size", audio.size()}}},
                       {"userRoles", brenk::Json::array({brenk::Json{{"id", "r-" + id},
                                                                     {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                                                                     {"role", "OWNER"},
                                                                     {"userRoleType", "ASSESSMENTFILE"},
                                                                     {"status", "ACTIVE"}}})}};
    // Extra members replace whole top-level values and aren't merged into them: an extra "file"
    // would drop the bucket and key set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = it.value();
    standin().store().put("assessment-files", "file-" + id, record);
    return record;
  }

  kestrova::RecordsScreen* openRecords() {
    signInToDashboard();
    router().go(QStringLiteral("/records"));
    kestrova::RecordsScreen* screen = nullptr;
    // The screen is looked up anew on each poll, since navigation may not have built it yet. On a
    // timeout the check fails but the test goes on, and the returned pointer may be null.
    EXPECT_TRUE(waitUntil([&] {
      screen = window().findChild<kestrova::RecordsScreen*>();
      return screen && screen->isVisible() && screen->shown() != kestrova::RecordsScreen::Shown::loading;
    }));
    settle();
    return screen;
  }
  static QStringList shownTitles(kestrova::RecordsScreen* screen) {
    QStringList titles;
    for (const kestrova::RecordItem& r : screen->list()->recordsModel()->records()) titles << r.displayTitle();
    return titles;
  }
  std::size_t count(const std::string& method, const std::string& prefix) { return requestsTo(method, prefix).size(); }
  QStringList toastTexts() const {
    QStringList texts;
    for (const auto& toast : toasts_) texts << toast.message;
    return texts;
  }
};

}  // namespace testsupport
