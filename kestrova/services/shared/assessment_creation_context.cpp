/*
 * Builds the description of an assessment about to be created and answers which country applies to
 * it. The three factories pick the type, the linked objects and the proposed texts, and all end in
 * the one constructor. country() then works from the type and the linked objects each time it is
 * called, so a user country added through withUserCountry takes effect without anything being
 * recomputed.
 */
#include "kestrova/services/shared/assessment_creation_context.h"

namespace kestrova {

namespace {

// Turns empty text into "absent", so that country() can treat a blank country like a missing one.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

QString toString(AssessmentCreationType type) {
  switch (type) {
    case AssessmentCreationType::property:
      return QStringLiteral("AssessmentCreationType.property");
    case AssessmentCreationType::event:
      return QStringLiteral("AssessmentCreationType.event");
    case AssessmentCreationType::standalone:
      // Leaves the switch so that the return below serves both this kind and a value outside the
      // enum.
      break;
  }
  return QStringLiteral("AssessmentCreationType.standalone");
}

AssessmentCreationContext::AssessmentCreationContext(AssessmentCreationType type,
                                                     std::shared_ptr<const brenk::Property> property,
                                                     std::shared_ptr<const brenk::Event> event, QString name,
                                                     QString category, std::optional<QString> userCountry)
    : type_(type),
      property_(std::move(property)),
      event_(std::move(event)),
      name_(std::move(name)),
      category_(std::move(category)),
      userCountry_(std::move(userCountry)) {}

AssessmentCreationContext AssessmentCreationContext::standalone() {
  return {AssessmentCreationType::standalone, nullptr, nullptr, QStringLiteral("New Assessment"),
          QStringLiteral("General")};
}

AssessmentCreationContext AssessmentCreationContext::forProperty(std::shared_ptr<const brenk::Property> property) {
  // The name is copied out before the pointer is moved below. Only an absent name gives
  // "Property"; an empty one is kept and yields " Assessment".
  const QString propertyName = property && property->name ? *property->name : QStringLiteral("Property");
  return {AssessmentCreationType::property, std::move(property), nullptr,
          propertyName + QStringLiteral(" Assessment"), QStringLiteral("General")};
}

AssessmentCreationContext AssessmentCreationContext::forEvent(std::shared_ptr<const brenk::Event> event,
                                                              QString category) {
  // Taken before the event is moved, and kept as a pointer of its own so that property() also
  // answers for a claim.
  std::shared_ptr<const brenk::Property> property = event ? event->property : nullptr;
  const QString address = property && property->address ? *property->address : QStringLiteral("Property");
  const QString eventName = event && event->name ? *event->name : QStringLiteral("Event");
  return {AssessmentCreationType::event, property, std::move(event),
          address + QStringLiteral(" Assessment - ") + eventName, std::move(category)};
}

// The type decides which object is asked, so a property passed with the standalone kind is
// ignored. With a property country of "" and a user country of "AU" the answer is "AU"; with both
// empty it is "NZ".
QString AssessmentCreationContext::country() const {
  std::optional<QString> fromProperty;
  if (type_ == AssessmentCreationType::property && property_) fromProperty = nonEmpty(property_->country);
  if (type_ == AssessmentCreationType::event && event_ && event_->property) {
    fromProperty = nonEmpty(event_->property->country);
  }
  if (fromProperty) return *fromProperty;
  if (const auto user = nonEmpty(userCountry_)) return *user;
  return QStringLiteral("NZ");
}

AssessmentCreationContext AssessmentCreationContext::withUserCountry(QString country) const {
  // The copy shares the property and event objects with the original; only the country differs.
  AssessmentCreationContext copy = *this;
  copy.userCountry_ = std::move(country);
  return copy;
}

}  // namespace kestrova
