/*
 * Lays out the viewers' toolbar as one row and supplies the pill and the zoom controls that go on
 * it. The constructor places icon, name and optional badge; what a viewer adds later through
 * addAction and addSpacing is appended to the same row, so the order of calls is the order on
 * screen. Icon, pill and button colours are read from the theme when they are built, while the
 * background and the border are read at each paint.
 */
#include "vorta/screens/file_preview/preview_toolbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

constexpr char16_t kPreviewZoomInGlyph = 0xE8FF;
constexpr char16_t kPreviewZoomOutGlyph = 0xE900;

// A scheme may leave outlineVariant unset (an invalid colour); the border then takes onSurface.
QColor toolbarBorderColor(const brenk::ColorScheme& scheme) {
  return scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
}

}  // namespace

PreviewToolbar::PreviewToolbar(const FilePreviewItem& item, VortaFileType kind, std::optional<QString> badge, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  setObjectName(QStringLiteral("preview_toolbar"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  row_ = new QHBoxLayout(this);
  // The bottom margin is 9 rather than 8 because paintEvent draws the border in the last pixel
  // row, which leaves 8 px free above it.
  row_->setContentsMargins(12, 8, 12, 9);
  row_->setSpacing(0);
  auto* icon = taskGlyphLabel(fileKindGlyph(kind), theme.colorScheme.onSurfaceVariant, 20, this);
  icon->setObjectName(QStringLiteral("preview_kind_icon"));
  icon->setProperty("glyph", static_cast<int>(fileKindGlyph(kind)));
  row_->addWidget(icon);
  row_->addSpacing(8);
  auto* name = new brenk::ElidedLabel(item.name, this);
  name->setObjectName(QStringLiteral("preview_name"));
  name->setFont(theme.textTheme.titleSmall.withWeight(600).toFont(font()));
  // The name holds the row's stretch, so it takes the spare width and pushes the badge and later
  // actions to the right end.
  row_->addWidget(name, 1);
  if (badge) {
    badge_ = previewPill(badge->toUpper(), this);
    badge_->setObjectName(QStringLiteral("preview_badge"));
    row_->addWidget(badge_);
  }
}

// Gives the text as shown, which is upper-cased: a badge passed as "csv" comes back as "CSV".
QString PreviewToolbar::badgeText() const { return badge_ ? badge_->text() : QString(); }

void PreviewToolbar::addAction(QWidget* action) { row_->addWidget(action); }

void PreviewToolbar::addSpacing(int pixels) { row_->addSpacing(pixels); }

void PreviewToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  painter.fillRect(rect(), scheme.surface);
  // Drawn after the fill, which covers the whole rect and would hide it. In a bar 40 px high the
  // border is row 39.
  painter.fillRect(QRect(0, height() - 1, width(), 1), toolbarBorderColor(scheme));
}

QLabel* previewPill(const QString& text, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  const QColor fill = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
  auto* pill = new QLabel(text, parent);
  pill->setFont(theme.textTheme.bodySmall.toFont(parent->font()));
  // HexArgb writes the alpha as well, so a translucent scheme colour stays translucent in the
  // style sheet.
  pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 4px 8px; }")
                          .arg(fill.name(QColor::HexArgb), scheme.onSurface.name(QColor::HexArgb)));
  // Keeps the pill at its size hint; otherwise the row could stretch it to the height of the bar.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

QString zoomPercentText(double zoom) {
  // A hair above the factor so that 0.29 × 100 (28.999…) reads 29%.
  return QString::number(static_cast<qint64>(std::floor(zoom * 100 + 1e-9))) + QLatin1Char('%');
}

// The toolbar owns the widgets and the struct just carries pointers to them. No click is connected
// here and the pill starts at 100%, so the caller connects the buttons and rewrites the percentage
// when its zoom changes.
PreviewZoomActions addPreviewZoomActions(PreviewToolbar* toolbar) {
  const brenk::ColorScheme& scheme = brenk::themeFor(toolbar).colorScheme;
  PreviewZoomActions out{};
  toolbar->addSpacing(8);
  out.zoomOut = taskIconButton(kPreviewZoomOutGlyph, scheme.onSurfaceVariant, 18, QStringLiteral("Zoom out"), QStringLiteral("zoom_out"), toolbar);
  toolbar->addAction(out.zoomOut);
  out.percent = previewPill(zoomPercentText(1.0), toolbar);
  out.percent->setObjectName(QStringLiteral("zoom_percent"));
  toolbar->addAction(out.percent);
  out.zoomIn = taskIconButton(kPreviewZoomInGlyph, scheme.onSurfaceVariant, 18, QStringLiteral("Zoom in"), QStringLiteral("zoom_in"), toolbar);
  toolbar->addAction(out.zoomIn);
  out.fit = new QPushButton(QStringLiteral("Fit"), toolbar);
  out.fit->setObjectName(QStringLiteral("zoom_fit"));
  out.fit->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 12px; border: 1px solid %1; border-radius: 8px; color: %2; "
                                        "background: transparent; min-width: 0; min-height: 0; }")
                             .arg(scheme.outline.name(QColor::HexArgb), scheme.primary.name(QColor::HexArgb)));
  toolbar->addAction(out.fit);
  return out;
}

}  // namespace vorta
