#include "brenk_common/widgets/theme_manager.h"

#include <QApplication>
#include <QBackingStore>
#include <QCryptographicHash>
#include <QDir>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/style_sheet_recolor.h"
#include "brenk_common/widgets/app_proxy_style.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"

namespace brenk {

using theme::withAlpha;

namespace {

void recolorOwnSheets(const ThemeColorTranslation& translation);
void recolorOwnPalettes(const ThemeColorTranslation& translation);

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

// The primary ring around a tool button reached by the keyboard, drawn just outside it: the
// style sheet paints tool buttons without the style's focus frame.
class KeyboardFocusRing : public QFocusFrame {
 public:
  using QFocusFrame::QFocusFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentTheme().colorScheme.primary, 2.0));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = std::min(10.0, std::min(ring.width(), ring.height()) / 2.0);
    p.drawRoundedRect(ring, radius, radius);
  }
};

// What a window shows now, for its cross-fade: its backing store's picture where that is an image
// (no painting), else the window painted again.
QPixmap shownLook(QWidget* window) {
  if (QBackingStore* store = window->backingStore()) {
    QPaintDevice* device = store->paintDevice();
    if (device && device->devType() == QInternal::Image) {
      const QImage& image = *static_cast<const QImage*>(device);
      const qreal ratio = window->devicePixelRatioF();
      if (!image.isNull() && image.size() == (QSizeF(window->size()) * ratio).toSize()) {
        QPixmap look = QPixmap::fromImage(image.copy());
        look.setDevicePixelRatio(ratio);
        return look;
      }
    }
  }
  return window->grab();
}

void showKeyboardFocusRing(QWidget* target) {
  static QPointer<KeyboardFocusRing> ring;
  if (!ring) ring = new KeyboardFocusRing(target);
  ring->setWidget(target);
}

void hideKeyboardFocusRing(QWidget* target) {
  for (QFocusFrame* frame : target->parentWidget() ? target->parentWidget()->findChildren<QFocusFrame*>(Qt::FindDirectChildrenOnly)
                                                   : QList<QFocusFrame*>{}) {
    if (frame->widget() == target) frame->setWidget(nullptr);
  }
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
  // Named by its content: another picture never takes an old one's name (whose look the toolkit
  // keeps in its caches), and a theme of the same colours names the same file.
  const QByteArray bytes = svg.toUtf8();
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
  const QString path = assets_->filePath(QStringLiteral("%1-%2.svg").arg(name, digest));
  if (QFileInfo::exists(path)) return path;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  if (file.write(bytes) != bytes.size()) return {};
  return path;
}

void ThemeManager::releaseAssets() { instance().assets_.reset(); }

QString ThemeManager::styleSheetFor(const ThemeData& theme) {
  StyleSheetAssets assets;
  assets.chevronDown = writeAsset(QStringLiteral("chevron-down"), chevronSvg(theme.colorScheme.onSurfaceVariant, false));
  assets.chevronUp = writeAsset(QStringLiteral("chevron-up"), chevronSvg(theme.colorScheme.onSurfaceVariant, true));
  return buildStyleSheet(theme, assets);
}

void ThemeManager::apply(const ThemeData& theme, bool animate, int transitionMs) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  const ThemeData previous = theme_;
  const bool hadTheme = applied_;
  theme_ = theme;
  applied_ = true;
  if (!app) {
    emit themeChanged();
    return;
  }
  QList<QPair<QPointer<QWidget>, QPixmap>> snapshots;
  if (animate && transitionMs > 0) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && !w->isMinimized() && !w->inherits("QMenu") && !w->inherits("QTipLabel")) {
        snapshots.push_back({w, shownLook(w)});
      }
    }
  }

  const QString family = loadProgramFonts();
  QFont font = theme.textTheme.bodyMedium.toFont(QFont(family));
  font.setFamily(family);
  // An unchanged font (light and dark share theirs) is not set again: a new application font
  // lays every window out again.
  if (!(QApplication::font() == font)) QApplication::setFont(font);
  QApplication::setPalette(paletteFor(theme));
  if (!style_) {
    style_ = new AppProxyStyle(theme);
    QApplication::setStyle(style_);
  } else {
    style_->setTheme(theme);
  }
  const ThemeColorTranslation translation(previous, theme);
  replaceApplicationSheet(styleSheetFor(theme));
  static bool filterInstalled = false;
  if (!filterInstalled) {
    app->installEventFilter(this);
    filterInstalled = true;
  }
  if (hadTheme) {
    // Palettes first: a sheet recoloured after them polishes its widgets in the new colours,
    // which the palettes' translation would otherwise take for old ones and translate again
    // when a new colour equals some other role's colour of the old theme.
    recolorOwnPalettes(translation);
    recolorOwnSheets(translation);
  }
  // Widgets whose palette kept every colour repaint too: they take the new rules when painted.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->update();
  }
  emit themeChanged();

  for (const auto& [window, snapshot] : snapshots) {
    if (window) new FadeOverlay(window, snapshot, transitionMs);
  }
}

namespace {

bool isTextRole(QPalette::ColorRole role) {
  switch (role) {
    case QPalette::WindowText:
    case QPalette::Text:
    case QPalette::ButtonText:
    case QPalette::BrightText:
    case QPalette::HighlightedText:
    case QPalette::PlaceholderText:
    case QPalette::ToolTipText:
    case QPalette::Link:
    case QPalette::LinkVisited:
      return true;
    default:
      return false;
  }
}

// Every widget, held so that one a re-polish deletes is skipped instead of touched.
QList<QPointer<QWidget>> guardedWidgets() {
  const QWidgetList all = QApplication::allWidgets();
  QList<QPointer<QWidget>> guarded;
  guarded.reserve(all.size());
  for (QWidget* widget : all) guarded.append(widget);
  return guarded;
}

bool insideThemeScope(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const ThemeScope*>(w)) return true;
  }
  return false;
}

// The colours a widget's own palette sets (not those it inherits) take the new theme's colours of
// the same roles.
void recolorOwnPalette(QWidget& widget, const ThemeColorTranslation& translation) {
  QPalette palette = widget.palette();
  bool changed = false;
  for (int g = 0; g < QPalette::NColorGroups; ++g) {
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = static_cast<QPalette::ColorGroup>(g);
      const auto role = static_cast<QPalette::ColorRole>(r);
      if (!palette.isBrushSet(group, role)) continue;
      const QBrush& brush = palette.brush(group, role);
      if (brush.style() != Qt::SolidPattern) continue;
      const QColor mapped = translation.translate(brush.color(), isTextRole(role));
      if (!mapped.isValid() || mapped == brush.color()) continue;
      palette.setColor(group, role, mapped);
      changed = true;
    }
  }
  if (changed) widget.setPalette(palette);
}

// Sheets that screens built from the old theme's colours take the new theme's colours of the same
// roles; a part drawn in a theme of its own keeps its own.
void recolorOwnSheets(const ThemeColorTranslation& translation) {
  if (translation.isIdentity()) return;
  for (const QPointer<QWidget>& widget : guardedWidgets()) {
    if (!widget) continue;  // gone while an earlier one was re-polished
    const QString current = widget->styleSheet();
    if (current.isEmpty() || insideThemeScope(widget)) continue;
    const QString recolored = translation.recolor(current);
    if (recolored != current) widget->setStyleSheet(recolored);
  }
}

// The colours widgets' palettes hold of the old theme: their own, and those the style sheet put
// there when the widget was polished (a widget is not polished again at a switch).
void recolorOwnPalettes(const ThemeColorTranslation& translation) {
  if (translation.isIdentity()) return;
  for (const QPointer<QWidget>& widget : guardedWidgets()) {
    if (widget && widget->testAttribute(Qt::WA_SetPalette) && !insideThemeScope(widget)) recolorOwnPalette(*widget, translation);
  }
}

}  // namespace

void ThemeManager::replaceApplicationSheet(const QString& sheet) {
  if (qApp->styleSheet() == sheet) return;
  // The toolkit re-polishes, for a new application sheet, every widget whose matched rules its
  // style sheet style holds, once for each of its ancestors. With those emptied first, the new
  // sheet polishes none: each widget matches the new rules as it is next painted or measured,
  // which on a switch between themes (the same sizes, other colours) is all that must change.
  if (QStyle* current = QApplication::style(); current && current->inherits("QStyleSheetStyle")) {
    current->unpolish(qApp);
  }
  qApp->setStyleSheet(sheet);
}

bool ThemeManager::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (auto* button = qobject_cast<QToolButton*>(watched)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
          showKeyboardFocusRing(button);
        }
      }
      break;
    case QEvent::FocusOut:
      if (auto* button = qobject_cast<QToolButton*>(watched)) hideKeyboardFocusRing(button);
      break;
    default:
      break;
  }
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
