#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"

class QLineEdit;
class QToolButton;

namespace brenk {
class ProgressRing;
}

namespace vorta {

// A small date box: an event icon and the short date, or the label in italics while no date
// is set; with a date, a close mark that clears it.
class QuickDateChip : public QWidget {
  Q_OBJECT
 public:
  QuickDateChip(QString label, QString key, QWidget* parent = nullptr);
  void setDate(std::optional<QDate> date);
  void setChipEnabled(bool enabled);
  QString text() const;
  // Where the close mark sits (empty while there is none).
  QRect clearMarkRect() const;
  QSize sizeHint() const override;

 signals:
  void pickRequested();
  void clearRequested();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString label_;
  std::optional<QDate> date_;
  bool enabled_ = true;
};

// A one-line form under an issue's children: a type menu of the allowed child types, the name
// field and the add button, then start and due date chips. Creates the child through the
// project's issue list, appends it to the parent record and refreshes the parent's detail.
class QuickAddSubtaskRow : public QWidget {
  Q_OBJECT
 public:
  QuickAddSubtaskRow(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> parent, QString projectId,
                     QWidget* parentWidget = nullptr);

  const QList<brenk::LineItemType>& allowedTypes() const { return allowedTypes_; }
  brenk::LineItemType type() const { return type_; }
  void setType(brenk::LineItemType type);
  bool isSubmitting() const { return submitting_; }
  std::optional<QDate> startDate() const { return startDate_; }
  std::optional<QDate> dueDate() const { return dueDate_; }
  // The dates as a pick would leave them: the start never after the due date.
  void applyPickedStart(QDate day);
  void applyPickedDue(QDate day);
  QLineEdit* nameField() const { return field_; }
  QToolButton* typeMenuButton() const { return typeButton_; }
  QToolButton* submitButton() const { return submit_; }
  QuickDateChip* startChip() const { return startChip_; }
  QuickDateChip* dueChip() const { return dueChip_; }

  // The hint of the name field for a type ("Add a story…").
  static QString hintFor(brenk::LineItemType type);
  // The type a new row starts with: TASK when allowed, else the first allowed, else TASK.
  static brenk::LineItemType initialType(const QList<brenk::LineItemType>& allowed);

  void submit();

 private:
  QCoro::Task<> runSubmit(QString name);
  QCoro::Task<> pickDate(bool start);
  void refresh();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::LineItem> parent_;
  QString projectId_;
  QList<brenk::LineItemType> allowedTypes_;
  brenk::LineItemType type_ = brenk::LineItemType::task;
  bool submitting_ = false;
  std::optional<QDate> startDate_;
  std::optional<QDate> dueDate_;
  QToolButton* typeButton_ = nullptr;
  QLineEdit* field_ = nullptr;
  QToolButton* submit_ = nullptr;
  brenk::ProgressRing* spinner_ = nullptr;
  QuickDateChip* startChip_ = nullptr;
  QuickDateChip* dueChip_ = nullptr;
};

// The program's date picker as a modal dialog over the context's window: a calendar limited to
// 1 January 2000 – 1 January 2100, opening on `initial` (today when that lies outside). None
// when it is closed without a pick.
QCoro::Task<std::optional<QDate>> pickCalendarDate(QWidget* context, QDate initial);

}  // namespace vorta
