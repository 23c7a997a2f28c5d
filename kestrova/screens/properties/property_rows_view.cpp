/*
 * Shows a property list either as table rows under a fixed header or as cards, drawing the items
 * with a delegate instead of creating widgets for them. Two geometry functions, tableColumns and
 * cardGeometry, say where the parts of an item lie. The delegate paints from them and partRect
 * answers from them, so what is drawn and what reacts to the mouse stay in step. A click is
 * matched to a part and then changes a check in the model or calls one of the row actions with the
 * property.
 */
#include "kestrova/screens/properties/property_rows_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

using Part = PropertyRowsView::Part;
using Look = PropertyRowsView::Look;

constexpr int kTableRowHeight = 60;
constexpr int kTableHeaderHeight = 44;
// Serves as the space left and right of a card and also as the view's top margin in the card look.
constexpr int kCardInset = 12;
constexpr int kCardPadding = 16;
// The gap below a card belongs to its item's height but not to its painted rectangle.
constexpr int kCardGap = 12;
constexpr int kInfoItemHeight = 32;
constexpr int kViewDetailsHeight = 32;
constexpr char16_t kRowsTypeGlyph = 0xE7EE;     // domain (a building)
constexpr char16_t kRowsShieldGlyph = 0xE8E8;   // verified_user

// The columns of a table row or of the header: check, name, type, owner, insurer, actions.
struct TableColumns {
  QRect check, name, type, owner, insurer, actions;
};

// Splits the width left after margins and a 40 px check cell into 11 units: 3 for the name, 2 each
// for type, owner and insurer, and the remainder for the actions. A 1000 px row has 968 px inside,
// so 928 are shared and a unit is 84: name 252, the next three 168, and actions 172, which takes
// up the 4 px lost in rounding. The header calls this too, so a change here moves both.
TableColumns tableColumns(const QRect& row) {
  const QRect inner = row.adjusted(16, 12, -16, -12);
  TableColumns c;
  // The check cell is reserved even when check boxes are off, so the other columns begin at the
  // same x either way.
  c.check = QRect(inner.left(), inner.top(), 40, inner.height());
  const int rest = std::max(0, inner.width() - 40);
  const int unit = rest / 11;
  int x = inner.left() + 40;
  const auto take = [&](int flex) {
    const QRect cell(x, inner.top(), flex == 2 && x + unit * 2 > inner.right() ? inner.right() - x : unit * flex,
                     inner.height());
    x += unit * flex;
    return cell;
  };
  c.name = take(3);
  c.type = take(2);
  c.owner = take(2);
  c.insurer = take(2);
  c.actions = QRect(x, inner.top(), inner.right() - x + 1, inner.height());
  return c;
}

// A size or weight of 0 keeps what the text style itself gives.
QFont fontOf(const brenk::TextStyle& style, const QFont& base, int pixelSize = 0, int weight = 0) {
  QFont f = style.toFont(base);
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  if (weight > 0) f.setWeight(QFont::Weight(weight));
  return f;
}

// Measuring and painting both take the card fonts from these two functions. If they used different
// fonts, the wrapped text would no longer fit the height reserved for it.
QFont cardTitleFont(const QFont& base) { return fontOf(brenk::currentTheme().textTheme.titleMedium, base, 0, 600); }
QFont cardAddressFont(const QFont& base) { return fontOf(brenk::currentTheme().textTheme.bodySmall, base); }

// The height of a text of at most two lines wrapped at `width`.
int twoLineHeight(const QFont& font, const QString& text, int width) {
  const QFontMetrics fm(font);
  // The 10000 px height leaves room for the text to wrap freely, so the real height is known
  // before it is capped. With a line spacing of 20, three lines measure about 60 and are cut to
  // 40.
  const int full = fm.boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, text).height();
  return std::min(full, fm.lineSpacing() * 2);
}

// A rectangle that stays invalid marks a part the card does not have: check, address or
// insurerItem. Painting and hit testing rely on that. height is the whole item, including the gap
// below the card.
struct CardGeometry {
  QRect card, check, title, address, more, divider, typeItem, ownerItem, insurerItem, view;
  int height = 0;
};

// Works downward from the slot's top with y as the running position. The slot's height is ignored,
// which lets sizeHint pass 0 to find out the height. The result depends on the width, the texts
// and the font, so callers must pass the same ones to get matching rectangles.
CardGeometry cardGeometry(const QRect& slot, const QModelIndex& index, bool checkBox, const QFont& base) {
  CardGeometry g;
  const QRect card(slot.left() + kCardInset, slot.top(), slot.width() - 2 * kCardInset, 0);
  const int left = card.left() + kCardPadding;
  const int right = card.right() - kCardPadding;
  int y = card.top() + kCardPadding;
  int textLeft = left;
  if (checkBox) {
    g.check = QRect(left, y, 24, 24);
    textLeft = left + 24 + 12;
  }
  g.more = QRect(right - 32 + 1, y - 4, 32, 32);
  // For a 360 px slot with a check box, text starts at 64 and the more button at 300, leaving 300
  // - 8 - 64 = 228 px. The floor of 40 keeps the wrapping width usable in a very narrow view.
  const int textWidth = std::max(40, g.more.left() - 8 - textLeft);
  const QString title = index.data(PropertyListModel::CardTitleRole).toString();
  const QString address = index.data(PropertyListModel::AddressLineRole).toString();
  const int titleHeight = twoLineHeight(cardTitleFont(base), title, textWidth);
  g.title = QRect(textLeft, y, textWidth, titleHeight);
  int top = y + titleHeight;
  if (!address.isEmpty()) {
    const int h = twoLineHeight(cardAddressFont(base), address, textWidth);
    g.address = QRect(textLeft, top + 4, textWidth, h);
    top += 4 + h;
  }
  // The divider goes below whichever reaches lowest: the text, the more button or the check box.
  // In a slot at 0 with a 20 px title and no address, the text ends at 36 but the other two give
  // 39, so the divider is at 51.
  y = std::max({top, g.more.bottom() - 4, g.check.isValid() ? g.check.bottom() : 0}) + 12;
  g.divider = QRect(left, y, right - left + 1, 1);
  y += 1 + 12;
  // Two equal halves with 16 px between them: 304 px of content gives 144 each.
  const int half = (right - left + 1 - 16) / 2;
  g.typeItem = QRect(left, y, half, kInfoItemHeight);
  g.ownerItem = QRect(left + half + 16, y, half, kInfoItemHeight);
  y += kInfoItemHeight;
  // The test is for a valid value, not for a non-empty one: an empty string still gets its line.
  // The line adds 12 + 32 = 44 px, so cards in one list can differ in height.
  if (index.data(PropertyListModel::CardInsurerRole).isValid()) {
    y += 12;
    g.insurerItem = QRect(left, y, right - left + 1, kInfoItemHeight);
    y += kInfoItemHeight;
  }
  y += 12;
  const QFont buttonFont = fontOf(brenk::currentTheme().textTheme.labelLarge, base, 13, 500);
  // The sum is the 14 px icon, a 6 px gap and 12 px of padding on each side. paintCard uses the
  // same numbers and the same font, and both places have to change together.
  const int buttonWidth = QFontMetrics(buttonFont).horizontalAdvance(QStringLiteral("View Details")) + 14 + 6 + 24;
  g.view = QRect(right - buttonWidth + 1, y, buttonWidth, kViewDetailsHeight);
  y += kViewDetailsHeight + kCardPadding;
  g.card = QRect(card.left(), card.top(), card.width(), y - card.top());
  g.height = g.card.height() + kCardGap;
  return g;
}

// View is 56 px wide and the more button starts at 60, so 4 px between them belong to neither.
// Painting and partRect share both functions.
QRect tableViewButton(const TableColumns& c) { return QRect(c.actions.left(), c.actions.center().y() - 16, 56, 32); }
QRect tableMoreButton(const TableColumns& c) { return QRect(c.actions.left() + 60, c.actions.center().y() - 16, 32, 32); }

// Draws just the indicator, 18 px square and centred in the given cell, in the widget's style so
// that it looks like a real check box. Without a widget the application's style is used.
void paintCheckBox(QPainter* p, const QRect& rect, bool on, const QWidget* widget) {
  QStyleOptionButton box;
  box.rect = QRect(rect.center().x() - 9, rect.center().y() - 9, 18, 18);
  box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
  (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, widget);
}

void paintGlyph(QPainter* p, char16_t glyph, const QColor& color, int size, const QRect& rect) {
  brenk::iconFontIcon(glyph, color, size).paint(p, QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size));
}

// Draws one property in the chosen look. It keeps no state per row: texts and the check mark are
// read from the model's roles on each paint, and clicks are handled by the view.
class PropertyRowDelegate : public QStyledItemDelegate {
 public:
  PropertyRowDelegate(Look look, bool checkBoxes, QObject* parent)
      : QStyledItemDelegate(parent), look_(look), checkBoxes_(checkBoxes) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (look_ != Look::cards) return {400, kTableRowHeight};
    // A card's text wraps to the viewport's width, so its height has to be worked out for that
    // width. The cast requires this delegate to be used with a QListView; 360 stands in when there
    // is no widget.
    const int width = option.widget ? static_cast<const QListView*>(option.widget)->viewport()->width() : 360;
    return {width, cardGeometry(QRect(0, 0, width, 0), index, checkBoxes_, option.font).height};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The view hands the same painter to one item after another, so fonts, pens and hints set here
    // must not carry over.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (look_ == Look::cards) {
      paintCard(p, option, index);
    } else {
      paintRow(p, option, index);
    }
    p->restore();
  }

 private:
  void paintRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    const QRect r = option.rect;
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, faded(cs.onSurface, 0.04));
    // A hairline in the lower half of the row's last pixel line. It is drawn after the hover fill,
    // which would otherwise tint it.
    p->fillRect(QRectF(r.left(), r.bottom() + 0.5, r.width(), 0.5), cs.outlineVariant);
    const TableColumns c = tableColumns(r);
    if (checkBoxes_) paintCheckBox(p, c.check, index.data(Qt::CheckStateRole).toInt() == Qt::Checked, option.widget);
    const QFont body = fontOf(t.textTheme.bodyMedium, option.font, 14);
    const QFont title = fontOf(t.textTheme.bodyMedium, option.font, 14, 500);
    const QFont small = fontOf(t.textTheme.bodySmall, option.font, 12);
    const QString address = index.data(PropertyListModel::AddressLineRole).toString();
    const QRect name = c.name.adjusted(0, 0, -8, 0);
    p->setFont(title);
    p->setPen(cs.onSurface);
    const QFontMetrics tm(title);
    if (address.isEmpty()) {
      p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                  tm.elidedText(index.data(PropertyListModel::RowTitleRole).toString(), Qt::ElideRight, name.width()));
    } else {
      // With an address the cell is split in two. In a 60 px row at 0 the title fills y 12 to 31,
      // aligned to the bottom, and the address fills 32 to 49, aligned to the top, so the two
      // lines sit close together.
      p->drawText(QRect(name.left(), name.top(), name.width(), name.height() / 2 + 2), Qt::AlignLeft | Qt::AlignBottom,
                  tm.elidedText(index.data(PropertyListModel::RowTitleRole).toString(), Qt::ElideRight, name.width()));
      p->setFont(small);
      p->setPen(cs.onSurfaceVariant);
      p->drawText(QRect(name.left(), name.center().y() + 3, name.width(), name.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                  QFontMetrics(small).elidedText(address, Qt::ElideRight, name.width()));
    }
    const QString type = index.data(PropertyListModel::TypeRole).toString();
    if (look_ == Look::chipTable) {
      const QFontMetrics sm(small);
      // The chip is as wide as its text plus 8 px on each side and does not fill the column.
      const QRect chip(c.type.left(), c.type.center().y() - 12, sm.horizontalAdvance(type) + 16, 24);
      brenk::paintDecoration(*p, chip, brenk::dec(t).solidSurface(cs.surfaceContainerLowest, brenk::AppShape::xsBorder()));
      p->setFont(small);
      p->setPen(cs.onSurface);
      p->drawText(chip, Qt::AlignCenter, type);
    } else {
      p->setFont(body);
      p->setPen(cs.onSurface);
      p->drawText(c.type.adjusted(0, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, type);
    }
    p->setFont(body);
    p->setPen(cs.onSurface);
    const QFontMetrics bm(body);
    const QRect owner = c.owner.adjusted(0, 0, -8, 0);
    const QRect insurer = c.insurer.adjusted(0, 0, -8, 0);
    p->drawText(owner, Qt::AlignLeft | Qt::AlignVCenter,
                bm.elidedText(index.data(PropertyListModel::RowOwnerRole).toString(), Qt::ElideRight, owner.width()));
    p->drawText(insurer, Qt::AlignLeft | Qt::AlignVCenter,
                bm.elidedText(index.data(PropertyListModel::RowInsurerRole).toString(), Qt::ElideRight, insurer.width()));
    p->setFont(fontOf(t.textTheme.labelLarge, option.font, 14, 500));
    p->setPen(cs.primary);
    p->drawText(tableViewButton(c), Qt::AlignCenter, QStringLiteral("View"));
    paintGlyph(p, PageGlyph::moreVert, cs.onSurfaceVariant, 16, tableMoreButton(c));
  }

  void paintCard(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    const CardGeometry g = cardGeometry(option.rect, index, checkBoxes_, option.font);
    brenk::paintDecoration(*p, g.card, brenk::dec(t).card());
    if (checkBoxes_) paintCheckBox(p, g.check, index.data(Qt::CheckStateRole).toInt() == Qt::Checked, option.widget);
    p->setFont(cardTitleFont(option.font));
    p->setPen(cs.onSurface);
    p->drawText(g.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                index.data(PropertyListModel::CardTitleRole).toString());
    // An invalid rectangle means the model gave an empty address line and no room was reserved for
    // it.
    if (g.address.isValid()) {
      p->setFont(cardAddressFont(option.font));
      p->setPen(faded(cs.onSurface, 0.6));
      p->drawText(g.address, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                  index.data(PropertyListModel::AddressLineRole).toString());
    }
    paintGlyph(p, PageGlyph::moreVert, cs.onSurfaceVariant, 20, g.more);
    p->fillRect(g.divider, cs.outlineVariant);
    paintInfo(p, option, kRowsTypeGlyph, QStringLiteral("Type"), index.data(PropertyListModel::TypeRole).toString(),
              g.typeItem);
    paintInfo(p, option, PageGlyph::person, QStringLiteral("Owner"),
              index.data(PropertyListModel::CardOwnerRole).toString(), g.ownerItem);
    if (g.insurerItem.isValid()) {
      paintInfo(p, option, kRowsShieldGlyph, QStringLiteral("Insurer"),
                index.data(PropertyListModel::CardInsurerRole).toString(), g.insurerItem);
    }
    p->setPen(QPen(cs.outline, 1));
    p->setBrush(Qt::NoBrush);
    // Half a pixel inward puts the centre of the 1 px pen in the middle of the pixels; on the edge
    // itself the line would blur over two.
    p->drawRoundedRect(QRectF(g.view).adjusted(0.5, 0.5, -0.5, -0.5), brenk::AppShape::sm, brenk::AppShape::sm);
    paintGlyph(p, PageGlyph::visibility, cs.primary, 14, QRect(g.view.left() + 12, g.view.top(), 14, g.view.height()));
    p->setFont(fontOf(t.textTheme.labelLarge, option.font, 13, 500));
    p->setPen(cs.primary);
    p->drawText(g.view.adjusted(12 + 14 + 6, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("View Details"));
  }

  // The text starts 24 px in, past the 16 px icon and an 8 px gap. Of a 32 px item at 0 the label
  // gets y 0 to 15 and the value 16 to 31. A value that is too long is elided.
  void paintInfo(QPainter* p, const QStyleOptionViewItem& option, char16_t glyph, const QString& label,
                 const QString& value, const QRect& rect) const {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    paintGlyph(p, glyph, cs.primary, 16, QRect(rect.left(), rect.top(), 16, rect.height()));
    const QRect text = rect.adjusted(24, 0, 0, 0);
    const QFont small = fontOf(t.textTheme.bodySmall, option.font, 11);
    const QFont strong = fontOf(t.textTheme.bodySmall, option.font, 0, 500);
    p->setFont(small);
    p->setPen(faded(cs.onSurface, 0.6));
    p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom, label);
    p->setFont(strong);
    p->setPen(cs.onSurface);
    p->drawText(QRect(text.left(), text.center().y() + 1, text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignTop,
                QFontMetrics(strong).elidedText(value, Qt::ElideRight, text.width()));
  }

  Look look_;
  bool checkBoxes_;
};

}  // namespace

PropertyRowsView::PropertyRowsView(PropertyListModel* model, Look look, bool checkBoxes, PropertyRowActions actions,
                                   QWidget* parent)
    : QListView(parent), model_(model), look_(look), checkBoxes_(checkBoxes), actions_(std::move(actions)) {
  setObjectName(look == Look::cards ? QStringLiteral("propertyCards") : QStringLiteral("propertyTable"));
  setModel(model_);
  // setItemDelegate does not take ownership, so the view is passed as the parent that deletes the
  // delegate.
  setItemDelegate(new PropertyRowDelegate(look_, checkBoxes_, this));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Without tracking, move events come only while a button is held, and the hand cursor would not
  // follow the pointer.
  setMouseTracking(true);
  // Table rows share one height, so the view may measure one and reuse it. Cards must be measured
  // one by one because wrapped text and the insurer line change their height.
  setUniformItemSizes(look_ != Look::cards);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Cards have no header, so construction ends inside this branch; placeHeader tests header_ for
  // that case.
  if (look_ == Look::cards) {
    setViewportMargins(0, kCardInset, 0, 0);
    setResizeMode(QListView::Adjust);
    return;
  }
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  // The margin frees a strip above the viewport. The header is a child of the view and not of the
  // viewport, so it stays in that strip while the rows scroll.
  setViewportMargins(0, kTableHeaderHeight, 0, 0);
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("propertyTableHeader"));
  header_->setAttribute(Qt::WA_StyledBackground);
  const QColor headerFill = cs.surfaceContainerLowest.isValid() ? cs.surfaceContainerLowest : cs.surface;
  header_->setStyleSheet(QStringLiteral("#propertyTableHeader { background: %1; border-bottom: 1px solid %2; }")
                             .arg(cssColor(headerFill), cssColor(cs.outlineVariant)));
  if (checkBoxes_) {
    selectAll_ = new QCheckBox(header_);
    selectAll_->setObjectName(QStringLiteral("propertiesSelectAll"));
    selectAll_->setToolTip(QStringLiteral("Select all"));
    // clicked is emitted for the user's click and not for setChecked, so the update from the model
    // below does not come back here as a new request.
    connect(selectAll_, &QCheckBox::clicked, this, [this](bool on) { model_->setAllChecked(on); });
    connect(model_, &PropertyListModel::checksChanged, this, [this] {
      // Keeps the box from emitting signals while it is brought in line with the model.
      const QSignalBlocker block(selectAll_);
      selectAll_->setChecked(model_->allChecked());
    });
  }
  // The order matters: placeHeader matches these labels to its cells by position, so a new column
  // has to be added at the same place in both.
  const char* const names[] = {"Name/Address", "Type", "Owner", "Insurer", "Actions"};
  for (const char* name : names) {
    auto* label = pageText(QString::fromLatin1(name), 14, 600, cs.onSurface, header_);
    label->setObjectName(QStringLiteral("propertyTableHeading"));
  }
}

// The base class goes first so that the viewport has its final width. Cards are then laid out
// again, because their heights depend on that width; table rows keep a fixed height.
void PropertyRowsView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  placeHeader();
  if (look_ == Look::cards) doItemsLayout();
}

void PropertyRowsView::placeHeader() {
  if (!header_) return;
  // The viewport's width leaves out a visible scroll bar, so the headings are computed from the
  // same width as the rows.
  const QRect area(0, 0, viewport()->width(), kTableHeaderHeight);
  header_->setGeometry(QRect(frameWidth(), frameWidth(), area.width(), area.height()));
  // The cells supply just left and width. The vertical position is set below, where each label
  // gets the full header height.
  const TableColumns c = tableColumns(QRect(0, 0, area.width(), kTableHeaderHeight + 24 - 24));
  const QRect cells[] = {c.name, c.type, c.owner, c.insurer, c.actions};
  const auto labels = header_->findChildren<QLabel*>(QStringLiteral("propertyTableHeading"));
  for (int i = 0; i < labels.size() && i < 5; ++i) {
    labels[i]->setGeometry(QRect(cells[i].left(), 0, cells[i].width(), kTableHeaderHeight));
  }
  // With the check cell at 16 this puts the 20 px box at x 27, y 12, nearly in line with the row
  // boxes, which start at x 26.
  if (selectAll_) selectAll_->setGeometry(QRect(c.check.left() + 11, (kTableHeaderHeight - 20) / 2, 20, 20));
}

// Gives a part's rectangle in viewport coordinates, or an empty one, which contains no point, for
// a missing row or a part that is not there.
QRect PropertyRowsView::partRect(int row, Part part) const {
  const QModelIndex index = model_->index(row);
  const QRect r = visualRect(index);
  if (!index.isValid() || r.isNull()) return {};
  if (look_ == Look::cards) {
    // font() is what the view passes to the delegate as option.font, so this geometry equals the
    // painted one.
    const CardGeometry g = cardGeometry(r, index, checkBoxes_, font());
    switch (part) {
      case Part::check: return g.check;
      // For a card, title means the whole card and so covers the other parts. Callers must test
      // check, more and view first.
      case Part::title: return g.card;
      case Part::view: return g.view;
      case Part::more: return g.more;
      case Part::none: return {};
    }
    return {};
  }
  const TableColumns c = tableColumns(r);
  switch (part) {
    case Part::check: return checkBoxes_ ? c.check : QRect();
    case Part::title: return c.name;
    case Part::view: return tableViewButton(c);
    case Part::more: return tableMoreButton(c);
    case Part::none: return {};
  }
  return {};
}

void PropertyRowsView::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  bool pointing = false;
  if (index.isValid()) {
    const QPoint at = event->position().toPoint();
    for (Part part : {Part::check, Part::view, Part::more}) pointing = pointing || partRect(index.row(), part).contains(at);
    // A card opens wherever it is clicked, so all of it shows the hand. In the table the name cell
    // does nothing on a click and keeps the arrow.
    if (look_ == Look::cards) pointing = pointing || partRect(index.row(), Part::title).contains(at);
  }
  viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PropertyRowsView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (!index.isValid()) return;
  const int row = index.row();
  // This shared pointer keeps the property alive through the callback, even if the action changes
  // the model.
  const std::shared_ptr<brenk::Property> property = model_->propertyAt(row);
  if (!property) return;
  // The tests run from the small parts to the whole card, and each of the first two returns.
  // Without that, a click on a card's check box or more button would also open the property.
  if (checkBoxes_ && partRect(row, Part::check).contains(at)) {
    model_->setChecked(row, index.data(Qt::CheckStateRole).toInt() != Qt::Checked);
    return;
  }
  if (partRect(row, Part::more).contains(at)) {
    const QRect more = partRect(row, Part::more);
    // The button's centre is given in screen coordinates, ready for placing something like a menu.
    // Calling an empty std::function throws, hence the test here and for view.
    if (actions_.more) actions_.more(property, viewport()->mapToGlobal(more.center()));
    return;
  }
  if (partRect(row, Part::view).contains(at) || (look_ == Look::cards && partRect(row, Part::title).contains(at))) {
    if (actions_.view) actions_.view(property);
  }
}

}  // namespace kestrova
