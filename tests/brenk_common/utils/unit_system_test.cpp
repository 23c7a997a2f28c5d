/*
 * Checks how a unit system is chosen from a stated name, from country codes and, last, from the
 * country of a user's company, and which line item units follow from it. Missing input is passed
 * as nullopt and blank input as spaces, and both lead to nullopt when nothing else decides.
 */
#include "brenk_common/utils/unit_system.h"

#include <gtest/gtest.h>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace {

using namespace brenk::units;
using std::nullopt;

std::optional<QString> text(const char* s) { return QString::fromUtf8(s); }

TEST(UnitSystem, NamesAndCountries) {
  EXPECT_TRUE(isImperialUnitSystemName(text("IMPERIAL")));
  // Names ignore case but not surrounding spaces here, whereas the country lookup below accepts
  // "us " with its trailing space.
  EXPECT_FALSE(isImperialUnitSystemName(text(" imperial")));
  EXPECT_FALSE(isImperialUnitSystemName(nullopt));
  EXPECT_EQ(unitSystemForCountry(text("us ")), "imperial");
  EXPECT_EQ(unitSystemForCountry(text("LR")), "imperial");
  EXPECT_EQ(unitSystemForCountry(text("mm")), "imperial");
  for (const char* code : {"GB", "NZ", "AU"}) EXPECT_EQ(unitSystemForCountry(text(code)), "metric") << code;
  EXPECT_EQ(unitSystemForCountry(text("  ")), nullopt);
  EXPECT_EQ(unitSystemForCountry(nullopt), nullopt);
}

TEST(UnitSystem, Resolution) {
  EXPECT_EQ(resolveUnitSystem(text("US"), {}, text(" Metric ")), "metric");
  // "feet" is no known system name, so the choice falls through to the country: US gives imperial.
  // In the line above, " Metric " is recognised despite its spaces and beats the same country.
  EXPECT_EQ(resolveUnitSystem(text("US"), {}, text("feet")), "imperial");
  // The blank entry is skipped rather than ending the search, so "au" decides.
  EXPECT_EQ(resolveUnitSystem(nullopt, {text(" "), text("au")}, nullopt), "metric");
  EXPECT_EQ(resolveUnitSystem(nullopt, {nullopt}, nullopt), nullopt);
}

TEST(UnitSystem, TheUsersCompanyCountryDecidesLast) {
  auto company = std::make_shared<brenk::User>();
  company->country = QStringLiteral("US");
  auto blankCompany = std::make_shared<brenk::User>();
  blankCompany->country = QStringLiteral("  ");
  auto user = std::make_shared<brenk::User>();
  user->country = QStringLiteral(" ");
  // The blank company comes first, so a lookup that stopped at the first entity would find no
  // country. The user's own country is blank too and cannot supply the answer.
  for (const auto& entity : {blankCompany, company}) {
    auto role = std::make_shared<brenk::UserRole>();
    role->entity = entity;
    user->entityRoles.append(role);
  }
  EXPECT_EQ(companyCountryForUser(user), "US");
  EXPECT_EQ(resolveAssessmentUnitSystem(nullopt, nullopt, user), "imperial");
  EXPECT_EQ(resolveAssessmentUnitSystem(text("NZ"), nullopt, user), "metric");
  EXPECT_EQ(resolveAssessmentUnitSystem(nullopt, nullopt, std::make_shared<brenk::User>()), nullopt);
  EXPECT_EQ(resolveAssessmentUnitSystem(nullopt, nullopt, nullptr), nullopt);
}

TEST(UnitSystem, LineItemUnits) {
  EXPECT_EQ(defaultLineItemUnitForType(text("labour")), "hours");
  EXPECT_EQ(defaultLineItemUnitForType(text("OVERHEAD")), "%");
  EXPECT_EQ(defaultLineItemUnitForType(text("MATERIAL")), "each");
  EXPECT_EQ(defaultLineItemUnitForType(nullopt), "each");
  EXPECT_EQ(lineItemUnitOptionsForSystem(nullopt).size(), 12);
  EXPECT_EQ(lineItemUnitOptionsForSystem(nullopt).at(3), "lm");
  const QStringList imperial = lineItemUnitOptionsForSystem(text("Imperial"));
  EXPECT_EQ(imperial.size(), 13);
  EXPECT_EQ(imperial.first(), "each");
  EXPECT_EQ(imperial.last(), "no");
}

}  // namespace
