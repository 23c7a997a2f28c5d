/*
 * Checks two parts of creating an assessment: the section that chooses or describes a property,
 * and the list of users to share with. The section model holds its inputs as plain texts, filled
 * by a chosen property, by an address lookup or by typing. newPropertyFields turns them into JSON
 * for a new property, or into nothing when none is to be created. The order of calls matters,
 * since dropping an address pick undoes what that pick filled in.
 */
#include "kestrova/services/shared/property_section_model.h"

#include <gtest/gtest.h>

#include "kestrova/services/shared/assessment_creation_flow.h"

using namespace kestrova;
using brenk::Json;

namespace {

// The building height, construction date and building name vary because the model copies them into
// its own texts; the country is always set, so each pick also fills that.
brenk::Address address(std::optional<double> buildingHeight, std::optional<QString> constructionDate,
                       std::optional<QString> building = {}) {
  brenk::Address a;
  a.id = QStringLiteral("addr-1");
  a.fullAddress = QStringLiteral("12 Harbour Rd, Seatoun, Wellington 6022");
  a.displayAddress = QStringLiteral("12 Harbour Rd");
  a.country = QStringLiteral("NZ");
  a.buildingHeight = buildingHeight;
  a.constructionDate = std::move(constructionDate);
  a.building = std::move(building);
  return a;
}

}  // namespace

TEST(PropertySectionModel, YearOfAConstructionDate) {
  struct Case {
    std::optional<QString> text;
    std::optional<int> year;
  };
  // The digits must begin a word: "c1987" gives nothing because a letter stands directly before
  // them, while "circa 1987-03" gives 1987. The run is not cut at four digits, so "18500" comes
  // back whole.
  const Case cases[] = {
      {QStringLiteral("circa 1987-03"), 1987}, {QStringLiteral("1850"), 1850},    {QStringLiteral("built 2003/4"), 2003},
      {QStringLiteral("no digits"), std::nullopt}, {QString(), std::nullopt}, {std::nullopt, std::nullopt},
      {QStringLiteral("18500"), 18500},          {QStringLiteral("c1987"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PropertySectionModel::yearOfConstructionDate(c.text), c.year) << c.text.value_or("<none>").toStdString();
  }
}

TEST(PropertySectionModel, ChoosingAPropertyFillsEveryTextAndCreateNewKeepsThem) {
  auto p = std::make_shared<brenk::Property>(QStringLiteral("p-1"));
  p->name = QStringLiteral("Harbour House");
  p->address = QStringLiteral("12 Harbour Rd");
  p->squareMeter = 120.5;
  p->bedrooms = 3;
  p->bathrooms = 2;
  p->yearBuilt = 1987;
  p->propertyType = brenk::PropertyType::commercial;
  p->country = QStringLiteral("AU");
  PropertySectionModel m;
  m.selectProperty(p);
  // The property has no room height set, so that text shows the default 2.4.
  EXPECT_EQ(QStringList({m.propertyName, m.address, m.size, m.bedrooms, m.bathrooms, m.yearBuilt, m.roomHeight}),
            QStringList({"Harbour House", "12 Harbour Rd", "120.5", "3", "2", "1987", "2.4"}));
  EXPECT_EQ(m.propertyType, brenk::PropertyType::commercial);
  EXPECT_EQ(m.country, std::optional<QString>("AU"));
  // The texts are all filled here, yet no fields come back: a chosen property must not be created
  // a second time.
  EXPECT_FALSE(m.newPropertyFields(true)) << "a chosen property is used as it is";

  m.selectProperty(nullptr);  // "-- Create New Property --"
  EXPECT_EQ(m.propertyName, QStringLiteral("Harbour House"));
  const auto fields = m.newPropertyFields(true);
  ASSERT_TRUE(fields);
  // The texts become JSON numbers again: "1987" is sent as 1987 and "120.5" as 120.5.
  EXPECT_EQ(fields->dump(), (Json{{"name", "Harbour House"},
                                  {"address", "12 Harbour Rd"},
                                  {"yearBuilt", 1987},
                                  {"propertyType", "COMMERCIAL"},
                                  {"country", "AU"},
                                  {"roomHeight", 2.4},
                                  {"squareMeter", 120.5},
                                  {"bedrooms", 3},
                                  {"bathrooms", 2}})
                                .dump());
  EXPECT_FALSE(m.newPropertyFields(false)) << "nothing is created while the details are hidden";
}

TEST(PropertySectionModel, AnAddressOnlyPropertyAndUnreadableFiguresAreLeftOut) {
  PropertySectionModel m;
  // An untouched section creates nothing, even though the property type and room height already
  // have defaults.
  EXPECT_FALSE(m.newPropertyFields(true));
  m.address = QStringLiteral("7 Quay St");
  m.size = QStringLiteral("abc");
  m.bedrooms = QStringLiteral("two");
  const auto fields = m.newPropertyFields(true);
  ASSERT_TRUE(fields);
  // An address alone is enough to create a property. "abc" and "two" are dropped without failing
  // the rest, and the empty name, year and country have no keys at all, while the two defaults are
  // still sent.
  EXPECT_EQ(fields->dump(), (Json{{"address", "7 Quay St"}, {"propertyType", "RESIDENTIAL"}, {"roomHeight", 2.4}}).dump());
}

TEST(PropertySectionModel, APickFillsWhatTheLookupKnowsAndDroppingItTakesBackOnlyThat) {
  PropertySectionModel m;
  // The building's name becomes the property name, and the year is read out of the date text.
  m.addressSelected(address(3.1, QStringLiteral("circa 1987-03"), QStringLiteral("Harbour Flats")));
  EXPECT_EQ(m.roomHeight, QStringLiteral("3.1"));
  EXPECT_EQ(m.yearBuilt, QStringLiteral("1987"));
  EXPECT_EQ(m.propertyName, QStringLiteral("Harbour Flats"));
  EXPECT_EQ(m.country, std::optional<QString>("NZ"));
  m.address = QStringLiteral("12 Harbour Rd, Seatoun, Wellington 6022");
  // The address is sent as it stands in the field, here the full form and not the shorter display
  // address.
  EXPECT_EQ((*m.newPropertyFields(true))["address"], "12 Harbour Rd, Seatoun, Wellington 6022");

  // The user corrects the year; then edits the address away from the pick.
  m.yearBuilt = QStringLiteral("1990");
  m.addressSelected(std::nullopt);
  EXPECT_EQ(m.yearBuilt, QStringLiteral("1990")) << "typed by the user, not the pick's";
  // The height still held the pick's 3.1, so it returns to the default. The year had been changed
  // from 1987 to 1990 and therefore stays.
  EXPECT_EQ(m.roomHeight, QStringLiteral("2.4"));
  EXPECT_FALSE(m.country);
  // The name is the exception: it came from the pick and was not edited, yet it stays.
  EXPECT_EQ(m.propertyName, QStringLiteral("Harbour Flats"));

  // A building height of 2.4 leaves a typed room height alone, and dropping that pick keeps it.
  m.roomHeight = QStringLiteral("2.7");
  // 2.4 is also the default height, so this pick brings nothing new to fill in, and its missing
  // construction date leaves the typed year alone.
  m.addressSelected(address(2.4, std::nullopt));
  EXPECT_EQ(m.roomHeight, QStringLiteral("2.7"));
  m.addressSelected(std::nullopt);
  EXPECT_EQ(m.roomHeight, QStringLiteral("2.7"));
  EXPECT_EQ(m.yearBuilt, QStringLiteral("1990"));
}

TEST(AssessmentCreationFlow, ShareCandidatesAreUniqueWithoutTheUserAndSortedByEmail) {
  // Builds a role whose user carries the given id, so two calls with "u-bob" give separate user
  // objects for one person.
  const auto role = [](const char* id, std::optional<QString> email, std::optional<QString> first = {}) {
    brenk::UserRole r(QStringLiteral("r-") + id);
    r.user = std::make_shared<brenk::User>(QString::fromLatin1(id));
    r.user->email = std::move(email);
    r.user->firstName = std::move(first);
    return r;
  };
  // This role has no user object and must be skipped rather than read.
  brenk::UserRole noUser(QStringLiteral("r-none"));
  const QList<brenk::UserRole> roles{role("u-zed", QStringLiteral("zed@example.test")),
                                     role("u-me", QStringLiteral("ann@example.test")),
                                     noUser,
                                     role("u-bob", QStringLiteral("bob@example.test"), QStringLiteral("Bob")),
                                     role("u-anon", std::nullopt),
                                     role("u-Big", QStringLiteral("Zoe@example.test")),
                                     role("u-bob", QStringLiteral("bob@example.test"), QStringLiteral("Robert"))};
  // The second argument is the id of the current user, whose own role must not appear among the
  // candidates.
  const auto users = AssessmentCreationFlow::availableShareUsers(roles, QStringLiteral("u-me"));
  QStringList ids;
  for (const auto& u : users) ids << u->id;
  // A missing e-mail sorts first; capitals before lower case; the later role's user replaces the first.
  EXPECT_EQ(ids, QStringList({"u-anon", "u-Big", "u-bob", "u-zed"}));
  // Position 2 is u-bob after sorting. "Robert" shows that the duplicate was resolved in favour of
  // the later role.
  EXPECT_EQ(users[2]->firstName, std::optional<QString>("Robert"));
}
