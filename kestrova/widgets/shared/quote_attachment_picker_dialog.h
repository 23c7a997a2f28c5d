#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QToolButton>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "kestrova/widgets/shared/quote_attachment_list_model.h"
#include "kestrova/widgets/shared/quote_attachment_selection.h"

namespace kestrova {

// "Attach assessment files": the assessment's photos ("Images") and files ("Files") with a tick
// each, starting from the caller's choice, "{count} selected", "Apply" (the choice, in the order
// of choosing) and "Cancel" or close (none). The content is watched while the dialog is open;
// a reload changes the rows, never the choice.
class QuoteAttachmentPickerDialog : public QDialog {
  Q_OBJECT

 public:
  QuoteAttachmentPickerDialog(brenk::ProviderContainer& container, QString assessmentId, QStringList fileIds,
                              QStringList imageIds, QWidget* parent = nullptr);

  // Opens the picker modal over the context; the choice on "Apply", none otherwise.
  static QCoro::Task<std::optional<QuoteAttachmentSelection>> show(QWidget* context,
                                                                   brenk::ProviderContainer& container,
                                                                   QString assessmentId, QStringList fileIds,
                                                                   QStringList imageIds);

  const QuoteAttachmentSelection& selection() const { return model_->selection(); }
  QuoteAttachmentListModel* model() const { return model_; }
  QListView* list() const { return list_; }
  // The text of the body when it shows no list (loading gives an empty text).
  QString bodyText() const;
  QLabel* countLabel() const { return count_; }
  QPushButton* applyButton() const { return apply_; }
  QPushButton* cancelButton() const { return cancel_; }
  QToolButton* closeButton() const { return close_; }

 private:
  void showContent(const brenk::AsyncValue<AssessmentFilesData>& value);
  void refreshCount();

  QuoteAttachmentListModel* model_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QLabel* message_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* close_ = nullptr;
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
