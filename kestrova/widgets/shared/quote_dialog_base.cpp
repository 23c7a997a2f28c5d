/*
 * Builds the frame that quote dialogs share and keeps the state behind it: the chosen line-item
 * ids, the attachments and the submitting flag. The constructor makes the header, an empty
 * scrolling form, the error text and the footer; a derived dialog then fills the form from top to
 * bottom through addTitleField, addLineField and finishForm. Ticks and the attachment picker write
 * into selectedIds_ and attachments_, and formValues gathers these with the text fields. Several
 * widgets stay null until the form is finished, so validation, formValues, setSubmitting and
 * setFormEditable may be called only after finishForm.
 */
#include "kestrova/widgets/shared/quote_dialog_base.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/quote_attachment_picker_dialog.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kAttachGlyph = 0xE226;  // attach_file
constexpr char16_t kInfoGlyph = 0xE88E;    // info

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = brenk::currentTheme().textTheme.bodyMedium.toFont(label->font());
  f.setWeight(QFont::Medium);
  label->setFont(f);
  return label;
}

}  // namespace

// finishForm cannot be called from here: it ends in updateSubmitLook, which is pure virtual and
// has no derived override to reach while the base is being constructed. The derived constructor
// has to call it.
QuoteDialogBase::QuoteDialogBase(brenk::ProviderContainer& container, QString assessmentId,
                                 QList<std::shared_ptr<brenk::LineItem>> lineItems, QStringList preselectedIds,
                                 QString title, char16_t titleGlyph, QSize maximum, QWidget* parent)
    : QDialog(parent),
      container_(container),
      assessmentId_(std::move(assessmentId)),
      lineItems_(std::move(lineItems)),
      usePreselection_(!preselectedIds.isEmpty()),
      titleGlyph_(titleGlyph),
      picker_(QuoteAttachmentPickerDialog::show) {
  // A copy of the preselected ids in their order, each once.
  for (const QString& id : preselectedIds) {
    // Dropping repeats keeps selectedIds_.size() usable as the number of chosen items: a, b, a
    // becomes a, b and counts as 2.
    if (!selectedIds_.contains(id)) selectedIds_ << id;
  }
  setWindowTitle(title);
  const brenk::ThemeData& t = brenk::currentTheme();
  setStyleSheet(QStringLiteral("QDialog { border-radius: 16px; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 16, 12, 12);
  header->setSpacing(10);
  header->addWidget(iconLabel(titleGlyph, t.colorScheme.primary, 24, this));
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("quoteDialogTitle"));
  QFont titleFont = t.textTheme.titleLarge.toFont(font());
  titleFont.setWeight(QFont::DemiBold);
  titleLabel->setFont(titleFont);
  header->addWidget(titleLabel, 1);
  close_ = kestrova::closeButton(this);
  close_->setToolTip(QStringLiteral("Close"));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  layout->addLayout(header);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
  layout->addWidget(divider);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* formHost = new QWidget(scroll);
  formHost->setObjectName(QStringLiteral("quoteForm"));
  // Only this form scrolls. The error text and the footer are added to the outer layout below it,
  // so they stay in view however long the form gets.
  form_ = new QVBoxLayout(formHost);
  form_->setContentsMargins(20, 16, 20, 16);
  form_->setSpacing(6);
  scroll->setWidget(formHost);
  layout->addWidget(scroll, 1);

  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("quoteError"));
  error_->setWordWrap(true);
  // QLabel guesses the format by default; plain text makes a message that contains markup appear
  // literally.
  error_->setTextFormat(Qt::PlainText);
  error_->setContentsMargins(20, 4, 20, 4);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.error)));
  error_->hide();
  layout->addWidget(error_);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 20, 16);
  footer->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
  // would then press one. With this off here and on the submit and attach buttons, Enter in the
  // title triggers none of them.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(cancel_);
  submit_ = new QPushButton(this);
  submit_->setObjectName(QStringLiteral("submitButton"));
  submit_->setProperty("buttonKind", QStringLiteral("filled"));
  submit_->setAutoDefault(false);
  // submit returns a coroutine task, which a click handler cannot await, so it is handed to spawn.
  // The virtual call is resolved at the click, when the derived dialog exists.
  connect(submit_, &QPushButton::clicked, this, [this] { brenk::spawn(submit()); });
  footer->addWidget(submit_);
  submitRing_ = new brenk::ProgressRing(16, 2, t.colorScheme.onPrimary, submit_);
  submitRing_->setObjectName(QStringLiteral("submitProgress"));
  // Nothing in this class shows the ring again; that is left to the derived dialog.
  submitRing_->hide();
  layout->addLayout(footer);

  const QSize host = dialogHostSize(parent);
  setMaximumSize(maximum);
  // Takes the wanted maximum unless the host is too small, leaving 32 pixels in each direction.
  // With a maximum of 560 x 720 and a host of 1000 x 700 the dialog opens at 560 x 668.
  resize(std::min(maximum.width(), host.width() - 32), std::min(maximum.height(), host.height() - 32));
}

// Widgets are created with the dialog as parent, but adding them to form_ moves them under the
// form's host widget. The message label takes no room in the layout while hidden. The message
// pointer may be null when the caller does not need the label; the field is also remembered in
// fields_ for setFormEditable.
QLineEdit* QuoteDialogBase::addLineField(const QString& label, const QString& hint, QLabel** message) {
  form_->addWidget(sectionLabel(label, this));
  auto* field = new QLineEdit(this);
  field->setPlaceholderText(hint);
  form_->addWidget(field);
  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("fieldMessage"));
  text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.error)));
  text->hide();
  form_->addWidget(text);
  form_->addSpacing(8);
  // The message is about the text it was shown for: an edit takes it away.
  connect(field, &QLineEdit::textChanged, text, [text, field] {
    // isHidden tells whether the label itself was hidden, whether or not the dialog is on screen.
    // The test also spares the field a restyle on every keystroke while there is no message to
    // remove.
    if (!text->isHidden()) showFieldMessage(text, field, QString());
  });
  fields_ << field;
  if (message) *message = text;
  return field;
}

void QuoteDialogBase::addTitleField(const QString& label, const QString& hint, const QString& objectName) {
  title_ = addLineField(label, hint, &titleMessage_);
  title_->setObjectName(objectName);
}

// The order of the calls is the order on screen, so fields added after this would land below the
// closing stretch.
void QuoteDialogBase::finishForm() {
  const brenk::ThemeData& t = brenk::currentTheme();
  form_->addWidget(sectionLabel(QStringLiteral("Notes (optional)"), this));
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("notesField"));
  // Room for three lines of text plus 18 pixels for frame and margins: a line spacing of 17 gives
  // 69.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 18);
  // Tab moves on to the next widget instead of typing a tab character.
  notes_->setTabChangesFocus(true);
  form_->addWidget(notes_);
  form_->addSpacing(12);
  fields_ << notes_;

  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("attachmentsCard"));
  card->setStyleSheet(QStringLiteral("#attachmentsCard { border: 1px solid %1; border-radius: 8px; }")
                          .arg(cssColor(t.colorScheme.outlineVariant)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 8, 8, 8);
  row->addWidget(iconLabel(kAttachGlyph, t.colorScheme.onSurfaceVariant, 20, card));
  attachmentsText_ = new QLabel(card);
  row->addWidget(attachmentsText_, 1);
  attach_ = new QPushButton(QStringLiteral("Attach files"), card);
  attach_->setObjectName(QStringLiteral("attachButton"));
  attach_->setProperty("buttonKind", QStringLiteral("text"));
  attach_->setAutoDefault(false);
  connect(attach_, &QPushButton::clicked, this, [this] { brenk::spawn(pickAttachments()); });
  row->addWidget(attach_);
  form_->addWidget(card);
  form_->addSpacing(12);
  refreshAttachments();

  // Ids chosen beforehand get a note and no ticks, so nothing in this class changes selectedIds_
  // afterwards. Without them the items get a tick list, and with no items either, neither part is
  // added and note_ and counter_ both stay null.
  if (usePreselection_) {
    auto* noteBox = new QFrame(this);
    noteBox->setObjectName(QStringLiteral("preselectionBox"));
    noteBox->setStyleSheet(QStringLiteral("#preselectionBox { background: %1; border-radius: 8px; }")
                               .arg(cssColor(faded(t.colorScheme.primary, 0.08))));
    auto* n = new QHBoxLayout(noteBox);
    n->setContentsMargins(12, 10, 12, 10);
    n->addWidget(iconLabel(kInfoGlyph, t.colorScheme.primary, 18, noteBox));
    note_ = new QLabel(countedText(selectedIds_.size(), QStringLiteral("line item"), QStringLiteral("selected")),
                       noteBox);
    note_->setObjectName(QStringLiteral("preselectionNote"));
    n->addWidget(note_, 1);
    form_->addWidget(noteBox);
  } else if (!lineItems_.isEmpty()) {
    auto* head = new QHBoxLayout;
    head->addWidget(sectionLabel(QStringLiteral("Line items to include"), this));
    head->addStretch(1);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("selectionCounter"));
    counter_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 2px 8px;")
                                .arg(cssColor(t.colorScheme.secondaryContainer),
                                     cssColor(t.colorScheme.onSecondaryContainer)));
    head->addWidget(counter_);
    form_->addLayout(head);
    auto* listScroll = new QScrollArea(this);
    listScroll->setObjectName(QStringLiteral("lineItemList"));
    listScroll->setWidgetResizable(true);
    listScroll->setMaximumHeight(220);
    auto* list = new QWidget(listScroll);
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(0);
    for (const auto& item : lineItems_) {
      const QString id = item ? item->id : QString();
      // A null item, a missing name and an empty name all end in the fallback text.
      const QString name = item && item->name && !item->name->isEmpty() ? *item->name : QStringLiteral("Unnamed item");
      auto* tick = new QCheckBox(list);
      tick->setToolTip(name);
      // The state is set before toggled is connected, so building the list does not run the
      // handler that edits selectedIds_.
      tick->setChecked(selectedIds_.contains(id));
      tick->setProperty("fullText", name);
      // The row shows at most 420 pixels of the name; the tooltip and the "fullText" property keep
      // all of it.
      tick->setText(tick->fontMetrics().elidedText(name, Qt::ElideRight, 420));
      connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
        // New ids go to the end, which gives choice order: ticking B then A yields B, A, and
        // unticking and reticking B yields A, B.
        if (on && !selectedIds_.contains(id)) selectedIds_ << id;
        if (!on) selectedIds_.removeAll(id);
        refreshCounter();
      });
      ticks_ << tick;
      l->addWidget(tick);
    }
    l->addStretch(1);
    listScroll->setWidget(list);
    // Estimates 28 pixels a row plus 12 for the edges. Three items ask for 96; eight would need
    // 236 and are held at 220, the same as the maximum above, so longer lists scroll.
    listScroll->setMinimumHeight(std::min(220, int(lineItems_.size()) * 28 + 12));
    form_->addWidget(listScroll);
    refreshCounter();
  }
  form_->addStretch(1);
  updateSubmitLook();
}

// Does nothing while submitting, so the attachments cannot change under a running submit, nor with
// an empty picker, since calling an empty std::function throws.
QCoro::Task<> QuoteDialogBase::pickAttachments() {
  if (submitting_ || !picker_) co_return;
  // The dialog may be destroyed while the picker is open; after the wait, members are touched only
  // if this pointer is still set.
  QPointer<QuoteDialogBase> self = this;
  // The copy lives in the coroutine frame. A picker that is itself a coroutine lambda keeps its
  // captures in the function object, which must outlive the wait even if setAttachmentPicker
  // replaces picker_ or the dialog goes away.
  QuoteAttachmentPicker picker = picker_;
  QCoro::Task<std::optional<QuoteAttachmentSelection>> picking =
      picker(this, container_, assessmentId_, attachments_.fileIds, attachments_.imageIds);
  const std::optional<QuoteAttachmentSelection> chosen = co_await std::move(picking);
  if (!self || !chosen) co_return;
  // The result replaces the old choice instead of being merged, because the picker was started
  // from that choice.
  attachments_ = *chosen;
  refreshAttachments();
}

// Photos count as files here: two files and one photo read "3 files attached".
void QuoteDialogBase::refreshAttachments() {
  const qsizetype n = attachments_.fileIds.size() + attachments_.imageIds.size();
  attachmentsText_->setText(n == 0 ? QStringLiteral("No files attached")
                                   : countedText(n, QStringLiteral("file"), QStringLiteral("attached")));
}

void QuoteDialogBase::refreshCounter() {
  if (counter_) counter_->setText(QStringLiteral("%1 / %2").arg(selectedIds_.size()).arg(lineItems_.size()));
}

// Title, notes and ticks are not touched; setFormEditable covers those. updateSubmitLook runs
// last, so the derived dialog sees the new flag and can still override the submit button's state.
void QuoteDialogBase::setSubmitting(bool submitting) {
  submitting_ = submitting;
  close_->setEnabled(!submitting);
  cancel_->setEnabled(!submitting);
  attach_->setEnabled(!submitting);
  submit_->setEnabled(!submitting);
  updateSubmitLook();
}

// Only nullopt hides the label; a present but empty text still shows it.
void QuoteDialogBase::setError(std::optional<QString> text) {
  error_->setText(text.value_or(QString()));
  error_->setVisible(text.has_value());
}

// A title of blanks alone counts as empty, matching the trimming in formValues.
bool QuoteDialogBase::validateTitle() {
  return showFieldMessage(titleMessage_, title_,
                          title_->text().trimmed().isEmpty() ? QStringLiteral("Title is required") : QString());
}

// Success leaves an earlier error in place; setError with nullopt removes it.
bool QuoteDialogBase::checkLineItemsChosen() {
  if (!selectedIds_.isEmpty()) return true;
  setError(QStringLiteral("Select at least one line item."));
  return false;
}

// Checks nothing itself: an empty title or selection is passed on as it is. Notes of blanks alone
// become nullopt.
QuoteFormValues QuoteDialogBase::formValues() const {
  QuoteFormValues values;
  values.title = title_->text().trimmed();
  values.lineItemIds = selectedIds_;
  const QString notes = notes_->toPlainText().trimmed();
  if (!notes.isEmpty()) values.notes = notes;
  values.fileIds = attachments_.fileIds;
  values.imageIds = attachments_.imageIds;
  return values;
}

// Shares attach_ with setSubmitting, so whichever of the two is called last decides its state.
void QuoteDialogBase::setFormEditable(bool editable) {
  for (QWidget* field : fields_) field->setEnabled(editable);
  for (QCheckBox* tick : ticks_) tick->setEnabled(editable);
  attach_->setEnabled(editable);
}

void QuoteDialogBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (title_) title_->setFocus();
}

bool QuoteDialogBase::showFieldMessage(QLabel* message, QLineEdit* field, const QString& text) {
  message->setText(text);
  message->setVisible(!text.isEmpty());
  field->setProperty("error", !text.isEmpty());
  // Style sheet rules that select on a dynamic property are not evaluated again when it changes;
  // unpolish and polish force that.
  field->style()->unpolish(field);
  field->style()->polish(field);
  return text.isEmpty();
}

// The plural is a plain added "s", also for zero ("0 files attached"), so the noun must form it
// that way. The last three texts are filled in together, so a percent marker inside one is not
// replaced by another.
QString QuoteDialogBase::countedText(qsizetype n, const QString& noun, const QString& tail) {
  return QStringLiteral("%1 %2%3 %4").arg(n).arg(noun, n == 1 ? QString() : QStringLiteral("s"), tail);
}

QString QuoteDialogBase::shownError(std::exception_ptr failure) { return brenk::shownErrorText(failure); }

bool QuoteDialogBase::isValidEmail(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("\\A[A-Za-z0-9_.+-]+@[A-Za-z0-9_-]+\\.[A-Za-z]{2,}\\z"));
  return pattern.match(text).hasMatch();
}

}  // namespace kestrova
