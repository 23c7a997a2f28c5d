/*
 * Builds the editing form of a line item from initial texts and gives the current texts back
 * through texts(). Margin and markup drive each other: an edit to one rewrites the other, and a
 * flag stops the echo from coming back. Price, quantity, margin and discount feed the total, which
 * is recomputed as they change. Saving and the asynchronous AI rewrite each set a flag and then
 * call refreshBusy, which updates the name and description controls from isBusy and notifies the
 * owner.
 */
#include "kestrova/screens/assessments/line_items/line_item_form.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/completer_click_through.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kLineItemFormSparkleGlyph = 0xE65F;  // auto fix

QLabel* lineItemFormCaption(const QString& text) {
  auto* label = new QLabel(text);
  QFont f = label->font();
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  return label;
}

QLabel* lineItemFormErrorLabel(const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, brenk::currentTheme().colorScheme.error);
  label->setPalette(p);
  QFont f = label->font();
  f.setPixelSize(11);
  label->setFont(f);
  // Hidden explicitly, so that showing the form does not bring up an empty error line; a later
  // check makes it visible.
  label->hide();
  return label;
}

// A number field with the unit of its figure before or after the text.
QWidget* lineItemFormAffixed(QLineEdit* field, const QString& prefix, const QString& suffix) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The row's spacing supplies the gap, so "$ " is trimmed to "$".
  if (!prefix.isEmpty()) row->addWidget(new QLabel(prefix.trimmed()));
  row->addWidget(field, 1);
  if (!suffix.isEmpty()) row->addWidget(new QLabel(suffix));
  return box;
}

}  // namespace

// The fields take their texts here, before any signal is connected, so the given margin and markup
// both stay as they are instead of one being recalculated from the other. options_ has to be
// declared ahead of units_, which reads the unit system from it.
LineItemForm::LineItemForm(const LineItemEditTexts& initial, Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      units_(brenk::units::lineItemUnitOptionsForSystem(options_.unitSystem)),
      name_(new QLineEdit(initial.name)),
      description_(new QPlainTextEdit(initial.description)),
      quantity_(new QLineEdit(initial.quantity)),
      unit_(new QLineEdit(initial.unit)),
      type_(new QComboBox),
      unitPriceLabel_(lineItemFormCaption(QStringLiteral("Unit Price"))),
      unitPrice_(new QLineEdit(initial.unitPrice)),
      margin_(new QLineEdit(initial.margin)),
      markup_(new QLineEdit(initial.markup)),
      discount_(new QLineEdit(initial.discount)),
      marginError_(lineItemFormErrorLabel(QStringLiteral("margin_error"))),
      markupError_(lineItemFormErrorLabel(QStringLiteral("markup_error"))),
      quantityError_(lineItemFormErrorLabel(QStringLiteral("quantity_error"))),
      unitPriceError_(lineItemFormErrorLabel(QStringLiteral("unit_price_error"))),
      rewriteName_(new QPushButton(QStringLiteral("Rewrite by AI"))),
      rewriteDescription_(new QPushButton(QStringLiteral("Rewrite by AI"))) {
  setObjectName(QStringLiteral("line_item_form"));
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  const auto captionRow = [&](const QString& caption, QPushButton* rewrite, const char* name) {
    auto* row = new QHBoxLayout;
    row->addWidget(lineItemFormCaption(caption), 1);
    rewrite->setObjectName(QLatin1String(name));
    rewrite->setProperty("buttonKind", QStringLiteral("text"));
    rewrite->setIcon(brenk::iconFontIcon(kLineItemFormSparkleGlyph, t.colorScheme.primary, 16));
    rewrite->setVisible(static_cast<bool>(options_.rewriter));
    row->addWidget(rewrite);
    layout->addLayout(row);
  };
  captionRow(QStringLiteral("Name"), rewriteName_, "rewrite_name");
  name_->setObjectName(QStringLiteral("line_item_name"));
  name_->setPlaceholderText(QStringLiteral("Enter item name"));
  layout->addWidget(name_);
  captionRow(QStringLiteral("Description"), rewriteDescription_, "rewrite_description");
  description_->setObjectName(QStringLiteral("line_item_description"));
  description_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  description_->setPlaceholderText(QStringLiteral("Enter detailed description..."));
  // Fixed at three text lines plus 16 pixels; longer text scrolls inside the field.
  description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 16);
  layout->addWidget(description_);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  for (QLineEdit* field : {quantity_, unitPrice_, margin_, markup_, discount_}) {
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  }
  quantity_->setObjectName(QStringLiteral("line_item_quantity"));
  unit_->setObjectName(QStringLiteral("line_item_unit"));
  unit_->setPlaceholderText(QStringLiteral("Type or select unit"));
  auto* completer = new QCompleter(units_, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  // Matches anywhere in the unit and ignores case, the same rule as unitSuggestions: typing "ft"
  // would find a unit such as "sq ft".
  completer->setFilterMode(Qt::MatchContains);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  unit_->setCompleter(completer);
  brenk::letClicksPassCompleterPopup(completer);
  auto* unitBox = new QWidget;
  auto* unitRow = new QHBoxLayout(unitBox);
  unitRow->setContentsMargins(0, 0, 0, 0);
  unitRow->setSpacing(2);
  unitRow->addWidget(unit_, 1);
  auto* allUnits = new QToolButton;
  allUnits->setObjectName(QStringLiteral("line_item_unit_list"));
  allUnits->setText(QStringLiteral("▾"));
  allUnits->setToolTip(QStringLiteral("Units"));
  allUnits->setAutoRaise(true);
  connect(allUnits, &QToolButton::clicked, this, [this, completer] {
    // The line edit hands its text to the completer only as the user types, so the prefix is set
    // by hand here; otherwise the popup could list matches for an older text. An empty field lists
    // all the units.
    completer->setCompletionPrefix(unit_->text());
    completer->complete();
  });
  unitRow->addWidget(allUnits);
  grid->addWidget(lineItemFormCaption(QStringLiteral("Quantity")), 0, 0);
  grid->addWidget(lineItemFormCaption(QStringLiteral("Unit")), 0, 1);
  grid->addWidget(quantity_, 1, 0);
  grid->addWidget(unitBox, 1, 1);
  grid->addWidget(quantityError_, 2, 0);
  layout->addLayout(grid);

  type_->setObjectName(QStringLiteral("line_item_type"));
  for (const QString& wire : brenk::lineItemTypeWireNames()) {
    // The wire name travels as item data, so a label can be reworded without affecting what
    // texts() and typeChanged read.
    type_->addItem(typeLabel(brenk::lineItemTypeFromString(wire)), wire);
  }
  // findData gives -1 for a type that is not in the list, which leaves nothing selected.
  type_->setCurrentIndex(type_->findData(brenk::toWire(initial.type)));
  layout->addWidget(lineItemFormCaption(QStringLiteral("Line Item Type")));
  layout->addWidget(type_);

  unitPrice_->setObjectName(QStringLiteral("line_item_unit_price"));
  layout->addWidget(unitPriceLabel_);
  layout->addWidget(lineItemFormAffixed(unitPrice_, QStringLiteral("$ "), {}));
  layout->addWidget(unitPriceError_);

  auto* money = new QGridLayout;
  money->setHorizontalSpacing(12);
  money->setVerticalSpacing(4);
  margin_->setObjectName(QStringLiteral("line_item_margin"));
  markup_->setObjectName(QStringLiteral("line_item_markup"));
  money->addWidget(lineItemFormCaption(QStringLiteral("Margin")), 0, 0);
  money->addWidget(lineItemFormCaption(QStringLiteral("Markup")), 0, 1);
  money->addWidget(lineItemFormAffixed(margin_, {}, QStringLiteral("%")), 1, 0);
  money->addWidget(lineItemFormAffixed(markup_, {}, QStringLiteral("%")), 1, 1);
  money->addWidget(marginError_, 2, 0);
  money->addWidget(markupError_, 2, 1);
  layout->addLayout(money);
  discount_->setObjectName(QStringLiteral("line_item_discount"));
  layout->addWidget(lineItemFormCaption(QStringLiteral("Discount")));
  layout->addWidget(lineItemFormAffixed(discount_, {}, QStringLiteral("%")));

  if (options_.showTotalCost) {
    auto* row = new QHBoxLayout;
    row->addWidget(lineItemFormCaption(QStringLiteral("Total Cost")), 1);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("line_item_total_cost"));
    QFont f = t.textTheme.titleMedium.toFont(font());
    f.setWeight(QFont::Bold);
    total_->setFont(f);
    QPalette p = total_->palette();
    p.setColor(QPalette::WindowText, t.colorScheme.primary);
    total_->setPalette(p);
    row->addWidget(total_);
    layout->addSpacing(6);
    layout->addLayout(row);
  }
  layout->addStretch(1);

  // Only the caption depends on the type; totalCost treats an hourly rate and a unit price alike.
  const auto typeChanged = [this] {
    const bool labour = type_->currentData().toString() == brenk::toWire(brenk::LineItemType::labour);
    unitPriceLabel_->setText(labour ? QStringLiteral("Hourly Rate") : QStringLiteral("Unit Price"));
  };
  connect(type_, &QComboBox::currentIndexChanged, this, typeChanged);
  // The initial type was selected before the connection was made, so the caption needs this first
  // call.
  typeChanged();
  // Setting the markup from here emits its own textChanged, so the handler below refreshes the
  // markup error while updatingMarkup_ keeps it from writing the margin back.
  connect(margin_, &QLineEdit::textChanged, this, [this] {
    onMarginChanged();
    checkMargin();
    refreshTotal();
  });
  // No refreshTotal here: markup reaches the total only through the margin, whose own textChanged
  // refreshes it when the derived text differs.
  connect(markup_, &QLineEdit::textChanged, this, [this] {
    onMarkupChanged();
    checkMarkup();
  });
  for (QLineEdit* field : {quantity_, unitPrice_, discount_}) {
    connect(field, &QLineEdit::textChanged, this, &LineItemForm::refreshTotal);
  }
  connect(rewriteName_, &QPushButton::clicked, this, &LineItemForm::rewriteName);
  connect(rewriteDescription_, &QPushButton::clicked, this, &LineItemForm::rewriteDescription);
  // The initial texts emitted nothing to the handlers above, so the first total is computed here.
  refreshTotal();
}

// Texts are returned as typed, neither trimmed nor parsed, so numeric fields may hold anything the
// user entered. The type is read back from the wire name in the item data.
LineItemEditTexts LineItemForm::texts() const {
  LineItemEditTexts t;
  t.name = name_->text();
  t.description = description_->toPlainText();
  t.quantity = quantity_->text();
  t.unit = unit_->text();
  t.unitPrice = unitPrice_->text();
  t.margin = margin_->text();
  t.markup = markup_->text();
  t.discount = discount_->text();
  t.type = brenk::lineItemTypeFromString(type_->currentData().toString());
  return t;
}

QStringList LineItemForm::unitSuggestions(const QString& typed) const {
  if (typed.isEmpty()) return units_;
  QStringList out;
  for (const QString& unit : units_) {
    if (unit.contains(typed, Qt::CaseInsensitive)) out << unit;
  }
  return out;
}

// Derives the margin from the typed markup. margin_->setText runs the margin handler at once,
// where updatingMargin_ makes onMarginChanged return early; without the flag the converted value
// would be written back over the markup the user is still typing.
void LineItemForm::onMarkupChanged() {
  if (updatingMarkup_) return;
  const auto margin = marginTextForMarkup(markup_->text());
  // With no margin to derive from the text, the margin field keeps its last value.
  if (!margin) return;
  updatingMargin_ = true;
  margin_->setText(*margin);
  updatingMargin_ = false;
}

// The mirror of onMarkupChanged. The flag can be cleared right after setText because textChanged
// is delivered synchronously.
void LineItemForm::onMarginChanged() {
  if (updatingMargin_) return;
  const auto markup = markupTextForMargin(margin_->text());
  if (!markup) return;
  updatingMarkup_ = true;
  markup_->setText(*markup);
  updatingMarkup_ = false;
}

void LineItemForm::checkMargin() {
  const auto error = marginFieldError(margin_->text());
  marginError_->setText(error.value_or(QString()));
  marginError_->setVisible(error.has_value());
}

void LineItemForm::checkMarkup() {
  const auto error = markupFieldError(markup_->text());
  markupError_->setText(error.value_or(QString()));
  markupError_->setVisible(error.has_value());
}

bool LineItemForm::validate(bool numbersRequired) {
  checkMargin();
  checkMarkup();
  bool ok = !marginError_->isVisible() && !markupError_->isVisible();
  // Quantity and unit price must parse as numbers only when the caller asks for it. Their error
  // labels are written here and not while typing, unlike those of margin and markup.
  if (numbersRequired) {
    for (auto [field, label] : {std::pair{quantity_, quantityError_}, std::pair{unitPrice_, unitPriceError_}}) {
      const bool number = readEditFormNumber(field->text()).has_value();
      label->setText(number ? QString() : QStringLiteral("Enter a number"));
      label->setVisible(!number);
      // Accumulated without leaving the loop, so both fields show their message when both are
      // wrong.
      ok = ok && number;
    }
  }
  return ok;
}

double LineItemForm::totalCost() const {
  const auto price = readEditFormNumber(unitPrice_->text());
  const auto quantity = readEditFormNumber(quantity_->text());
  // A price or quantity that does not parse makes the total 0, whereas an unreadable margin or
  // discount merely counts as 0 percent.
  if (!price || !quantity) return 0;
  const double margin = readEditFormNumber(margin_->text()).value_or(0) / 100;
  const double discount = readEditFormNumber(discount_->text()).value_or(0) / 100;
  // A margin of 100 percent or more would divide by zero or turn the total negative.
  if (1 - margin <= 0) return 0;
  // The margin is a share of the selling price, hence the division. Price 100, quantity 2,
  // discount 10 and margin 20 give 200 * 0.9 / 0.8 = 225.
  return *price * *quantity * (1 - discount) / (1 - margin);
}

void LineItemForm::refreshTotal() {
  // total_ is created only when showTotalCost is set, so the handlers can call this in either
  // case.
  if (total_) total_->setText(QStringLiteral("$") + formatCost(totalCost()));
}

void LineItemForm::setSaving(bool saving) {
  saving_ = saving;
  refreshBusy();
}

// The quantity, unit, type and money fields stay editable while busy. onBusyChanged runs on each
// call, even when isBusy gives the same answer as before, so its receiver should read the state
// and not toggle on it.
void LineItemForm::refreshBusy() {
  name_->setEnabled(!isBusy());
  description_->setEnabled(!isBusy());
  rewriteName_->setEnabled(!isBusy());
  rewriteDescription_->setEnabled(!isBusy());
  rewriteName_->setText(rewritingName_ ? QStringLiteral("Rewriting...") : QStringLiteral("Rewrite by AI"));
  rewriteDescription_->setText(rewritingDescription_ ? QStringLiteral("Rewriting...") : QStringLiteral("Rewrite by AI"));
  if (onBusyChanged) onBusyChanged();
}

void LineItemForm::rewriteName() { runRewrite(true); }
void LineItemForm::rewriteDescription() { runRewrite(false); }

void LineItemForm::runRewrite(bool name) {
  if (isBusy() || !options_.rewriter) return;
  const QString text = name ? name_->text() : description_->toPlainText();
  // Blank text is turned away before the flag is set, so the form does not become busy for it.
  if (text.trimmed().isEmpty()) {
    showWarningToast(this, QStringLiteral("Please enter some text before using AI rewrite"));
    return;
  }
  (name ? rewritingName_ : rewritingDescription_) = true;
  // Called after the flag is set, so that the button of the field being rewritten reads
  // "Rewriting...".
  refreshBusy();
  brenk::spawnFor(
      this, options_.rewriter(text),
      [this, name](QString rewritten) {
        // The name loses surrounding whitespace while the description is kept exactly as returned.
        // The text goes in before the flag is cleared, so onBusyChanged already finds the new
        // text.
        if (name) {
          name_->setText(rewritten.trimmed());
        } else {
          description_->setPlainText(rewritten);
        }
        (name ? rewritingName_ : rewritingDescription_) = false;
        refreshBusy();
      },
      [this, name](std::exception_ptr) {  // the text stays as it was
        (name ? rewritingName_ : rewritingDescription_) = false;
        // A failure must clear the flag too, or the button would go on reading "Rewriting...".
        refreshBusy();
      });
}

}  // namespace kestrova::lineitems
