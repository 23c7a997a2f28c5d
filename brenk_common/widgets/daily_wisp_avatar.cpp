/*
 * Shows a round picture that depends on the local day of the month and keeps it current while the
 * program runs. The constructor loads the picture and arms a single-shot timer for midnight; the
 * timer and a return to the foreground both lead to refresh(), which swaps the picture if needed
 * and arms the timer again. Picture and timer read the same clock.
 */
#include "brenk_common/widgets/daily_wisp_avatar.h"

#include <QTimeZone>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <array>

// This stays outside the namespace because Q_INIT_RESOURCE can't be used inside one.
static void initBrenkCommonAssets() { Q_INIT_RESOURCE(brenk_common_assets); }

namespace brenk {

namespace {

constexpr std::array<const char*, 11> kWisps = {
    "assets/images/wisps/wisp_capybara_calm.png",    "assets/images/wisps/wisp_capybara_sleepy_eye.png",
    "assets/images/wisps/wisp_capybara_young.png",   "assets/images/wisps/wisp_chubby.png",
    "assets/images/wisps/wisp_chubby_green.png",     "assets/images/wisps/wisp_female_long_hair.png",
    "assets/images/wisps/wisp_green_mug.png",        "assets/images/wisps/wisp_no_mug_tb.png",
    "assets/images/wisps/wisp_tradie.png",           "assets/images/wisps/wisp_with_mug_tb.png",
    "assets/images/wisps/wisp_young_energetic.png",
};

QDateTime localNow() { return Clock::global().now().toLocal().toQDateTime().toLocalTime(); }

}  // namespace

QString DailyWisp::assetPathFor(const QDate& date) {
  // Days 11 and 22 give index 0 and day 31 gives 9, so the order of the table decides which day
  // shows what. The divisor must match the table's length.
  return QString::fromLatin1(kWisps[static_cast<size_t>(date.day() % 11)]);
}

QString DailyWisp::todayAssetPath() { return assetPathFor(localNow().date()); }

QString DailyWisp::resourcePath(const QString& assetPath) {
  // The static initialiser registers the resources once, on the first call, before a path is
  // handed out.
  static const bool loaded = (initBrenkCommonAssets(), true);
  Q_UNUSED(loaded);
  return QStringLiteral(":/") + assetPath;
}

std::chrono::milliseconds DailyWisp::untilNextMidnight(const QDateTime& localNow) {
  const QDateTime next(localNow.date().addDays(1), QTime(0, 0), localNow.timeZone());
  // At 23:59:30 this gives 30000 ms. The minimum of 1 keeps the timer from getting a zero or
  // negative interval.
  return std::chrono::milliseconds(std::max<qint64>(1, localNow.msecsTo(next)));
}

DailyWispAvatar::DailyWispAvatar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dailyWispAvatar"));
  setFixedSize(48, 48);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::VeryCoarseTimer);
  connect(&timer_, &QTimer::timeout, this, &DailyWispAvatar::refresh);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) refresh();
    });
  }
  assetPath_ = DailyWisp::todayAssetPath();
  pixmap_ = QPixmap(DailyWisp::resourcePath(assetPath_));
  scheduleMidnightTimer();
}

void DailyWispAvatar::refresh() {
  const QString today = DailyWisp::todayAssetPath();
  if (today != assetPath_) {
    assetPath_ = today;
    pixmap_ = QPixmap(DailyWisp::resourcePath(assetPath_));
    update();
  }
  // Re-arming happens even when the picture is unchanged, so a timer that fires slightly early
  // just waits out the rest.
  timer_.stop();
  scheduleMidnightTimer();
}

void DailyWispAvatar::scheduleMidnightTimer() {
  timer_.start(DailyWisp::untilNextMidnight(localNow()));
}

void DailyWispAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  p.setClipPath(circle);
  // A picture that failed to load leaves a plain disc in the palette's colour.
  if (pixmap_.isNull()) {
    p.fillRect(rect(), palette().color(QPalette::Mid));
    return;
  }
  // Cover: scale to fill the square, crop what overflows.
  const QSize scaled = pixmap_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  // A 96 × 64 picture scales to 72 × 48 and starts at x = -12, losing 12 px on each side.
  const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
  p.drawPixmap(target, pixmap_);
}

}  // namespace brenk
