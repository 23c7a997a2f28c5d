#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"

namespace kestrova {

// What a new assessment is for.
enum class AssessmentCreationType { property, event, standalone };

// "AssessmentCreationType.standalone"
QString toString(AssessmentCreationType type);

// How a new assessment was asked for: its kind, the property or claim it is for, the proposed
// name and category, and the signed-in user's country once the creation handler has added it.
// Immutable: `withUserCountry` gives a copy.
class AssessmentCreationContext {
 public:
  AssessmentCreationContext(AssessmentCreationType type, std::shared_ptr<const brenk::Property> property,
                            std::shared_ptr<const brenk::Event> event, QString name, QString category,
                            std::optional<QString> userCountry = std::nullopt);

  // Nothing known in advance: "New Assessment", category "General".
  static AssessmentCreationContext standalone();
  // For a property: its name + " Assessment" ("Property" without a name), category "General".
  static AssessmentCreationContext forProperty(std::shared_ptr<const brenk::Property> property);
  // For a claim: the event's property, the given category, and the name
  // "<property address> Assessment - <event name>" ("Property" and "Event" standing in).
  static AssessmentCreationContext forEvent(std::shared_ptr<const brenk::Event> event, QString category);

  AssessmentCreationType type() const { return type_; }
  const std::shared_ptr<const brenk::Property>& property() const { return property_; }
  const std::shared_ptr<const brenk::Event>& event() const { return event_; }
  const QString& name() const { return name_; }
  const QString& category() const { return category_; }
  const std::optional<QString>& userCountry() const { return userCountry_; }

  // The country of the assessment: the property's (the event's property for a claim), else the
  // user's, else "NZ".
  QString country() const;

  AssessmentCreationContext withUserCountry(QString country) const;

 private:
  AssessmentCreationType type_;
  std::shared_ptr<const brenk::Property> property_;
  std::shared_ptr<const brenk::Event> event_;
  QString name_;
  QString category_;
  std::optional<QString> userCountry_;
};

// The outcome of a check: valid exactly when there are no errors; warnings never block.
struct ValidationResult {
  bool isValid = true;
  QStringList errors;
  QStringList warnings;

  static ValidationResult invalid(QStringList errors) { return {false, std::move(errors), {}}; }
};

}  // namespace kestrova
