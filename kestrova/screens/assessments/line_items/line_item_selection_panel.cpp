/*
 * Fills a heading label and a plain-text body label from one line item, or with a prompt when
 * there is none. setItem writes both texts afresh and keeps the pointer, so item() and shownText()
 * describe the same choice. Nothing here watches the item, so a later change to it shows only
 * after another setItem.
 */
#include "kestrova/screens/assessments/line_items/line_item_selection_panel.h"

#include <QVBoxLayout>

#include "kestrova/services/line_items/line_item_texts.h"

namespace kestrova::lineitems {

LineItemSelectionPanel::LineItemSelectionPanel(QWidget* parent) : QWidget(parent), title_(new QLabel), body_(new QLabel) {
  setObjectName(QStringLiteral("line_item_selection_panel"));
  auto* layout = new QVBoxLayout(this);
  QFont font = title_->font();
  font.setPixelSize(16);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  title_->setWordWrap(true);
  body_->setWordWrap(true);
  // Plain text keeps angle brackets in a description literal and lets the newlines joined in
  // setItem show as line breaks.
  body_->setTextFormat(Qt::PlainText);
  body_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  layout->addWidget(title_);
  layout->addWidget(body_, 1);
  // Puts the prompt in both labels, so the panel has text before the first choice.
  setItem(nullptr);
}

void LineItemSelectionPanel::setItem(LineItemPtr item) {
  item_ = std::move(item);
  if (!item_) {
    title_->setText(QStringLiteral("No line item selected"));
    body_->setText(QStringLiteral("Choose a line item to see it here."));
    return;
  }
  title_->setText(displayName(*item_));
  QStringList lines;
  lines << QStringLiteral("ID: ") + item_->id;
  lines << typeLabel(item_->lineItemType) + QStringLiteral(" · $") + formatCost(item_->cost().value_or(0.0));
  // Either value is enough for this line; a missing quantity is then written as 0.
  if (item_->quantity || item_->unitPrice) {
    lines << formatQuantityWithUnit(rowUnit(*item_), item_->quantity.value_or(0.0)) + QStringLiteral(" at ") + rateChipText(*item_);
  }
  if (hasWarningMessage(*item_)) lines << QStringLiteral("Warning: ") + *item_->warningMessage;
  if (item_->description && !item_->description->isEmpty()) lines << QString() << *item_->description;
  const auto citations = lineItemCitationsForDisplay(*item_);
  if (!citations.isEmpty()) {
    lines << QString() << QStringLiteral("Sources");
    for (const auto& c : citations) lines << QStringLiteral("• ") + labelForLineItemCitation(c);
  }
  body_->setText(lines.join(QLatin1Char('\n')));
}

QString LineItemSelectionPanel::shownText() const { return title_->text() + QLatin1Char('\n') + body_->text(); }

}  // namespace kestrova::lineitems
