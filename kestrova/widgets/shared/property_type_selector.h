#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "brenk_common/models/enums/property_type.h"

namespace kestrova {

// The glyph of each property type (a house, an office building, a factory).
char16_t propertyTypeGlyph(brenk::PropertyType type);

// "Property Type *": three cards, Residential, Commercial and Industrial, each with its
// examples; the selected one is marked. In list form (narrow screens) the cards stand one under
// the other, else side by side as tiles. A click reports the card's type, also when it is
// already the selected one; the owner stores it and calls setSelected.
class PropertyTypeSelector : public QWidget {
  Q_OBJECT

 public:
  PropertyTypeSelector(brenk::PropertyType selected, bool listForm = false, QWidget* parent = nullptr);

  brenk::PropertyType selected() const { return selected_; }
  void setSelected(brenk::PropertyType type);
  void setOnChanged(std::function<void(brenk::PropertyType)> callback) { onChanged_ = std::move(callback); }
  bool isListForm() const { return listForm_; }
  // The card of a type (tests click it).
  QWidget* card(brenk::PropertyType type) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();

  brenk::PropertyType selected_;
  bool listForm_;
  QList<QWidget*> cards_;
  std::function<void(brenk::PropertyType)> onChanged_;
};

}  // namespace kestrova
