#include "kestrova/services/shared/assessment_creation_service.h"

#include <gtest/gtest.h>

#include "brenk_common/providers/http_client_provider.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;

namespace {

// The address is set even when the name is not, so a test can tell a name taken from the address
// apart from the general fallback.
std::shared_ptr<brenk::Property> propertyIn(std::optional<QString> country, std::optional<QString> name = {}) {
  auto property = std::make_shared<brenk::Property>(QStringLiteral("p-1"));
  property->country = std::move(country);
  property->name = std::move(name);
  property->address = QStringLiteral("12 Harbour Rd");
  return property;
}

// A null property is allowed here and stands for an event that is not linked to one.
std::shared_ptr<brenk::Event> eventOn(std::shared_ptr<brenk::Property> property) {
  auto event = std::make_shared<brenk::Event>(QStringLiteral("e-1"));
  event->name = QStringLiteral("Storm");
  event->property = std::move(property);
  return event;
}

}  // namespace

TEST(AssessmentCreationContext, CountryAndNamesFollowTheKindOfCreation) {
  struct Case {
    const char* what;
    AssessmentCreationContext context;
    const char* country;
  };
  // The country is looked for in a fixed order: the property's own, reached through the event if
  // there is one, then the user's, then "NZ". An empty text counts as missing, so a property with
  // an empty country and a user in "UK" gives "UK".
  const Case cases[] = {
      {"standalone, no user country", AssessmentCreationContext::standalone(), "NZ"},
      {"standalone, user in AU", AssessmentCreationContext::standalone().withUserCountry("AU"), "AU"},
      {"property without country takes the user's",
       AssessmentCreationContext::forProperty(propertyIn(std::nullopt)).withUserCountry("US"), "US"},
      {"property with an empty country takes the user's",
       AssessmentCreationContext::forProperty(propertyIn(QString())).withUserCountry("UK"), "UK"},
      {"property country wins", AssessmentCreationContext::forProperty(propertyIn("AU")).withUserCountry("US"), "AU"},
      {"event property country", AssessmentCreationContext::forEvent(eventOn(propertyIn("UK")), "DAMAGEASSESSMENT"),
       "UK"},
      {"event without property, user country",
       AssessmentCreationContext::forEvent(eventOn(nullptr), "DAMAGEASSESSMENT").withUserCountry("AU"), "AU"},
      {"event without property, nothing", AssessmentCreationContext::forEvent(eventOn(nullptr), "X"), "NZ"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.context.country(), QString::fromLatin1(c.country)) << c.what;

  EXPECT_EQ(AssessmentCreationContext::standalone().name(), QStringLiteral("New Assessment"));
  EXPECT_EQ(AssessmentCreationContext::standalone().category(), QStringLiteral("General"));
  EXPECT_EQ(AssessmentCreationContext::forProperty(propertyIn("AU", "Villa")).name(), QStringLiteral("Villa Assessment"));
  // A property without a name gives the general word here although it has an address; the event
  // case below does use the address of such a property.
  EXPECT_EQ(AssessmentCreationContext::forProperty(propertyIn("AU")).name(), QStringLiteral("Property Assessment"));
  EXPECT_EQ(AssessmentCreationContext::forEvent(eventOn(propertyIn("AU")), "DAMAGEASSESSMENT").name(),
            QStringLiteral("12 Harbour Rd Assessment - Storm"));
  // With neither a property nor an event name, both halves of the name fall back to general words.
  auto nameless = eventOn(nullptr);
  nameless->name.reset();
  EXPECT_EQ(AssessmentCreationContext::forEvent(nameless, "DAMAGEASSESSMENT").name(),
            QStringLiteral("Property Assessment - Event"));
  EXPECT_EQ(toString(AssessmentCreationType::event), QStringLiteral("AssessmentCreationType.event"));
}

TEST(AssessmentCreationService, ValidationNamesWhatIsMissing) {
  AssessmentCreationService service;
  struct Case {
    AssessmentCreationContext context;
    QStringList errors;
  };
  // Each kind of creation requires its own source: standalone needs nothing, a property creation
  // needs the property, and an event creation needs both the event and a property on it. A missing
  // event gives one error, not a second one about its property.
  const Case cases[] = {
      {AssessmentCreationContext::standalone(), {}},
      {AssessmentCreationContext::forProperty(nullptr), {"Property is required for property-based assessment"}},
      {AssessmentCreationContext::forEvent(nullptr, "DAMAGEASSESSMENT"), {"Event is required for event-based assessment"}},
      {AssessmentCreationContext::forEvent(eventOn(nullptr), "DAMAGEASSESSMENT"),
       {"Event must have an associated property"}},
      {AssessmentCreationContext::forEvent(eventOn(propertyIn("AU")), "DAMAGEASSESSMENT"), {}},
  };
  for (const Case& c : cases) {
    const ValidationResult result = runSync(service.validateCreationContext(c.context));
    // The valid flag and the error list must agree: valid exactly when there are no errors.
    EXPECT_EQ(result.isValid, c.errors.isEmpty()) << toString(c.context.type()).toStdString();
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_TRUE(result.warnings.isEmpty());
  }
}

TEST(AssessmentCreationService, PreparedDataHasTheServiceOrderNullsAndMissingDefaultsFilledIn) {
  AssessmentCreationService service;
  // The 250 milliseconds must reappear as ".250" in dateInspected, which is written without a zone
  // suffix.
  testsupport::FakeClock clock(brenk::DateTime::fromParts(2026, 3, 7, 14, 5, 9, 250));
  // A defaults map without "taxRate" and with a rate given as text: copied unchanged.
  const Json defaults{{"labourRate", 95.0}, {"materialRate", "15"},    {"marginRate", 20.0},
                      {"taxName", "VAT"},   {"currency", "GBP"},       {"currencySymbol", "£"}};
  const Json data = service.prepareDefaultAssessmentData(
      AssessmentCreationContext::forEvent(eventOn(propertyIn("UK")), "DAMAGEASSESSMENT"), defaults, clock);
  // Name, category and country come from the context and the rates from the defaults map. The
  // absent "taxRate" becomes 0.15, while "materialRate" stays the text "15" because present values
  // are not converted. Description and weather are sent as explicit nulls, so their keys must not
  // be dropped.
  const Json expected{{"name", "12 Harbour Rd Assessment - Storm"},
                      {"description", nullptr},
                      {"category", "DAMAGEASSESSMENT"},
                      {"dateInspected", "2026-03-07T14:05:09.250"},
                      {"weather", nullptr},
                      {"currency", "GBP"},
                      {"currencySymbol", "£"},
                      {"country", "UK"},
                      {"taxName", "VAT"},
                      {"status", "DRAFT"},
                      {"labourRate", 95.0},
                      {"materialRate", "15"},
                      {"marginRate", 20.0},
                      {"taxRate", 0.15}};
  // Comparing the dumped texts is stricter than comparing values: it tells 95.0 from 95 and the
  // text "15" from the number 15.
  EXPECT_EQ(data.dump(), expected.dump());
}

namespace {

class CreationDefaultsTest : public testsupport::SessionTest {
 protected:
  // Registers the user in the sign-in pool and in the service under the same e-mail constant
  // before signing in, then waits for the shared HTTP client.
  std::shared_ptr<brenk::HttpClientWrapper> signedInClient() {
    addPoolUser(kAnn, Json::object());
    addServiceUser("u-ann", kAnn);
    signIn(kAnn);
    return runSync(brenk::sharedHttpClient());
  }
};

}  // namespace

TEST_F(CreationDefaultsTest, KnownCountryGivesItsDefaultsAndAnUnknownOneExactlyTheFallback) {
  // Called for the sign-in it performs; the returned client is not needed, since the service is
  // not handed one.
  signedInClient();
  AssessmentCreationService service;
  EXPECT_EQ(runSync(service.loadDefaultConfigs("UK")).dump(),
            (Json{{"labourRate", 45.0}, {"materialRate", 10.0}, {"marginRate", 15.0}, {"taxRate", 20.0},
                  {"taxName", "VAT"},   {"currency", "GBP"},    {"currencySymbol", "£"}})
                .dump());

  // The service has no record for "ZZ" (404): the fallback map itself.
  const Json unknown = runSync(service.loadDefaultConfigs("ZZ"));
  EXPECT_EQ(unknown.dump(), (Json{{"labourRate", 50.0}, {"materialRate", 100.0}, {"marginRate", 1.3},
                                  {"taxRate", 0.15},    {"taxName", "GST"},      {"currency", "NZD"},
                                  {"currencySymbol", "$"}})
                                .dump());
  // A missing record is asked for once: the 404 leads straight to the fallback without a retry.
  EXPECT_EQ(standin().requests("GET", "/go-api/default-configs/ZZ").size(), 1u);

  // A failing service gives the fallback too; a record missing a key takes that key's fallback.
  standin().injectStatus("GET", "/go-api/default-configs/AU", 400, R"({"error":"bad"})");
  // An error status must not reach the caller; the result is the same map as for an unknown
  // country.
  EXPECT_EQ(runSync(service.loadDefaultConfigs("AU")).dump(), unknown.dump());
  standin().store().put("default-configs", "FJ",
                        Json{{"id", "default-fj"}, {"country", "FJ"}, {"labourRate", 40}, {"currency", "FJD"}});
  // The stored record has just a labour rate and a currency. The result therefore mixes sources:
  // 40 and "FJD" from the record, 0.15 and "$" from the fallback.
  const Json partial = runSync(service.loadDefaultConfigs("FJ"));
  EXPECT_EQ(partial["labourRate"], Json(40.0));
  EXPECT_EQ(partial["currency"], Json("FJD"));
  EXPECT_EQ(partial["taxRate"], Json(0.15));
  EXPECT_EQ(partial["currencySymbol"], Json("$"));
}
