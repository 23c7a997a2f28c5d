#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/enums/property_type.h"

namespace kestrova {

// The wizard's header: title and subtitle with a close button, then the step circles joined by
// connectors and the step labels. Steps before the current one show a check mark; the current
// and earlier ones are filled and their labels primary.
class WizardHeader : public QWidget {
  Q_OBJECT

 public:
  WizardHeader(const QString& title, const QString& subtitle, QStringList stepLabels, std::function<void()> onClose,
               QWidget* parent = nullptr);

  void setCurrentStep(int step);
  int currentStep() const { return current_; }
  // What circle `i` shows: "check" or its number.
  QString circleContent(int i) const;
  QLabel* stepLabel(int i) const { return labels_.value(i); }
  QWidget* connector(int i) const { return connectors_.value(i); }
  QWidget* circle(int i) const { return circles_.value(i); }

 private:
  void restyle();

  QList<QLabel*> circles_;
  QList<QWidget*> connectors_;
  QList<QLabel*> labels_;
  int current_ = 0;
};

// What the property will look like: its type, name and address, the size and year, the rooms,
// the description and, only with an insurer, the insurance box. Empty texts are left out.
struct PropertySummary {
  QString name;
  QString address;
  brenk::PropertyType type = brenk::PropertyType::residential;
  QString size;
  QString bedrooms;
  QString bathrooms;
  QString yearBuilt;
  QString description;
  QString insurer;
  QString policyNumber;
  QString insuredValue;
};

class PropertySummaryCard : public QWidget {
  Q_OBJECT

 public:
  explicit PropertySummaryCard(QWidget* parent = nullptr);
  void setSummary(const PropertySummary& summary);
  // The captions of the items on show, in order ("Property Type", "Size", "Built", ...), and
  // the insurance lines when the box shows.
  QStringList shownItems() const;

 private:
  QWidget* body_ = nullptr;
};

}  // namespace kestrova
