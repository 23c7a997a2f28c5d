#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <functional>

#include "kestrova/screens/assessments/measurement/measurement_editor.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brenk {
class ProviderContainer;
}

namespace kestrova {

// One measurement of a page: its name and measures, the link to a line item (offered once the
// drawing is saved, as a line item can only refer to a stored measurement) and its deletion,
// confirmed in the row itself.
class AnnotationListItem : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onLink;
    std::function<QCoro::Task<>()> onDelete;
  };
  AnnotationListItem(MeasurementEditor::ShownMeasure measure, bool saved, Actions actions, QWidget* parent = nullptr);

  // Follows a change of the shape (its name, measures, whether it is saved); a confirmation
  // or deletion under way stays.
  void showMeasure(MeasurementEditor::ShownMeasure measure, bool saved);
  const QString& annotationId() const { return measure_.annotationId; }
  bool confirmingDelete() const { return confirmingDelete_; }
  bool deleting() const { return deleting_; }
  QToolButton* linkButton() const { return link_; }
  QToolButton* deleteButton() const { return delete_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  // The deletion has ended (whatever its outcome).
  void deleteFinished();

 private:
  void showState();
  void runDelete();

  MeasurementEditor::ShownMeasure measure_;
  bool saved_;
  Actions actions_;
  bool confirmingDelete_ = false;
  bool deleting_ = false;
  QLabel* name_;
  QLabel* measures_;
  QToolButton* link_;
  QToolButton* delete_;
  QWidget* confirmRow_;
  QLabel* confirmText_;
  QPushButton* confirm_;
  QPushButton* cancel_;
};

// The measurements drawn on one page, one row each, following the page's editor: link a saved
// measurement to a line item of the assessment, or delete it (saved at once).
class PageAnnotationsDialog : public QDialog {
  Q_OBJECT
 public:
  PageAnnotationsDialog(brenk::ProviderContainer& container, QString assessmentId, MeasurementEditor* editor,
                        QWidget* parent = nullptr);
  QList<AnnotationListItem*> rows() const;
  AnnotationListItem* rowFor(const QString& annotationId) const;

 private:
  void refill();

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  QPointer<MeasurementEditor> editor_;
  QWidget* rowsHost_;
  QVBoxLayout* rowsColumn_;
  QLabel* empty_;
};

}  // namespace kestrova
