// A live switch between light and dark gives the same screens as a start in that theme: the
// dashboard with the demo data, the photo workspace and the sign-in page.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThreadPool>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tools/standin/demo_seed.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;

class ThemeSwitchTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    standin::seedDemoData(standin());
  }
  void signInDemo() {
    window();
    runSync(auth_->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
    ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }))
        << router().currentLocation().toStdString();
  }
  // The window once what it shows has come and settled: no reply outstanding (every network
  // wait of the client arms a deadline until its answer is in), no page spinner or picture still
  // loading, no decoding on the thread pool, no request reaching the stand-in, and then the same
  // picture three turns running.
  QImage shot(const QString& location) {
    if (router().currentLocation() != location) router().go(location);
    EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == location; }));
    QImage last;
    std::size_t requestsSeen = 0;
    int same = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
          settle();
          const std::size_t requests = standin().requests().size();
          if (busy() || requests != requestsSeen) {
            requestsSeen = requests;
            same = 0;
            last = QImage();
            return false;
          }
          const QImage now = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
          same = !last.isNull() && now == last ? same + 1 : 0;
          last = now;
          return same >= 2;
        },
        std::chrono::seconds(30)))
        << location.toStdString();
    return last;
  }
  bool busy() {
    if (deadlines_.pending() > 0 || QThreadPool::globalInstance()->activeThreadCount() > 0) return true;
    for (const QWidget* spinner : window().findChildren<QWidget*>(QStringLiteral("pageSpinner"))) {
      if (spinner->isVisible()) return true;
    }
    for (const auto* image : window().findChildren<kestrova::CachedS3ImageWidget*>()) {
      if (image->isVisible() && image->shown() == kestrova::CachedS3ImageWidget::Shown::loading) return true;
    }
    return false;
  }
  void switchTo(brenk::ThemeMode mode) {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(mode));
    settle();
  }
  static void save(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  // The share of pixels that differ by more than a small tolerance.
  static double differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
      const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x) {
        if (std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 24) {
          ++off;
        }
      }
    }
    return double(off) / (double(a.width()) * a.height());
  }

  // Whether the window still shows a cross-fade: a plain widget over all of it that lets the
  // mouse through.
  bool crossFading() {
    for (QWidget* child : window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->metaObject() == &QWidget::staticMetaObject && child->isVisible() &&
          child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->geometry() == window().rect()) {
        return true;
      }
    }
    return false;
  }
  // The frame the window last put on the screen (its backing store), without painting it again.
  QImage shownFrame() {
    return window().screen()->grabWindow(window().winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The share of pixels of `frame` that no single cross-fade `a * from + (1 - a) * to` explains:
  // a frame where some views show the new theme and others the old one has many.
  static double unlikeAnyCrossFade(const QImage& frame, const QImage& from, const QImage& to) {
    if (frame.size() != from.size() || frame.size() != to.size()) return 1.0;
    double dot = 0;
    double norm = 0;
    for (int y = 0; y < frame.height(); ++y) {
      const auto* pf = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* pa = reinterpret_cast<const QRgb*>(from.constScanLine(y));
      const auto* pb = reinterpret_cast<const QRgb*>(to.constScanLine(y));
      for (int x = 0; x < frame.width(); ++x) {
        for (int shift : {16, 8, 0}) {
          const int f = (pf[x] >> shift) & 0xff;
          const int a = (pa[x] >> shift) & 0xff;
          const int b = (pb[x] >> shift) & 0xff;
          dot += double(f - b) * (a - b);
          norm += double(a - b) * (a - b);
        }
      }
    }
    const double alpha = norm > 0 ? std::clamp(dot / norm, 0.0, 1.0) : 0.0;
    qint64 off = 0;
    for (int y = 0; y < frame.height(); ++y) {
      const auto* pf = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const auto* pa = reinterpret_cast<const QRgb*>(from.constScanLine(y));
      const auto* pb = reinterpret_cast<const QRgb*>(to.constScanLine(y));
      for (int x = 0; x < frame.width(); ++x) {
        double residual = 0;
        for (int shift : {16, 8, 0}) {
          const double expected = alpha * ((pa[x] >> shift) & 0xff) + (1 - alpha) * ((pb[x] >> shift) & 0xff);
          residual += std::abs(double((pf[x] >> shift) & 0xff) - expected);
        }
        if (residual > 36) ++off;
      }
    }
    return double(off) / (double(frame.width()) * frame.height());
  }

  // Counts the replies in flight; no deadline expires on its own meanwhile.
  testsupport::DrivenReplyDeadlines deadlines_;
};

TEST_F(ThemeSwitchTest, ALiveSwitchEqualsAFreshStartInThatTheme) {
  signInDemo();
  const QStringList locations{QStringLiteral("/dashboard"), QStringLiteral("/assessments/demo-photos")};
  const QImage lightDashboard = shot(locations[0]);

  QElapsedTimer switching;
  switching.start();
  switchTo(brenk::ThemeMode::dark);
  std::printf("switch to dark: %lld ms\n", static_cast<long long>(switching.elapsed()));
  QList<QImage> switched;
  for (const QString& location : locations) switched << shot(location);

  // A fresh window in dark.
  window_.reset();
  window();
  // A window shown before its first page counts its columns late: one resize settles them.
  shot(locations[0]);
  resizeTo(1199);
  resizeTo(1200);
  QList<QImage> fresh;
  for (const QString& location : locations) fresh << shot(location);
  EXPECT_GT(differing(switched[0], lightDashboard), 0.2) << "the switch changed the dashboard";
  for (int i = 0; i < locations.size(); ++i) {
    const QString name = locations[i].mid(1).replace(QLatin1Char('/'), QLatin1Char('_'));
    save(switched[i], QStringLiteral("theme_switch_live_dark_") + name);
    save(fresh[i], QStringLiteral("theme_switch_fresh_dark_") + name);
    const double off = differing(switched[i], fresh[i]);
    std::printf("%s: %.4f of the pixels differ from a fresh start\n", qPrintable(locations[i]), off);
    EXPECT_LT(off, i == 0 ? 0.002 : 0.06) << locations[i].toStdString();
  }
}

// Pages that stay on the screen through the switch (their views keep the style sheets they were
// built with) look as they do when opened in the new theme.
TEST_F(ThemeSwitchTest, PagesShownThroughTheSwitchEqualAFreshStart) {
  signInDemo();
  const QStringList locations{QStringLiteral("/claims"), QStringLiteral("/assessments/demo-photos")};
  QList<QImage> switched;
  for (const QString& location : locations) {
    shot(location);
    switchTo(brenk::ThemeMode::dark);
    switched << shot(location);
    switchTo(brenk::ThemeMode::light);
  }
  switchTo(brenk::ThemeMode::dark);
  window_.reset();
  window();
  shot(QStringLiteral("/dashboard"));
  resizeTo(1199);
  resizeTo(1200);
  for (int i = 0; i < locations.size(); ++i) {
    const QImage fresh = shot(locations[i]);
    const QString name = locations[i].mid(1).replace(QLatin1Char('/'), QLatin1Char('_'));
    save(switched[i], QStringLiteral("theme_switch_through_dark_") + name);
    save(fresh, QStringLiteral("theme_switch_through_fresh_dark_") + name);
    const double off = differing(switched[i], fresh);
    std::printf("%s shown through the switch: %.4f of the pixels differ from a fresh start\n", qPrintable(locations[i]), off);
    EXPECT_LT(off, 0.01) << locations[i].toStdString();
  }
}

// Every frame the window shows from the choice of the other mode to the last frame of the switch
// is the old look, the new one or a cross-fade of the two: never some views in one theme beside
// others in the other.
TEST_F(ThemeSwitchTest, NoFrameOfASwitchIsHalfSwitched) {
  signInDemo();
  for (const QString& location : {QStringLiteral("/dashboard"), QStringLiteral("/assessments/demo-photos")}) {
    for (const brenk::ThemeMode mode : {brenk::ThemeMode::dark, brenk::ThemeMode::light}) {
      shot(location);
      const QImage before = shownFrame();
      const brenk::Brightness wanted = mode == brenk::ThemeMode::dark ? brenk::Brightness::dark : brenk::Brightness::light;
      brenk::spawn(container().notifier(kestrova::themeControllerProvider).setThemeMode(mode));
      QList<QImage> frames;
      // Each turn of the event loop may put a frame on the screen; the cross-fade lasts 200 ms once
      // it starts.
      QElapsedTimer sinceApplied;
      ASSERT_TRUE(waitUntil(
          [&] {
            QApplication::processEvents();
            const QImage frame = shownFrame();
            if (frames.isEmpty() || frame != frames.last()) frames << frame;
            if (brenk::currentTheme().brightness != wanted) return false;
            if (!sinceApplied.isValid()) sinceApplied.start();
            return sinceApplied.elapsed() > 300 && !crossFading();
          },
          std::chrono::seconds(30)));
      shot(location);
      const QImage after = shownFrame();
      ASSERT_GT(differing(before, after), 0.2) << "the switch changed " << location.toStdString();
      const QString name = location.mid(1).replace(QLatin1Char('/'), QLatin1Char('_')) +
                           (mode == brenk::ThemeMode::dark ? QStringLiteral("_to_dark") : QStringLiteral("_to_light"));
      double worst = 0;
      for (int i = 0; i < frames.size(); ++i) {
        const double off = unlikeAnyCrossFade(frames[i], before, after);
        if (off > worst) {
          worst = off;
          save(frames[i], QStringLiteral("theme_switch_worst_frame_") + name);
        }
      }
      std::printf("%s: %lld frames, the least like a cross-fade has %.4f of its pixels off\n", qPrintable(name),
                  static_cast<long long>(frames.size()), worst);
      // A half-switched frame had most of its pixels off; a few percent is room for what moves on
      // its own between two frames on a busy machine (a caret, a spinner, a late icon).
      EXPECT_LT(worst, 0.03) << name.toStdString();
    }
  }
}

// The sign-in page keeps its own fixed theme: after a live switch it looks as it does when the
// program starts in that mode.
TEST_F(ThemeSwitchTest, TheSignInPageAfterALiveSwitchEqualsAFreshStart) {
  // Narrower than the brand panel, whose taglines cross-fade on their own.
  window().resize(800, 800);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }))
      << router().currentLocation().toStdString();
  shot(QStringLiteral("/login"));
  switchTo(brenk::ThemeMode::dark);
  const QImage switched = shot(QStringLiteral("/login"));
  window_.reset();
  window().resize(800, 800);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }));
  const QImage fresh = shot(QStringLiteral("/login"));
  save(switched, QStringLiteral("theme_switch_live_dark_login"));
  save(fresh, QStringLiteral("theme_switch_fresh_dark_login"));
  EXPECT_LT(differing(switched, fresh), 0.002);
}

}  // namespace
