#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/custom_field_definition.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"

namespace brenk {
class FlowLayout;
}

namespace vorta {

// Whether the project's field definitions are loaded and not empty (read, not watched).
bool projectHasCustomFields(brenk::ProviderContainer& container, const QString& projectId);
// The members of the project as the loaded project list has them (empty when not loaded).
QList<brenk::User> projectMembers(brenk::ProviderContainer& container, const QString& projectId);

// One field of an issue as a small pill: the type's icon, the field's name and the value ("—"
// without one); a click edits the value in a popover (or the date dialog, or the user picker)
// and saves it at once through the project's issue list.
class CustomFieldChip : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kHeight = 22;
  static constexpr int kValueMaxWidth = 120;

  CustomFieldChip(brenk::ProviderContainer& container, QString projectId, std::shared_ptr<brenk::LineItem> issue,
                  std::shared_ptr<brenk::CustomFieldDefinition> definition, QWidget* parent = nullptr);
  QString valueText() const;
  bool hasValue() const;
  const std::shared_ptr<brenk::CustomFieldDefinition>& definition() const { return definition_; }
  // The same field as a newer record.
  void setDefinition(std::shared_ptr<brenk::CustomFieldDefinition> definition);
  // Opens the type's editor and saves its answer; completes after the save.
  QCoro::Task<> openEditor();
  QSize sizeHint() const override;
  // The width of a chip of the field showing `valueText` (in the fonts of `context`).
  static int widthFor(const QWidget* context, const brenk::CustomFieldDefinition& definition, const QString& valueText,
                      bool hasValue);

 signals:
  void saved();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<brenk::Json> value() const;
  QCoro::Task<> save(std::optional<brenk::Json> value);

  brenk::ProviderContainer& container_;
  QString projectId_;
  std::shared_ptr<brenk::LineItem> issue_;
  std::shared_ptr<brenk::CustomFieldDefinition> definition_;
};

// The chips of every field of the project for one issue, in a row that wraps onto as many lines
// as its width needs; nothing (and no height) while the definitions load, fail or are empty.
class CustomFieldChipRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLineGap = 4;

  CustomFieldChipRow(brenk::ProviderContainer& container, QString projectId, std::shared_ptr<brenk::LineItem> issue,
                     QWidget* parent = nullptr);
  QList<CustomFieldChip*> chips() const;

 signals:
  // A chip saved a new value: it may be of another width now, and the row of another height.
  void valueSaved();

 public:
  // The height the row of the issue's chips takes at `width` (0 without fields), measured
  // without building it, so that lists can size rows they have no widgets for.
  static int heightFor(brenk::ProviderContainer& container, const QString& projectId, const brenk::LineItem& issue,
                       int width, const QWidget* context);

 private:
  void rebuild();

  brenk::ProviderContainer& container_;
  QString projectId_;
  std::shared_ptr<brenk::LineItem> issue_;
  brenk::FlowLayout* row_ = nullptr;
  bool built_ = false;
  QList<std::shared_ptr<brenk::CustomFieldDefinition>> shown_;
  brenk::ProviderSubscription definitions_;
};

}  // namespace vorta
