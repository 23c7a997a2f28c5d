/*
 * Builds the placeholder views a viewer shows while it loads, fails or has only a notice to give.
 * Each view puts its children in the same centred column and hands them to the parent widget, so
 * the caller owns just the outer widget. The error view is a class because its text can change
 * later and its width must follow resizing. Theme colours are read while a view is being built.
 */
#include "brenk_common/widgets/viewer_states.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {
namespace {

constexpr char16_t kViewerErrorGlyph = 0xE001;    // error outline
constexpr char16_t kRefreshGlyph = 0xE5D5;  // refresh

// Constructing the layout with `widget` installs it there, so the widget owns and deletes it.
QVBoxLayout* centredColumn(QWidget* widget) {
  auto* column = new QVBoxLayout(widget);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(12);
  column->setContentsMargins(24, 24, 24, 24);
  return column;
}

// The glyph is rendered to a pixmap here, so its colour and size are fixed from then on.
QLabel* centeredIconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

QWidget* makeLoadingState(const QString& text, QWidget* parent) {
  auto* widget = new QWidget(parent);
  QVBoxLayout* column = centredColumn(widget);
  auto* spinner = new brenk::ProgressRing(36, 3.5, brenk::currentTheme().colorScheme.primary, widget);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* label = new QLabel(text, widget);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  return widget;
}

ViewerErrorState::ViewerErrorState(std::function<void()> retry, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = centredColumn(this);
  icon_ = centeredIconLabel(kViewerErrorGlyph, brenk::currentTheme().colorScheme.error, 48, this);
  text_ = new QLabel(this);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(icon_);
  column->addWidget(text_, 0, Qt::AlignHCenter);
  // An empty function tests false: no button is made, retry_ stays null, and retryButton() then
  // returns null.
  if (retry) {
    retry_ = new QPushButton(brenk::iconFontIcon(kRefreshGlyph, brenk::currentTheme().colorScheme.primary, 18), tr("Retry"), this);
    // The lambda owns the callback, and `this` as context ends the connection when the view is
    // destroyed.
    connect(retry_, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    column->addWidget(retry_, 0, Qt::AlignHCenter);
  }
}

// A wrapping label centred in a column would take the narrow width its size hint guesses: the
// text gets the view's width, up to kTextWidth, and wraps only there.
void ViewerErrorState::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QMargins margins = layout()->contentsMargins();
  // With 24 pixel margins a view 600 wide leaves 552, cut to 480; one 300 wide gives 252. At 40
  // the room is -8, and the lower bound of 1 keeps the width positive.
  text_->setFixedWidth(std::max(1, std::min(kTextWidth, width() - margins.left() - margins.right())));
}

void ViewerErrorState::setText(const QString& text) { text_->setText(text); }
QString ViewerErrorState::text() const { return text_->text(); }

QWidget* makeNoticeState(char16_t glyph, const QColor& iconColor, const QString& text, QWidget* parent) {
  auto* widget = new QWidget(parent);
  QVBoxLayout* column = centredColumn(widget);
  column->addWidget(centeredIconLabel(glyph, iconColor, 48, widget));
  auto* label = new QLabel(text, widget);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label);
  return widget;
}

}  // namespace brenk
