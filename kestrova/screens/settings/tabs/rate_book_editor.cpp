/*
 * Shows one product's fields as boxes bound to a text map that the caller owns, keyed by product
 * id plus field suffix. The constructor lays the boxes out in a wide or a compact form; `field()`
 * fills a box from the map, connects its changes back to the map and records it for later.
 * `showProduct()` reuses those recorded boxes for another product by changing the id and reloading
 * the texts. Saving and deleting are left to the two callbacks, so the map is where a caller finds
 * the edits.
 */
#include "kestrova/screens/settings/tabs/rate_book_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

const QRegularExpression& rateBookPriceExpression() {
  static const QRegularExpression expression(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
  return expression;
}

// Compares the characters of the suffix, not the pointers. An unknown suffix gets the table's
// first entry, and with it that entry's label and editable flag.
const rate_book::EditorField& rateBookEditorField(const char* suffix) {
  for (const auto& f : rate_book::kEditorFields) {
    if (QByteArray(f.suffix) == suffix) return f;
  }
  return rate_book::kEditorFields[0];
}

}  // namespace

// Draws the text at 26 px in a 32 px square, whatever the size of the given font, and leaves the
// scaling to the icon. The colour is fixed in the pixels, so another colour needs a new icon.
QIcon rateBookPrefixIcon(const QString& text, const QColor& color, const QFont& font) {
  QPixmap picture(QSize(32, 32));
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  QFont big = font;
  big.setPixelSize(26);
  big.setWeight(QFont::Medium);
  p.setFont(big);
  p.setPen(color);
  p.drawText(picture.rect(), Qt::AlignCenter, text);
  p.end();
  return QIcon(picture);
}

// "", ".", "7." and "12.50" pass; "1.2.3", "-4" and "1,5" don't. The create dialog's Price field
// has its own copy of this pattern, so a change here belongs there too.
bool RateBookEditor::acceptsPriceText(const QString& text) { return rateBookPriceExpression().match(text).hasMatch(); }

// `texts` is kept as a plain pointer and read and written for as long as the editor lives, so it
// must not be null and must outlive the editor.
RateBookEditor::RateBookEditor(QString productId, QHash<QString, QString>* texts, bool canWrite, bool compact,
                               std::function<void()> onSave, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      productId_(std::move(productId)),
      texts_(texts),
      canWrite_(canWrite),
      compact_(compact),
      onSave_(std::move(onSave)),
      onDelete_(std::move(onDelete)) {
  setObjectName(QStringLiteral("rateBookEditor"));
  setProperty("productId", productId_);
  const auto& cs = brenk::currentTheme().colorScheme;
  // The tint under a table row is painted (paintEvent): a style sheet of its own would make
  // every field of the editor go through the style sheet's rules, which costs far more than the
  // fields themselves when a page opens many editors.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(compact ? 0 : 16, compact ? 8 : 12, compact ? 0 : 16, compact ? 4 : 12);
  column->setSpacing(10);
  const bool shade = !compact;  // read-only fields of the card are not shaded
  // Two conditions must hold: the user may write, and the field table marks the field as editable.
  // A field that fails the second stays read-only even for a user who may write.
  const auto editable = [&](const char* suffix) { return canWrite_ && rateBookEditorField(suffix).editable; };
  // Adds one line of fields with equal stretch, so three fields share the width in thirds. The
  // number beside a suffix is its count of text lines, which also picks the kind of box.
  const auto row = [&](std::initializer_list<std::pair<const char*, int>> fields) {
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    for (const auto& [suffix, lines] : fields) {
      line->addWidget(field(suffix, rateBookEditorField(suffix).label, editable(suffix), lines, shade), 1);
    }
    column->addLayout(line);
  };
  // Both forms hold the same ten fields, in eight rows here and five in the wide form; a new field
  // has to be added to both.
  if (compact) {
    row({{"_name", 1}});
    row({{"_brand", 1}, {"_category", 1}});
    row({{"_price", 1}, {"_unit", 1}});
    row({{"_country", 1}});
    row({{"_description", 2}});
    row({{"_specifications", 2}});
    row({{"_citation", 2}});
    row({{"_reason", 2}});
  } else {
    row({{"_name", 1}, {"_brand", 1}, {"_category", 1}});
    row({{"_price", 1}, {"_unit", 1}, {"_country", 1}});
    row({{"_description", 2}});
    row({{"_specifications", 2}});
    row({{"_citation", 2}, {"_reason", 2}});
  }
  // Without write access no button exists and the callbacks are never called. With it they are
  // called unchecked, so both must then hold a function.
  if (!canWrite_) return;
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  const QString errorInk = brenk::cssColor(cs.error);
  if (compact) {
    auto* save = pageButton(QStringLiteral("Save Changes"), "filled", 0, this);
    save->setObjectName(QStringLiteral("rateBookSave"));
    // Calls through the member instead of a captured copy, so the button runs the callback that
    // `showProduct()` set last.
    connect(save, &QPushButton::clicked, this, [this] { onSave_(); });
    buttons->addWidget(save, 1);
    auto* remove = pageIconButton(PageGlyph::deleteIcon, QStringLiteral("Delete"), cs.error, 20, this);
    remove->setObjectName(QStringLiteral("rateBookDelete"));
    remove->setFixedSize(40, 40);
    remove->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }").arg(errorInk));
    connect(remove, &QToolButton::clicked, this, [this] { onDelete_(); });
    buttons->addWidget(remove);
  } else {
    buttons->addStretch(1);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("rateBookDelete"));
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px 14px; }")
                              .arg(errorInk));
    connect(remove, &QPushButton::clicked, this, [this] { onDelete_(); });
    buttons->addWidget(remove);
    auto* save = pageButton(QStringLiteral("Save"), "filled", 0, this);
    save->setObjectName(QStringLiteral("rateBookSave"));
    connect(save, &QPushButton::clicked, this, [this] { onSave_(); });
    buttons->addWidget(save);
  }
  column->addLayout(buttons);
}

void RateBookEditor::showProduct(QString productId, std::function<void()> onSave, std::function<void()> onDelete) {
  // The id changes before the loop below, which builds its keys from it. Edits made under the
  // previous id are already in the map, because a box writes at each change, so nothing needs to
  // be stored first.
  productId_ = std::move(productId);
  setProperty("productId", productId_);
  onSave_ = std::move(onSave);
  onDelete_ = std::move(onDelete);
  // A field that had the keyboard lets it go, as a field of a new editor does not have it.
  if (QWidget* focused = focusWidget(); focused && focused->hasFocus()) focused->clearFocus();
  for (const Field& f : fields_) {
    // A key missing from the map gives an empty text, which also clears what the previous product
    // left in the box.
    const QString text = texts_->value(productId_ + QString::fromLatin1(f.suffix));
    // Set as a new field's text is: nothing is written back into the texts.
    const QSignalBlocker quiet(f.line ? static_cast<QWidget*>(f.line) : f.block);
    if (f.line) {
      f.line->setText(text);
    } else {
      f.block->setPlainText(text);
    }
  }
}

void RateBookEditor::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (compact_) return;
  QPainter painter(this);
  // A parent paints before its children, so the tint lies under the fields. The theme is read at
  // each paint.
  painter.fillRect(rect(), brenk::theme::withAlpha(brenk::currentTheme().colorScheme.primary, 0.04));
}

// `suffix` is stored in `fields_` and captured by the handlers as a bare pointer, so it must stay
// valid for the editor's life, as the string literals passed by the constructor do.
QWidget* RateBookEditor::field(const char* suffix, const char* label, bool editable, int lines, bool shadeReadOnly) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* holder = new QWidget(this);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(pageText(QString::fromLatin1(label), 11, 500, cs.onSurfaceVariant, holder));
  // Only a read-only field of the wide form gets a fill; for the others the text stays empty and
  // no style sheet is set.
  const QString fill = !editable && shadeReadOnly
                           ? QStringLiteral("background: %1;").arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.05)))
                           : QString();
  QWidget* box = nullptr;
  if (lines > 1) {
    // The text goes in before the signal is connected, so filling a new box writes nothing to the
    // map.
    auto* edit = new QPlainTextEdit(texts_->value(productId_ + QString::fromLatin1(suffix)), holder);
    edit->setTabChangesFocus(true);
    edit->setReadOnly(!editable);
    const int line = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(line * lines + 18);
    if (!fill.isEmpty()) edit->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(fill));
    // The key is built when the text changes, not when the box is made: after a switch from
    // product "p1" to "p7", typing in the description writes "p7_description".
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, suffix, edit] { texts_->insert(productId_ + QString::fromLatin1(suffix), edit->toPlainText()); });
    fields_.push_back({suffix, nullptr, edit});
    box = edit;
  } else {
    auto* edit = new QLineEdit(texts_->value(productId_ + QString::fromLatin1(suffix)), holder);
    edit->setReadOnly(!editable);
    if (QByteArray(suffix) == "_price") {
      edit->setValidator(new QRegularExpressionValidator(rateBookPriceExpression(), edit));
      edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      // The "$" prefix, inside the box before the text.
      edit->addAction(rateBookPrefixIcon(QStringLiteral("$"), cs.onSurfaceVariant, edit->font()), QLineEdit::LeadingPosition);
    }
    if (!fill.isEmpty()) edit->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(fill));
    connect(edit, &QLineEdit::textChanged, this,
            [this, suffix](const QString& text) { texts_->insert(productId_ + QString::fromLatin1(suffix), text); });
    fields_.push_back({suffix, edit, nullptr});
    box = edit;
  }
  // The suffix brings its own underscore, so the Price box is named "rateBookField_price". Editors
  // of different products use the same names, so look a box up within its editor.
  box->setObjectName(QStringLiteral("rateBookField") + QString::fromLatin1(suffix));
  column->addWidget(box);
  return holder;
}

}  // namespace kestrova
