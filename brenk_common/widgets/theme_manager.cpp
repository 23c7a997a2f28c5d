#include "brenk_common/widgets/theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/app_proxy_style.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace brenk {

using theme::withAlpha;

namespace {

// A snapshot of a window's old look laid over it and faded out.
class FadeOverlay : public QWidget {
 public:
  FadeOverlay(QWidget* window, QPixmap snapshot, int durationMs) : QWidget(window), snapshot_(std::move(snapshot)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(durationMs);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      opacity_ = v.toDouble();
      update();
    });
    connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    raise();
    animation->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, snapshot_);
  }

 private:
  QPixmap snapshot_;
  double opacity_ = 1.0;
};

QString chevronSvg(const QColor& color, bool up) {
  const QString points = up ? QStringLiteral("4,15 12,7 20,15") : QStringLiteral("4,9 12,17 20,9");
  return QStringLiteral(
             "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
             "<polyline points='%1' fill='none' stroke='%2' stroke-opacity='%3' stroke-width='2.4' "
             "stroke-linecap='round' stroke-linejoin='round'/></svg>")
      .arg(points, color.name(QColor::HexRgb), QString::number(color.alphaF(), 'f', 3));
}

}  // namespace

ThemeManager& ThemeManager::instance() {
  static ThemeManager* manager = new ThemeManager();
  return *manager;
}

ThemeManager::ThemeManager() : theme_(AppTheme::build(std::nullopt, Brightness::light, AppStyle::cupertino)) {}

const ThemeData& currentTheme() { return ThemeManager::instance().theme(); }

QPalette ThemeManager::paletteFor(const ThemeData& t) {
  const ColorScheme& cs = t.colorScheme;
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(QPalette::All, role, c); };
  set(QPalette::Window, t.scaffoldBackground);
  set(QPalette::WindowText, cs.onSurface);
  set(QPalette::Base, cs.surface);
  set(QPalette::AlternateBase, cs.surfaceContainerLow);
  set(QPalette::Text, cs.onSurface);
  set(QPalette::PlaceholderText, t.hintColor);
  set(QPalette::Button, cs.surfaceContainerHigh);
  set(QPalette::ButtonText, cs.onSurface);
  set(QPalette::BrightText, cs.error);
  set(QPalette::Highlight, cs.primary);
  set(QPalette::HighlightedText, cs.onPrimary);
  set(QPalette::ToolTipBase, cs.inverseSurface);
  set(QPalette::ToolTipText, cs.onInverseSurface);
  set(QPalette::Link, cs.primary);
  set(QPalette::LinkVisited, cs.tertiary);
  set(QPalette::Light, cs.surfaceContainerLowest);
  set(QPalette::Midlight, cs.surfaceContainerLow);
  set(QPalette::Mid, cs.outlineVariant);
  set(QPalette::Dark, cs.outline);
  set(QPalette::Shadow, cs.shadow);
  const QColor disabledText = theme::blendOver(withAlpha(cs.onSurface, 0.38), cs.surface);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabledText);
  }
  p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(cs.onSurface, 0.12));
  return p;
}

QString ThemeManager::writeAsset(const QString& name, const QString& svg) {
  if (!assets_) {
    // An owner-only folder of this run under the user's own cache. The manager lives as long as
    // the process, so the folder goes with the application object; one left by a killed run is
    // swept here by the next.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    assets_ = std::make_unique<RunFolder>(cache, assetFolderPrefix());
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
      releaseRegistered = true;
      qAddPostRoutine(&ThemeManager::releaseAssets);
    }
  }
  if (!assets_->isValid()) return {};
  const QString path = assets_->filePath(QStringLiteral("%1-%2.svg").arg(name).arg(generation_));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  file.write(svg.toUtf8());
  return path;
}

void ThemeManager::releaseAssets() { instance().assets_.reset(); }

QString ThemeManager::styleSheetFor(const ThemeData& theme) {
  ++generation_;
  StyleSheetAssets assets;
  assets.chevronDown = writeAsset(QStringLiteral("chevron-down"), chevronSvg(theme.colorScheme.onSurfaceVariant, false));
  assets.chevronUp = writeAsset(QStringLiteral("chevron-up"), chevronSvg(theme.colorScheme.onSurfaceVariant, true));
  return buildStyleSheet(theme, assets);
}

void ThemeManager::apply(const ThemeData& theme, bool animate, int transitionMs) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  theme_ = theme;
  applied_ = true;
  ++generation_;
  if (!app) {
    emit themeChanged();
    return;
  }
  QList<QPair<QPointer<QWidget>, QPixmap>> snapshots;
  if (animate && transitionMs > 0) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && !w->isMinimized() && !w->inherits("QMenu") && !w->inherits("QTipLabel")) {
        snapshots.push_back({w, w->grab()});
      }
    }
  }

  const QString family = loadProgramFonts();
  QFont font = theme.textTheme.bodyMedium.toFont(QFont(family));
  font.setFamily(family);
  QApplication::setFont(font);
  QApplication::setPalette(paletteFor(theme));
  if (!style_) {
    style_ = new AppProxyStyle(theme);
    QApplication::setStyle(style_);
  } else {
    style_->setTheme(theme);
  }
  app->setStyleSheet(styleSheetFor(theme));
  static bool filterInstalled = false;
  if (!filterInstalled) {
    app->installEventFilter(this);
    filterInstalled = true;
  }
  emit themeChanged();

  for (const auto& [window, snapshot] : snapshots) {
    if (window) new FadeOverlay(window, snapshot, transitionMs);
  }
}

bool ThemeManager::eventFilter(QObject* watched, QEvent* event) {
  // Tooltips stay up for the theme's showing time.
  if (event->type() == QEvent::ToolTip) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && !widget->toolTip().isEmpty() && widget->toolTipDuration() < 0) {
      auto* help = static_cast<QHelpEvent*>(event);
      QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, theme_.components.tooltip.showMs);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace brenk
