#include "kestrova/screens/assessments/tender/widgets/file_delete_confirmation.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

ConfirmationDialog* confirmFileDelete(QWidget* context, const brenk::AssessmentFile& file, const QString& detail,
                                      bool detailAsNote, std::function<void()> onConfirmed) {
  const QString name = file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("this file");
  QString message = QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name);
  if (!detailAsNote) message += QStringLiteral("\n\n") + detail;
  auto* dialog = new ConfirmationDialog(QStringLiteral("Delete File"), message, QStringLiteral("Delete"),
                                        QStringLiteral("Cancel"), brenk::IconGlyph::deleteIcon,
                                        context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("deleteFileDialog"));
  if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))) label->setTextFormat(Qt::PlainText);
  if (detailAsNote) {
    auto* note = new QLabel(detail, dialog);
    note->setObjectName(QStringLiteral("dialogNote"));
    note->setWordWrap(true);
    QFont font = note->font();
    font.setPixelSize(12);
    note->setFont(font);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().colorScheme.error.name()));
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout())) column->insertWidget(2, note);
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, onConfirmed = std::move(onConfirmed)](int) {
    if (dialog->choice() == std::optional<bool>(true) && onConfirmed) onConfirmed();
  });
  dialog->open();
  return dialog;
}

}  // namespace kestrova
