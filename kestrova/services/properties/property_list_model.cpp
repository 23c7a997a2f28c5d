/*
 * Serves lists of properties to Qt views. The rows are shared pointers, the texts are built on
 * request by the rules in property_view_rules, and the ticks live beside the rows as a set of
 * property ids. The setters bring the ids and the select-all flag up to date before they emit
 * checksChanged, so a listener that reads checkedIds() or allChecked() sees settled values.
 */
#include "kestrova/services/properties/property_list_model.h"

#include "kestrova/services/properties/property_view_rules.h"

namespace kestrova {

using properties::PropertyTextPlace;

PropertyListModel::PropertyListModel(QObject* parent) : QAbstractListModel(parent) {}

void PropertyListModel::setProperties(PropertyList properties) {
  beginResetModel();
  properties_ = std::move(properties);
  // Ticks are matched by id, not by row or pointer, so a reloaded list of new objects keeps them:
  // with a and b ticked, a new list of b and c leaves only b ticked.
  if (!checked_.isEmpty()) {
    QSet<QString> kept;
    for (const auto& property : properties_) {
      if (property && checked_.contains(property->id)) kept.insert(property->id);
    }
    checked_ = std::move(kept);
  }
  refreshAllChecked();
  endResetModel();
  // Sent after the reset has ended, when a slot may query the model again, and sent even if no
  // tick was dropped, since more or fewer rows can change the select-all flag.
  emit checksChanged();
}

std::shared_ptr<brenk::Property> PropertyListModel::propertyAt(int row) const {
  return row >= 0 && row < properties_.size() ? properties_.at(row) : nullptr;
}

int PropertyListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(properties_.size());
}

QVariant PropertyListModel::data(const QModelIndex& index, int role) const {
  const std::shared_ptr<brenk::Property> property = index.isValid() ? propertyAt(index.row()) : nullptr;
  if (!property) return {};
  switch (role) {
    case Qt::DisplayRole:
    case RowTitleRole: return properties::propertyTitle(*property, PropertyTextPlace::row);
    case CardTitleRole: return properties::propertyTitle(*property, PropertyTextPlace::card);
    case AddressLineRole: return properties::propertyAddressLine(*property).value_or(QString());
    case TypeRole: return properties::propertyTypeLabel(property->propertyType);
    case RowOwnerRole: return properties::propertyOwnerText(*property, PropertyTextPlace::row);
    case CardOwnerRole: return properties::propertyOwnerText(*property, PropertyTextPlace::card);
    // Needs no check before the dereference, because the row variant falls back to "-"; the card
    // variant below can be empty.
    case RowInsurerRole: return *properties::propertyInsurerText(*property, PropertyTextPlace::row);
    case CardInsurerRole: {
      const auto insurer = properties::propertyInsurerText(*property, PropertyTextPlace::card);
      return insurer ? QVariant(*insurer) : QVariant();
    }
    case IdRole: return property->id;
    case Qt::CheckStateRole: return checked_.contains(property->id) ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

bool PropertyListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= properties_.size()) return false;
  // Only a full tick counts, so Qt::PartiallyChecked unticks the row just as Qt::Unchecked does.
  setChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags PropertyListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> PropertyListModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(RowTitleRole, "rowTitle");
  names.insert(CardTitleRole, "cardTitle");
  names.insert(AddressLineRole, "addressLine");
  names.insert(TypeRole, "type");
  names.insert(RowOwnerRole, "rowOwner");
  names.insert(CardOwnerRole, "cardOwner");
  names.insert(RowInsurerRole, "rowInsurer");
  names.insert(CardInsurerRole, "cardInsurer");
  names.insert(IdRole, "id");
  return names;
}

void PropertyListModel::setChecked(int row, bool checked) {
  const std::shared_ptr<brenk::Property> property = propertyAt(row);
  if (!property) return;
  if (checked) {
    checked_.insert(property->id);
  } else {
    checked_.remove(property->id);
  }
  refreshAllChecked();
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::CheckStateRole});
  emit checksChanged();
}

void PropertyListModel::setAllChecked(bool checked) {
  checked_.clear();
  if (checked) {
    for (const auto& property : properties_) {
      if (property) checked_.insert(property->id);
    }
  }
  allChecked_ = checked;
  // An empty list has no last row to name: its size minus one would be -1.
  if (!properties_.isEmpty()) emit dataChanged(index(0), index(int(properties_.size()) - 1), {Qt::CheckStateRole});
  emit checksChanged();
}

void PropertyListModel::refreshAllChecked() {
  // Comparing counts is enough while the rows are non-null with distinct ids, because checked_
  // holds only ids of listed rows: setProperties trims it, and the other setters take ids from the
  // rows. Two ticks on three rows give false, as does an empty list.
  allChecked_ = !properties_.isEmpty() && checked_.size() == properties_.size();
}

}  // namespace kestrova
