#pragma once

#include <QCheckBox>
#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <optional>

#include "kestrova/widgets/shared/quote_dialog_base.h"

namespace kestrova {

// "Attach assessment files": the assessment's documents and photos with a tick each, the
// current choice ticked, "<n> selected", "Apply" (the choice) and "Cancel" or close (none).
class QuoteAttachmentPickerDialog : public QDialog {
  Q_OBJECT

 public:
  QuoteAttachmentPickerDialog(QString assessmentId, QSet<QString> fileIds, QSet<QString> imageIds,
                              QWidget* parent = nullptr);

  // Opens the picker over the context and loads the assessment through the signed-in client.
  static QCoro::Task<std::optional<QuoteAttachmentSelection>> show(QWidget* context, QString assessmentId,
                                                                   QSet<QString> fileIds, QSet<QString> imageIds);

  // Loads the assessment's files and photos and lists them.
  QCoro::Task<> load();

  const QuoteAttachmentSelection& selection() const { return selection_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* applyButton() const { return apply_; }
  const QList<QCheckBox*>& ticks() const { return ticks_; }

 private:
  void addTick(const QString& id, const QString& name, bool file);
  void refreshCount();

  QString assessmentId_;
  QuoteAttachmentSelection selection_;
  QWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* apply_ = nullptr;
  QList<QCheckBox*> ticks_;
};

}  // namespace kestrova
