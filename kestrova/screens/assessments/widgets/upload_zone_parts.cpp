/*
 * Supplies the drawing, layout and drag handling that upload zones share. The free functions tint
 * colours, build labels, scroll pages and centred cards, and paint the drop box from a dragging
 * flag. UploadDropTarget keeps such a flag: its drag events go through takesDrag() and
 * setDragging(), which calls draggingChanged() on a real change. Theme colours are read while
 * painting or set again on themeChanged.
 */
#include "kestrova/screens/assessments/widgets/upload_zone_parts.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

// Replaces the colour's own opacity rather than scaling it; the caller's colour is untouched, as
// it comes by value.
QColor uploadZoneTint(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

QLabel* centredUploadLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  if (role) label->setProperty("textRole", QString::fromLatin1(role));
  return label;
}

// Qt sends the release to the widget that was pressed even if the pointer has left it, so the
// rectangle test drops presses dragged away. The position is relative to the receiver of the
// event, which must therefore be `widget`.
bool isUploadZoneClick(const QWidget* widget, const QMouseEvent* event) {
  return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

void paintPrimaryDropBox(QPainter& painter, const QRect& rect, bool dragging, qreal radius) {
  const QColor primary = brenk::currentTheme().colorScheme.primary;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(uploadZoneTint(primary, dragging ? 1.0 : 0.4), 2));
  painter.setBrush(uploadZoneTint(primary, dragging ? 0.1 : 0.05));
  // A 2-pixel pen straddles its path, so the path is moved in by 1 to keep the border inside: in a
  // box 100 wide it runs from 1 to 99. The pen and brush stay set on the painter afterwards.
  painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), radius, radius);
}

// `host` must not have a layout yet, as it is given one here. The page comes back without a
// layout, for the caller to fill.
QWidget* addUploadScrollPage(QWidget* host) {
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(host);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  page->setAutoFillBackground(true);
  const auto paintPage = [page] {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, brenk::currentTheme().colorScheme.surfaceContainerLowest);
    page->setPalette(palette);
  };
  paintPage();
  // With the page as context, the connection ends when the page is destroyed, so the captured
  // pointer is not used after that.
  QObject::connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, page, paintPage);
  scroll->setWidget(page);
  return page;
}

void addCentredUploadCard(QVBoxLayout* rows, QWidget* card) {
  auto* centre = new QHBoxLayout;
  rows->addLayout(centre);
  card->setMaximumWidth(900);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The card has the only stretch factor, so it takes the width first and the sides share what its
  // maximum leaves: 1200 gives 150 on each side, 700 gives none.
  centre->addStretch(0);
  centre->addWidget(card, 1);
  centre->addStretch(0);
}

// ---------------------------------------------------------------------------------------------

UploadCircleIcon::UploadCircleIcon(char16_t glyph, int diameter, int iconSize,
                                   std::function<QColor(const brenk::ThemeData&)> fill, QWidget* parent)
    : QWidget(parent), glyph_(glyph), iconSize_(iconSize), fill_(std::move(fill)) {
  setFixedSize(diameter, diameter);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

void UploadCircleIcon::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Called at each paint with the current theme, so `fill` must hold a function; an empty one
  // would throw.
  p.setBrush(fill_(theme));
  p.drawEllipse(rect());
  const QRect icon((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_);
  brenk::iconFontIcon(glyph_, theme.colorScheme.primary, iconSize_).paint(&p, icon);
}

// ---------------------------------------------------------------------------------------------

template <class Base>
bool UploadDropTarget<Base>::takesDrag(const QMimeData* mime) const {
  return mime && mime->hasUrls();
}

template <class Base>
void UploadDropTarget<Base>::draggingChanged() {
  // `this->` is required because update() belongs to the template parameter and is looked up only
  // on instantiation.
  this->update();
}

template <class Base>
void UploadDropTarget<Base>::setDragging(bool dragging) {
  if (dragging_ == dragging) return;
  dragging_ = dragging;
  draggingChanged();
}

template <class Base>
void UploadDropTarget<Base>::dragEnterEvent(QDragEnterEvent* event) {
  // After a refused enter Qt sends this widget no moves or drop for that drag, so the hover state
  // stays off.
  if (!takesDrag(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  setDragging(true);
}

template <class Base>
void UploadDropTarget<Base>::dragMoveEvent(QDragMoveEvent* event) {
  if (takesDrag(event->mimeData())) event->acceptProposedAction();
}

// Qt sends no leave event when a drag ends in a drop, so the drop handler has to clear the state
// itself.
template <class Base>
void UploadDropTarget<Base>::dragLeaveEvent(QDragLeaveEvent*) {
  setDragging(false);
}

// The bodies are visible only in this source file, so another base class needs its own line here
// or its users will not link.
template class UploadDropTarget<QWidget>;
template class UploadDropTarget<QFrame>;

}  // namespace kestrova
