#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "brenk_common/models/enums/property_type.h"

namespace kestrova {

// "Property Type": three cards, Residential, Commercial and Industrial, each with its examples;
// the chosen one is marked. A click reports the newly chosen type.
class PropertyTypeSelector : public QWidget {
  Q_OBJECT

 public:
  explicit PropertyTypeSelector(brenk::PropertyType selected, QWidget* parent = nullptr);

  brenk::PropertyType selected() const { return selected_; }
  void setSelected(brenk::PropertyType type);
  void setOnChanged(std::function<void(brenk::PropertyType)> callback) { onChanged_ = std::move(callback); }
  // The card of a type (tests click it).
  QWidget* card(brenk::PropertyType type) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();

  brenk::PropertyType selected_;
  QList<QWidget*> cards_;
  std::function<void(brenk::PropertyType)> onChanged_;
};

}  // namespace kestrova
