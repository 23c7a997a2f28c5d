#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QString>

#include "kestrova/services/providers/properties_providers.h"

namespace kestrova {

// The properties of one list of the properties page, one row each, with the ticks of the
// list's check boxes. Texts are made when a row is drawn, so replacing a long list costs only
// the copy of its pointers and the trimming of the ticks.
class PropertyListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    RowTitleRole = Qt::UserRole + 1,  // "Unnamed" without name and address
    CardTitleRole,                    // "Unnamed Property"
    AddressLineRole,                  // empty unless both a name and an address are given
    TypeRole,                         // "Residential", ...
    RowOwnerRole,                     // "-" without an owner
    CardOwnerRole,                    // "N/A"
    RowInsurerRole,                   // "-"
    CardInsurerRole,                  // invalid without an insurer
    IdRole,
  };

  explicit PropertyListModel(QObject* parent = nullptr);

  // Replaces the rows; ticks of ids no longer listed are dropped.
  void setProperties(PropertyList properties);
  const PropertyList& properties() const { return properties_; }
  std::shared_ptr<brenk::Property> propertyAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Qt::CheckStateRole ticks or unticks one row.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The row's tick (the select-all box follows: ticked exactly when every listed row is).
  void setChecked(int row, bool checked);
  // Ticks every row, or none.
  void setAllChecked(bool checked);
  bool allChecked() const { return allChecked_; }
  const QSet<QString>& checkedIds() const { return checked_; }

 signals:
  void checksChanged();

 private:
  void refreshAllChecked();

  PropertyList properties_;
  QSet<QString> checked_;
  bool allChecked_ = false;
};

}  // namespace kestrova
