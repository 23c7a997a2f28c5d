#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/enums/damage_type.h"
#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/line_item.h"

namespace kestrova {

// What the details panel shows, in this order.
enum class SelectionType { none, damageItem, lineItem };

// The details panel's selection: a damage item, a line item or nothing.
struct SelectionState {
  SelectionType type = SelectionType::none;
  std::variant<std::monostate, std::shared_ptr<brenk::DamageItem>, std::shared_ptr<brenk::LineItem>> item;

  static SelectionState forDamageItem(std::shared_ptr<brenk::DamageItem> damageItem) {
    return {SelectionType::damageItem, std::move(damageItem)};
  }
  static SelectionState forLineItem(std::shared_ptr<brenk::LineItem> lineItem) {
    return {SelectionType::lineItem, std::move(lineItem)};
  }
  std::shared_ptr<brenk::DamageItem> damageItem() const;
  std::shared_ptr<brenk::LineItem> lineItem() const;
};
// The shared empty selection.
extern const SelectionState kEmptySelection;

// The shown photo, for the viewer and the authenticity dialog.
struct ImageData {
  QString url;               // the stored file's address; "/placeholder.jpg" without a file
  double authenticity = 95;  // the photo's score; 95 when it has none
  bool isChecked = false;
  QString uploadedBy = QStringLiteral("User");
  QString uploadDate;  // year-month-day of the creation time; "Unknown" without one
};

// One damage item as tags, boxes and lists show it. Equal when the indexes are.
struct DamageTag {
  int index = 0;  // position of the damage item in the list the tag was made from
  QString id;
  QString name;  // the item's name, else "Damage " + (index + 1)
  QString type;  // the damage type's display text ("Moisture & Water"), else "Unknown"
  QString severity;  // else "Unknown"
  QString description;
  double confidence = 0.85;
  QColor color;
  std::optional<brenk::PolicyPayoutType> policyPayoutType;

  bool operator==(const DamageTag& other) const { return index == other.index; }
};

// What the damage item dialog hands back.
struct DamageItemData {
  QString name;         // trimmed
  QString description;  // Markdown
  std::optional<brenk::DamageType> damageType;
  std::optional<brenk::DamageCause> damageCause;
  QString severity;
  std::optional<QString> materials;  // trimmed; none when blank
  std::optional<brenk::PolicyPayoutType> policyPayoutType;
};

}  // namespace kestrova
