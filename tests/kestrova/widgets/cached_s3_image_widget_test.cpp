/*
 * Tests the image view's path from options to picture: given bytes are used directly, otherwise
 * the shared cache is asked and then a loader, and the result becomes a picture or an error view.
 * ScriptedLoader replaces the network and can hold a fetch open, which lets tests delete the view
 * or change its options in the middle. Because the cache is shared by the process, the fixture
 * clears its own bucket around each test. Loading finishes later, so tests wait for a state before
 * they check it.
 */
#include "kestrova/widgets/cached_s3_image_widget.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/open_observe_logging_service.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/shared/s3_image_cache.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

QByteArray pngBytes(const QColor& color, QSize size = {8, 8}) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

brenk::S3Object objectCachedS3ImageWidget(const QString& bucket, const QString& key, const QString& id) {
  brenk::S3Object o(id);
  o.bucket = bucket;
  o.key = key;
  return o;
}

// A loader the test answers by hand: each call waits until release() (or fail()).
// (The gate is an object whose name change is the release signal.)
class ScriptedLoader {
 public:
  QList<QString> calls;
  int answered = 0;  // calls that have handed back their bytes or failure
  // The answer and the failure are read when a held call resumes, not when it starts, so a test
  // may change them up to release().
  QByteArray answer;
  std::optional<QString> failure;
  bool autoRelease = true;

  S3BytesLoader loader() {
    return [this](brenk::S3Object o) -> QCoro::Task<QByteArray> {
      calls << o.id;
      // The id is recorded before this wait and the answer counted only after it, so calls shows a
      // fetch that has started and answered one that has ended.
      if (!autoRelease) co_await qCoro(&gate, &QObject::objectNameChanged);
      ++answered;
      if (failure) throw brenk::StateError(*failure);
      co_return QByteArray(answer);
    };
  }
  // Qt signals a name change only if the name differs, so a counter supplies 1, then 2, and so on.
  // Every call waiting at that moment resumes; a release with nobody waiting is not remembered.
  void release() { gate.setObjectName(QString::number(++releases)); }

 private:
  QObject gate;
  int releases = 0;
};

// Searches each record's JSON text, where quotes and backslashes are escaped, so the text looked
// for should contain neither.
int logCount(const QString& text) {
  int n = 0;
  for (const brenk::Json& record : brenk::OpenObserveLoggingService::instance().bufferedRecords()) {
    if (QString::fromStdString(record.dump()).contains(text)) ++n;
  }
  return n;
}

class CachedS3ImageWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light,
                                                                 brenk::AppStyle::material));
    S3ImageCache::shared().clearForPath(bucket, QString());
  }
  void TearDown() override { S3ImageCache::shared().clearForPath(bucket, QString()); }

  CachedS3ImageOptions optionsFor(const brenk::S3Object& o) {
    CachedS3ImageOptions options;
    options.image = o;
    options.width = 40;
    options.height = 40;
    // The loader keeps a pointer to the fixture's member, so views must be gone before the fixture
    // is; those made in these tests end within the test body.
    options.loader = loader.loader();
    return options;
  }

  const QString bucket = QStringLiteral("widget-test-bucket");
  testsupport::ScopedLogBuffer logBuffer;
  ScriptedLoader loader;
};

}  // namespace

TEST_F(CachedS3ImageWidgetTest, FetchedBytesAreShownAndCachedSoASecondViewDoesNotFetch) {
  loader.answer = pngBytes(Qt::red);
  const brenk::S3Object o = objectCachedS3ImageWidget(bucket, "a.png", "1");
  CachedS3ImageWidget first(optionsFor(o));
  ASSERT_TRUE(waitUntil([&] { return !first.picture().isNull(); }));
  EXPECT_EQ(first.shown(), CachedS3ImageWidget::Shown::picture);
  EXPECT_EQ(first.shownCacheKey(), S3ImageCache::cacheKey(o));
  EXPECT_EQ(S3ImageCache::shared().get(S3ImageCache::cacheKey(o)), loader.answer);

  CachedS3ImageWidget second(optionsFor(o));
  // No wait here: a cache hit shows its picture within the constructor.
  EXPECT_EQ(second.shown(), CachedS3ImageWidget::Shown::picture);
  EXPECT_FALSE(second.isLoading());
  EXPECT_EQ(loader.calls, QList<QString>{"1"});
}

TEST_F(CachedS3ImageWidgetTest, GivenBytesWinAndNeverTouchTheMemoryCache) {
  CachedS3ImageOptions options = optionsFor(objectCachedS3ImageWidget(bucket, "a.png", "1"));
  options.imageBytes = pngBytes(Qt::blue);
  // Comparing the key list before and after proves that nothing was added, under whatever key. The
  // options still name an object and a loader, so the bytes win over both.
  const QStringList before = S3ImageCache::shared().keys();
  CachedS3ImageWidget view(options);
  ASSERT_TRUE(waitUntil([&] { return !view.picture().isNull(); }));
  EXPECT_EQ(view.picture().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(loader.calls.isEmpty());
  EXPECT_EQ(S3ImageCache::shared().keys(), before);
  EXPECT_FALSE(view.shownCacheKey());
}

TEST_F(CachedS3ImageWidgetTest, RebuildWithTheSameIdKeepsThePictureAndAnotherIdDropsTheOldEntry) {
  loader.answer = pngBytes(Qt::red);
  const brenk::S3Object a = objectCachedS3ImageWidget(bucket, "a.png", "1");
  CachedS3ImageWidget view(optionsFor(a));
  ASSERT_TRUE(waitUntil([&] { return !view.picture().isNull(); }));

  // A new record of the same id (other fields changed): nothing happens.
  brenk::S3Object sameId = a;
  sameId.contentType = "image/png";
  view.setOptions(optionsFor(sameId));
  EXPECT_EQ(view.shown(), CachedS3ImageWidget::Shown::picture);
  EXPECT_EQ(loader.calls.size(), 1);

  // Another id: the previous entry leaves the cache and the new image loads.
  loader.answer = pngBytes(Qt::green);
  const brenk::S3Object b = objectCachedS3ImageWidget(bucket, "b.png", "2");
  view.setOptions(optionsFor(b));
  // Checked without waiting, so the old entry is dropped inside setOptions(), before the new fetch
  // ends.
  EXPECT_FALSE(S3ImageCache::shared().get(S3ImageCache::cacheKey(a)));
  ASSERT_TRUE(waitUntil([&] { return view.shownCacheKey() == S3ImageCache::cacheKey(b) && view.picture().pixelColor(0, 0) == QColor(Qt::green); }));
  EXPECT_EQ(loader.calls, (QList<QString>{"1", "2"}));
}

TEST_F(CachedS3ImageWidgetTest, AViewGoneDuringItsFetchStoresNothing) {
  loader.answer = pngBytes(Qt::red);
  loader.autoRelease = false;
  const brenk::S3Object o = objectCachedS3ImageWidget(bucket, "gone.png", "9");
  auto* view = new CachedS3ImageWidget(optionsFor(o));
  EXPECT_EQ(view->shown(), CachedS3ImageWidget::Shown::loading);
  // The fetch is now suspended in the loader with its view gone; the release makes it finish.
  delete view;
  loader.release();
  // The bytes are handed back to a view that is gone; what it would do with them comes at once.
  ASSERT_TRUE(waitUntil([&] { return loader.answered == 1; }));
  // One more turn lets anything that would follow the answer happen; without it the check for an
  // empty cache could pass too early.
  testsupport::nextTurn();
  EXPECT_FALSE(S3ImageCache::shared().get(S3ImageCache::cacheKey(o)));
}

TEST_F(CachedS3ImageWidgetTest, AFailedFetchShowsTheErrorViewLogsOnceAndCachesNothing) {
  loader.failure = QStringLiteral("S3 said no");
  const brenk::S3Object o = objectCachedS3ImageWidget(bucket, "broken.png", "3");
  CachedS3ImageOptions options = optionsFor(o);
  options.errorView = [] { return new QLabel(QStringLiteral("custom error")); };
  CachedS3ImageWidget view(options);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.shown() == CachedS3ImageWidget::Shown::error; }));
  EXPECT_EQ(view.errorText(), "Bad state: S3 said no");
  EXPECT_NE(view.findChild<QLabel*>(), nullptr);
  // Repainting and setting options of the same id must neither log again nor fetch again; both
  // counts below stay at 1.
  for (int i = 0; i < 3; ++i) view.repaint();
  view.setOptions(optionsFor(o));  // same id: nothing is retried
  EXPECT_EQ(logCount("Error loading S3 image: Bad state: S3 said no"), 1);
  EXPECT_EQ(loader.calls.size(), 1);
  EXPECT_FALSE(S3ImageCache::shared().get(S3ImageCache::cacheKey(o)));
}

TEST_F(CachedS3ImageWidgetTest, UndecodableBytesShowTheErrorView) {
  loader.answer = QByteArray("not a picture");
  CachedS3ImageWidget view(optionsFor(objectCachedS3ImageWidget(bucket, "junk.png", "4")));
  ASSERT_TRUE(waitUntil([&] { return view.shown() == CachedS3ImageWidget::Shown::error; }));
  // The fetch itself succeeded, so there is no error text; only decoding failed, which has a log
  // message of its own.
  EXPECT_FALSE(view.errorText());
  EXPECT_EQ(logCount("Error displaying image: "), 1);
  EXPECT_NE(view.findChild<QWidget*>("imageError"), nullptr);
}

TEST_F(CachedS3ImageWidgetTest, AResultOfSupersededOptionsDoesNotReplaceTheNewPicture) {
  loader.autoRelease = false;
  loader.answer = pngBytes(Qt::red);
  const brenk::S3Object slow = objectCachedS3ImageWidget(bucket, "slow.png", "5");
  CachedS3ImageWidget view(optionsFor(slow));
  // These options name no object, only bytes, so the waiting fetch belongs to options no longer in
  // force.
  CachedS3ImageOptions direct;
  direct.imageBytes = pngBytes(Qt::blue);
  view.setOptions(direct);
  // Unlike a deleted view, a living one still caches the late bytes. Waiting for that entry makes
  // sure the red picture has arrived before the colour is checked.
  loader.release();
  // The superseded fetch ends by keeping its bytes for their own key.
  ASSERT_TRUE(waitUntil([&] { return S3ImageCache::shared().get(S3ImageCache::cacheKey(slow)) && !view.picture().isNull(); }));
  EXPECT_EQ(view.picture().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(CachedS3ImageWidgetTest, StatesDrawInTheThemeAndThePictureIsClippedToTheCornerRadius) {
  const QString dir = qEnvironmentVariableIsSet("KESTROVA_SHOT_DIR") ? qEnvironmentVariable("KESTROVA_SHOT_DIR") : QString();
  QWidget row;
  row.setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(&row);
  CachedS3ImageOptions empty;
  empty.width = 80;
  empty.height = 80;
  auto* placeholder = new CachedS3ImageWidget(empty);
  // Keeps the second view in its loading state until the release at the end, where the views still
  // exist.
  loader.autoRelease = false;
  CachedS3ImageOptions pending = optionsFor(objectCachedS3ImageWidget(bucket, "pending.png", "6"));
  pending.width = 80;
  pending.height = 80;
  auto* loading = new CachedS3ImageWidget(pending);
  CachedS3ImageOptions bad;
  bad.imageBytes = QByteArray("junk");
  bad.width = 80;
  bad.height = 80;
  auto* broken = new CachedS3ImageWidget(bad);
  CachedS3ImageOptions round;
  // Filling 80 by 80 takes a scale of 0.8: 160 by 100 becomes 128 by 80, and 48 pixels of width
  // are left over.
  round.imageBytes = pngBytes(QColor(0xFF39BF97), {160, 100});
  round.width = 80;
  round.height = 80;
  round.fit = ImageFit::cover;
  round.cornerRadius = 20;
  auto* picture = new CachedS3ImageWidget(round);
  for (QWidget* w : {static_cast<QWidget*>(placeholder), static_cast<QWidget*>(loading),
                     static_cast<QWidget*>(broken), static_cast<QWidget*>(picture)}) {
    layout->addWidget(w);
  }
  row.show();
  ASSERT_TRUE(waitUntil([&] { return !picture->picture().isNull() && broken->shown() == CachedS3ImageWidget::Shown::error; }));
  testsupport::nextTurn();  // the layout the new states asked for
  const QImage shot = row.grab().toImage();
  if (!dir.isEmpty()) shot.save(dir + "/cached-s3-image-states.png");

  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  // Maps a point in a view to the row, then to device pixels: at a ratio of 2, row point (3, 3) is
  // image pixel (6, 6).
  auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(&row, p) * shot.devicePixelRatio()); };
  EXPECT_EQ(at(placeholder, {3, 3}), cs.surfaceContainerHighest);
  EXPECT_EQ(at(loading, {3, 3}), cs.surfaceContainerLow);
  EXPECT_EQ(at(broken, {3, 3}), cs.surfaceContainerHighest);
  EXPECT_EQ(at(picture, {40, 40}), QColor(0xFF39BF97));
  // With a radius of 20 the arc's centre is (20, 20); (1, 1) lies about 27 away and so outside the
  // arc.
  EXPECT_NE(at(picture, {1, 1}), QColor(0xFF39BF97));  // the rounded corner is clipped away
  loader.release();
}

