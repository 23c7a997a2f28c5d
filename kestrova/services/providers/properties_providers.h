#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

using PropertyList = QList<std::shared_ptr<brenk::Property>>;

// The optional facts of a new property.
struct NewPropertyDetails {
  std::optional<QString> country;
  std::optional<QString> name;
  std::optional<double> roomHeight;
  std::optional<int> yearBuilt;
  std::optional<QString> insurer;
  std::optional<QString> policyNumber;
  std::optional<double> squareMeter;
  std::optional<int> bedrooms;
  std::optional<int> bathrooms;
};

// The body of a new property, in the service's key order.
brenk::Json newPropertyBody(const QString& address, brenk::PropertyType type, const NewPropertyDetails& details);

// The properties the signed-in user holds a role on, in the service's order. Every change
// reloads this list (and starts the reload of the paged list). Failures are ApiError
// "Failed to <action>: <cause>" with the PROPERTY_/DOCUMENT_ codes, reported once.
class PropertiesNotifier : public brenk::AsyncController<PropertyList> {
 public:
  QCoro::Task<PropertyList> build(brenk::Ref& ref) override;
  // Never raises; an error becomes the value.
  QCoro::Task<> refresh();
  // The new property, or none when the service's answer carries none.
  QCoro::Task<std::shared_ptr<brenk::Property>> addProperty(QString address, brenk::PropertyType type,
                                                            NewPropertyDetails details = {});
  QCoro::Task<> updateProperty(std::shared_ptr<brenk::Property> property, brenk::Json changes);
  QCoro::Task<> deleteProperty(std::shared_ptr<brenk::Property> property);
  // Uploads the PDF (stored once per content), registers it in the user's files and attaches
  // it unless the property already lists it.
  QCoro::Task<> addDocumentToProperty(brenk::PickedFile file, std::shared_ptr<brenk::Property> property);
  QCoro::Task<> deleteDocument(brenk::S3Object document, std::shared_ptr<brenk::Property> property);

 private:
  QCoro::Task<PropertyList> load();
};

class TeamPropertiesNotifier : public brenk::AsyncController<PropertyList> {
 public:
  // Empty when signed out or on any failure.
  QCoro::Task<PropertyList> build(brenk::Ref& ref) override;
};

extern const brenk::ControllerProvider<PropertiesNotifier> propertiesProvider;
extern const brenk::ControllerProvider<TeamPropertiesNotifier> teamPropertiesProvider;
// The five newest of the user's properties (none dated last).
extern const brenk::Provider<PropertyList> recentPropertiesProvider;
// The user's properties matching the search text (name, address or owner, any case) and the
// type filter ("all" or a type's wire word).
extern const brenk::Provider<PropertyList> filteredPropertiesProvider;
// That filter: the search text against name, address or owner in any case (absent fields never
// match), then the type filter ("all" or a type's wire word in any case).
PropertyList filterProperties(const PropertyList& list, const QString& search, const QString& typeFilter);
extern const brenk::SettableProvider<QString> propertySearchQueryProvider;   // ""
extern const brenk::SettableProvider<QString> propertyTypeFilterProvider;    // "all"
extern const brenk::SettableProvider<QString> propertyStatusFilterProvider;  // "all"

// The people holding a role on the property, loaded anew through the shared client; they also
// become the record's role list, so its role operations and `canEditProperty` see the people
// added or removed since the record was loaded. The record must outlive the load.
QCoro::Task<QList<std::shared_ptr<brenk::UserRole>>> loadPropertyPeople(brenk::ProviderContainer& container,
                                                                       std::shared_ptr<brenk::Property> property);

// Whether the signed-in user may manage the property's people: OWNER or ADMIN on it.
bool canEditProperty(const brenk::Property& property, brenk::ProviderContainer& container);

}  // namespace kestrova
