#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/custom_field_definition.h"
#include "vorta/widgets/issue_pickers.h"

class QLineEdit;

namespace vorta {

// The popover contents with which custom field values are edited. Each closes with its answer;
// dismissing the popover answers nothing.

// Lets the input take only the digits, "." and "-": other typed or pasted characters are dropped.
void restrictToNumberCharacters(QLineEdit* input);

// The field's name as heading, one focused input with the initial text ("Clear" answers the
// empty text, "Save" and Enter the text as typed).
class TextValueContent : public QWidget {
  Q_OBJECT
 public:
  TextValueContent(const QString& title, const QString& initial, bool numeric, std::function<void(std::optional<QString>)> done,
                   QWidget* parent = nullptr);
  QLineEdit* input() const { return input_; }

 private:
  QLineEdit* input_ = nullptr;
};

// "Select option": a "—" row (answers the empty text) and one row per option (answers its id);
// the row of the present value is ticked ("—" when there is none).
class SingleOptionContent : public PickerFrame {
  Q_OBJECT
 public:
  SingleOptionContent(const QList<brenk::CustomFieldOption>& options, const std::optional<QString>& current,
                      std::function<void(std::optional<QString>)> done, QWidget* parent = nullptr);
  QList<PickerRow*> rowsShown() const { return rows_; }

 private:
  QList<PickerRow*> rows_;
};

// "Select options": a check row per option toggling it in the working set (the stored ids in
// their order, then the ticked ones in the order ticked); "Cancel" answers nothing, "Done" the set.
class MultiOptionContent : public PickerFrame {
  Q_OBJECT
 public:
  MultiOptionContent(const QList<brenk::CustomFieldOption>& options, const QStringList& selected,
                     std::function<void(std::optional<QStringList>)> done, QWidget* parent = nullptr);
  void toggle(const QString& id);
  const QStringList& selection() const { return selected_; }
  QList<PickerRow*> rowsShown() const { return rows_; }

 private:
  void paintRows();

  QList<brenk::CustomFieldOption> options_;
  QStringList selected_;
  QList<PickerRow*> rows_;
};

// The three popovers at an anchor: text (260 wide, or 200 for numbers), single and multiple
// options (240 wide, at most 360 high).
QCoro::Task<std::optional<QString>> editTextValue(QWidget* anchor, QString title, QString initial, bool numeric);
QCoro::Task<std::optional<QString>> pickSingleOption(QWidget* anchor, QList<brenk::CustomFieldOption> options,
                                                     std::optional<QString> current);
QCoro::Task<std::optional<QStringList>> pickOptions(QWidget* anchor, QList<brenk::CustomFieldOption> options,
                                                    QStringList selected);

}  // namespace vorta
