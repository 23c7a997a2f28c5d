/*
 * Asks for a folder name in one of two small dialogs and gives the answer to a coroutine. A dialog
 * stores its text in result_ before it accepts, and runDialog reads it once the dialog has
 * finished. Cancelling leaves result_ unset, so the waiting caller receives no value. The upload
 * dialog also offers existing folders, filtered again at each change of the text.
 */
#include "kestrova/screens/files/folder_dialogs.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/files/files_library_rules.h"

namespace kestrova {

namespace {

QHBoxLayout* dialogButtons(QDialog* dialog, const QString& confirm, const std::function<void()>& onConfirm) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("dialogCancel"));
  cancel->setFlat(true);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* ok = new QPushButton(confirm, dialog);
  ok->setObjectName(QStringLiteral("dialogConfirm"));
  ok->setProperty("buttonKind", QStringLiteral("filled"));
  ok->setDefault(true);
  // onConfirm is copied into the connection, because the caller's function object is a temporary
  // that is gone by the time the button is pressed.
  QObject::connect(ok, &QPushButton::clicked, dialog, [onConfirm] { onConfirm(); });
  row->addWidget(cancel);
  row->addWidget(ok);
  return row;
}

// Dialog must offer field() and a result() that gives the optional text. In both dialogs that
// result() hides the integer one of QDialog, so the call has to be made through the concrete type
// and not through a QDialog pointer.
template <typename Dialog>
QCoro::Task<std::optional<QString>> runDialog(QPointer<Dialog> dialog) {
  dialog->open();
  // Focus is set on the next turn of the event loop, once the dialog has been opened. The guard
  // covers a dialog destroyed before then.
  QTimer::singleShot(0, dialog.data(), [dialog] {
    if (dialog) dialog->field()->setFocus();
  });
  // Accepting and rejecting both emit finished, so the caller is resumed after Cancel as well.
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  std::optional<QString> result = dialog->result();
  // The coroutine can be resumed from inside the dialog's own finished signal, so the dialog is
  // deleted later and not on the spot. The result is copied out first.
  dialog->deleteLater();
  co_return result;
}

}  // namespace

NewFolderDialog::NewFolderDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("newFolderDialog"));
  setWindowTitle(QStringLiteral("New Folder"));
  setMinimumWidth(360);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("New Folder"), this);
  QFont font = title->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);
  column->addWidget(new QLabel(QStringLiteral("Folder name"), this));
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("newFolderName"));
  field_->setPlaceholderText(QStringLiteral("Enter folder name"));
  connect(field_, &QLineEdit::returnPressed, this, &NewFolderDialog::submit);
  column->addWidget(field_);
  column->addLayout(dialogButtons(this, QStringLiteral("Create"), [this] { submit(); }));
}

void NewFolderDialog::submit() {
  // Blank text still closes the dialog and gives an empty string, unlike Cancel, which gives no
  // value. The caller has to test for both.
  result_ = field_->text().trimmed();
  accept();
}

UploadFolderDialog::UploadFolderDialog(QStringList folderPaths, QWidget* parent)
    : QDialog(parent), paths_(std::move(folderPaths)) {
  setObjectName(QStringLiteral("uploadFolderDialog"));
  setWindowTitle(QStringLiteral("Upload File"));
  setMinimumWidth(380);
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Upload File"), this);
  QFont font = title->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);
  column->addWidget(new QLabel(QStringLiteral("Destination folder"), this));
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("uploadFolderField"));
  field_->setPlaceholderText(QStringLiteral("e.g. invoices"));
  connect(field_, &QLineEdit::textChanged, this, &UploadFolderDialog::onTextChanged);
  connect(field_, &QLineEdit::returnPressed, this, &UploadFolderDialog::submit);
  column->addWidget(field_);
  suggestions_ = new QListWidget(this);
  suggestions_->setObjectName(QStringLiteral("uploadFolderSuggestions"));
  suggestions_->setMaximumHeight(150);
  suggestions_->setIconSize(QSize(16, 16));
  connect(suggestions_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { chooseSuggestion(suggestions_->row(item)); });
  column->addWidget(suggestions_);
  column->addLayout(dialogButtons(this, QStringLiteral("Choose File"), [this] { submit(); }));
  Q_UNUSED(scheme);
  // The empty field has not emitted textChanged yet, so the first list of suggestions is filled by
  // hand.
  onTextChanged(QString());
}

void UploadFolderDialog::onTextChanged(const QString& text) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QStringList shown = folderSuggestions(paths_, text);
  suggestions_->clear();
  for (const QString& path : shown) {
    suggestions_->addItem(new QListWidgetItem(brenk::iconFontIcon(brenk::IconGlyph::folder, scheme.onSurfaceVariant, 16), path));
  }
  // With no match the list is hidden, so the dialog does not show an empty box.
  suggestions_->setVisible(!shown.isEmpty());
}

QStringList UploadFolderDialog::shownSuggestions() const {
  QStringList out;
  for (int i = 0; i < suggestions_->count(); ++i) out << suggestions_->item(i)->text();
  return out;
}

void UploadFolderDialog::chooseSuggestion(int row) {
  // Row -1 and rows past the end are ignored, since item() would give null for them.
  if (row < 0 || row >= suggestions_->count()) return;
  // Setting the text emits textChanged, which clears and refills the list, so row may mean another
  // folder or none afterwards. The cursor goes to the end so that a subfolder can be typed on.
  field_->setText(suggestions_->item(row)->text());
  field_->setCursorPosition(int(field_->text().size()));
}

void UploadFolderDialog::submit() {
  const QString text = field_->text().trimmed();
  // Blank text leaves the dialog open, so a result from this dialog is never empty.
  if (text.isEmpty()) return;
  result_ = text;
  accept();
}

QCoro::Task<std::optional<QString>> askNewFolderName(QWidget* context) {
  // Parented to the window and not to the widget itself, so the dialog lies over the whole window.
  // Without a context it has no parent, and runDialog deletes it once it has finished.
  QPointer<NewFolderDialog> dialog = new NewFolderDialog(context ? context->window() : nullptr);
  return runDialog(dialog);
}

QCoro::Task<std::optional<QString>> askUploadFolder(QWidget* context, QStringList folderPaths) {
  QPointer<UploadFolderDialog> dialog = new UploadFolderDialog(std::move(folderPaths), context ? context->window() : nullptr);
  return runDialog(dialog);
}

}  // namespace kestrova
