#pragma once

#include <QCheckBox>
#include <QCoroTask>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/widgets/shared/quote_attachment_selection.h"

namespace kestrova {

// What the form of a quote dialog holds when it is sent: the trimmed title, the chosen line
// items in choice order, the trimmed notes (none when empty) and the attached files and photos
// in the order they were chosen.
struct QuoteFormValues {
  QString title;
  QStringList lineItemIds;
  std::optional<QString> notes;
  QStringList fileIds;
  QStringList imageIds;
};

// Opens the attachment picker for an assessment with the current choice; none when it was
// closed without applying.
using QuoteAttachmentPicker = std::function<QCoro::Task<std::optional<QuoteAttachmentSelection>>(
    QWidget* parent, brenk::ProviderContainer& container, QString assessmentId, QStringList fileIds,
    QStringList imageIds)>;

// What the two quote dialogs share: the header with its icon and close button, a scrolling form
// with the title field (focused when shown), the dialog's own fields and the notes, the
// attachments card, the line items to include (a note when they were chosen beforehand, else a
// tick list), the error text above the footer and the footer with "Cancel" and the dialog's
// submit button. A field's message goes away as soon as the field is edited. While submitting,
// close, "Cancel", "Attach files" and the submit button are disabled.
class QuoteDialogBase : public QDialog {
  Q_OBJECT

 public:
  QuoteDialogBase(brenk::ProviderContainer& container, QString assessmentId,
                  QList<std::shared_ptr<brenk::LineItem>> lineItems, QStringList preselectedIds, QString title,
                  char16_t titleGlyph, QSize maximum, QWidget* parent);

  // The picker that "Attach files" opens (the assessment's files and photos by default).
  void setAttachmentPicker(QuoteAttachmentPicker picker) { picker_ = std::move(picker); }

  const QStringList& selectedIds() const { return selectedIds_; }
  const QuoteAttachmentSelection& attachments() const { return attachments_; }
  bool isSubmitting() const { return submitting_; }
  QString errorText() const { return error_->isVisible() ? error_->text() : QString(); }

  QToolButton* closeButton() const { return close_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* attachButton() const { return attach_; }
  QPushButton* submitButton() const { return submit_; }
  QLabel* attachmentsText() const { return attachmentsText_; }
  // The preselection note, or null when the tick list is shown.
  QLabel* preselectionNote() const { return note_; }
  QLabel* counterChip() const { return counter_; }
  const QList<QCheckBox*>& lineItemTicks() const { return ticks_; }
  QLineEdit* titleField() const { return title_; }
  QLabel* titleMessage() const { return titleMessage_; }
  QPlainTextEdit* notesField() const { return notes_; }

  QCoro::Task<> pickAttachments();

  // "3 line items selected", "1 file attached"
  static QString countedText(qsizetype n, const QString& noun, const QString& tail);
  // The failure's text as shown to the user (`brenk::shownErrorText`).
  static QString shownError(std::exception_ptr failure);
  // Whole-text match: local part of letters, digits, "_", ".", "+", "-"; one "@"; a domain of
  // letters, digits, "_", "-"; one dot; two or more letters.
  static bool isValidEmail(const QString& text);

 protected:
  // A labelled field (label above, message below, hidden again when the text changes) added to
  // the form.
  QLineEdit* addLineField(const QString& label, const QString& hint, QLabel** message);
  // Adds the title field; call first.
  void addTitleField(const QString& label, const QString& hint, const QString& objectName);
  // Adds "Notes (optional)", the attachments card and the line-item part; call after the
  // dialog's own fields.
  void finishForm();
  void setSubmitting(bool submitting);
  void setError(std::optional<QString> text);
  // Shows the message under a field (empty hides it); true when there is none.
  static bool showFieldMessage(QLabel* message, QLineEdit* field, const QString& text);
  // "Title is required" under an empty title; true when it has text.
  bool validateTitle();
  // "Select at least one line item." as the dialog's error when none is chosen; true otherwise.
  bool checkLineItemsChosen();
  QuoteFormValues formValues() const;
  // Enables or disables everything a user can change in the form (fields, ticks, "Attach files").
  void setFormEditable(bool editable);
  void showEvent(QShowEvent* event) override;
  // The dialog's submit action.
  virtual QCoro::Task<> submit() = 0;
  virtual void updateSubmitLook() = 0;

  brenk::ProviderContainer& container_;
  QString assessmentId_;
  QList<std::shared_ptr<brenk::LineItem>> lineItems_;
  bool usePreselection_ = false;
  QStringList selectedIds_;
  QuoteAttachmentSelection attachments_;
  bool submitting_ = false;
  QVBoxLayout* form_ = nullptr;
  QPushButton* submit_ = nullptr;
  QWidget* submitRing_ = nullptr;  // the progress ring on the submit button while submitting
  char16_t titleGlyph_;

 private:
  void refreshAttachments();
  void refreshCounter();

  QuoteAttachmentPicker picker_;
  QToolButton* close_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* attach_ = nullptr;
  QList<QWidget*> fields_;  // every field of the form, in order
  QLineEdit* title_ = nullptr;
  QLabel* titleMessage_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QLabel* attachmentsText_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* counter_ = nullptr;
  QList<QCheckBox*> ticks_;
  QLabel* error_ = nullptr;
};

}  // namespace kestrova
