#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vorta {

// A priority to set (none: clear it). No result at all means no change.
struct PriorityPickerResult {
  std::optional<QString> priority;
};
// The chosen users in selection order; an empty list means nobody. No result means no change.
struct PickedUsers {
  QList<brenk::User> picked;
};

// One dense row of a picker: a leading mark, a title (and subtitle), and, while it is the
// current value, the selected background and a check at the end.
class PickerRow : public QAbstractButton {
  Q_OBJECT
 public:
  using LeadingPainter = std::function<void(QPainter& p, const QRect& box)>;
  PickerRow(const QString& title, LeadingPainter leading, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setSubtitle(const QString& subtitle) { subtitle_ = subtitle; updateGeometry(); }
  // A trailing icon in place of the check (the assignee check boxes).
  void setTrailing(char16_t glyph, const QColor& color);
  void setTitleColor(const QColor& color) { titleColor_ = color; }
  // A widget the row shows before its trailing icon, 4 pixels from it (a dependency's status
  // badge); the title ends before it. The row takes it; clicks on it press the row.
  void setTrailingWidget(QWidget* widget);
  QWidget* trailingWidget() const { return trailingWidget_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTrailingWidget();

  QWidget* trailingWidget_ = nullptr;
  LeadingPainter leading_;
  QString subtitle_;
  bool selected_ = false;
  char16_t trailing_ = 0;
  QColor trailingColor_;
  QColor titleColor_;
};

// The frame every picker shares: a header line, a 1-pixel divider and the rows, scrolling
// when taller than the popover allows.
class PickerFrame : public QWidget {
  Q_OBJECT
 public:
  PickerFrame(const QString& header, QWidget* parent = nullptr);
  QVBoxLayout* headerRow() const { return headerRow_; }
  QVBoxLayout* rows() const { return rows_; }
  QVBoxLayout* body() const { return body_; }
  QWidget* addDivider(QVBoxLayout* into);
  QLabel* headerLabel() const { return header_; }

 private:
  QLabel* header_ = nullptr;
  QVBoxLayout* headerRow_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};

// "Set Priority": the presets, "Custom…" and, with a current priority, "Clear"; the custom
// mode takes any text.
class PriorityPickerContent : public PickerFrame {
  Q_OBJECT
 public:
  PriorityPickerContent(std::optional<QString> current, std::function<void(std::optional<PriorityPickerResult>)> done,
                        QWidget* parent = nullptr);
  bool customMode() const;
  void showCustom(bool custom);
  QLineEdit* customField() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QList<PickerRow*> presetRows() const { return presets_; }

 private:
  void saveCustom();

  std::function<void(std::optional<PriorityPickerResult>)> done_;
  QStackedWidget* modes_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* save_ = nullptr;
  QList<PickerRow*> presets_;
};

// "Set Status": the nine statuses of the module in their order.
class StatusPickerContent : public PickerFrame {
  Q_OBJECT
 public:
  static const QList<brenk::ProcessingStatus>& offered();
  StatusPickerContent(std::optional<brenk::ProcessingStatus> current,
                      std::function<void(std::optional<brenk::ProcessingStatus>)> done, QWidget* parent = nullptr);
};

// "Change Type": the child types the parent allows, the current type last when not among them.
class TypePickerContent : public PickerFrame {
  Q_OBJECT
 public:
  static QList<brenk::LineItemType> offered(brenk::LineItemType current, std::optional<brenk::LineItemType> parent);
  TypePickerContent(brenk::LineItemType current, std::optional<brenk::LineItemType> parent,
                    std::function<void(std::optional<brenk::LineItemType>)> done, QWidget* parent_ = nullptr);
};

// "Assign to": check rows of the offered users over a kept selection (users who are not
// offered stay selected), with "Clear", "Cancel" and "Done".
class UserPickerContent : public PickerFrame {
  Q_OBJECT
 public:
  UserPickerContent(QList<brenk::User> selected, std::function<void(std::optional<PickedUsers>)> done,
                    QWidget* parent = nullptr);
  void setOffered(const brenk::AsyncValue<QList<brenk::User>>& users);
  // Offers the company's users, watched while the content lives.
  void watchCompanyUsers(brenk::ProviderContainer& container);
  QList<brenk::User> selection() const;
  void toggle(const brenk::User& user);
  void clearAll();
  static QString displayName(const brenk::User& user);

 private:
  void rebuild();

  std::function<void(std::optional<PickedUsers>)> done_;
  QList<QString> order_;
  QMap<QString, brenk::User> selected_;
  brenk::AsyncValue<QList<brenk::User>> offered_ = brenk::AsyncValue<QList<brenk::User>>::loading();
  QPushButton* clear_ = nullptr;
  brenk::ProviderSubscription companyUsers_;
};

QCoro::Task<std::optional<PriorityPickerResult>> showPriorityPicker(QWidget* anchor, std::optional<QString> current);
QCoro::Task<std::optional<brenk::ProcessingStatus>> showStatusPicker(QWidget* anchor,
                                                                    std::optional<brenk::ProcessingStatus> current);
QCoro::Task<std::optional<brenk::LineItemType>> showTypePicker(QWidget* anchor, brenk::LineItemType current,
                                                              std::optional<brenk::LineItemType> parent);
// Offers `users` when given, else the company's users, watched while the popover is open.
QCoro::Task<std::optional<PickedUsers>> showUserPicker(QWidget* anchor, brenk::ProviderContainer& container,
                                                       QList<brenk::User> selected,
                                                       std::optional<QList<brenk::User>> users = std::nullopt);

}  // namespace vorta
