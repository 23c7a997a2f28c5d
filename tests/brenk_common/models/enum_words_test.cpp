#include <gtest/gtest.h>

#include "brenk_common/models/enums/activity_action.h"
#include "brenk_common/models/enums/assessment_type.h"
#include "brenk_common/models/enums/change_order_line_status.h"
#include "brenk_common/models/enums/claim_step.h"
#include "brenk_common/models/enums/content_format.h"
#include "brenk_common/models/enums/custom_field_type.h"
#include "brenk_common/models/enums/event_type.h"
#include "brenk_common/models/enums/quote_request_status.h"

using namespace brenk;

namespace {

template <typename E>
struct WordCase {
  std::optional<QString> text;
  E expected;
  const char* wire;  // what the value is written back as
};

template <typename E, typename Read>
void check(std::initializer_list<WordCase<E>> cases, Read read) {
  for (const auto& c : cases) {
    const E value = read(c.text);
    EXPECT_EQ(value, c.expected) << (c.text ? c.text->toStdString() : "<none>");
    EXPECT_EQ(toWire(value), QLatin1String(c.wire));
  }
}

const std::optional<QString> none;
QString t(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(EnumWords, AssessmentType) {
  using A = AssessmentType;
  check<A>({{t("tenderassessment"), A::tenderAssessment, "TENDERASSESSMENT"},
            {t("ProjectManagement"), A::projectManagement, "PROJECTMANAGEMENT"},
            {t("BASICASSESSMENT"), A::basicAssessment, "BASICASSESSMENT"},
            {t("GENERALWORKASSESSMENT"), A::generalWorkAssessment, "GENERALWORKASSESSMENT"},
            {t("TENDER"), A::damageAssessment, "DAMAGEASSESSMENT"},
            {t(" TENDERASSESSMENT"), A::damageAssessment, "DAMAGEASSESSMENT"},
            {none, A::damageAssessment, "DAMAGEASSESSMENT"}},
           assessmentTypeFromString);
  EXPECT_EQ(toString(A::generalWorkAssessment), QStringLiteral("General Work Assessment"));
  EXPECT_EQ(toString(A::projectManagement), QStringLiteral("Project Management"));
}

TEST(EnumWords, DisplayDamageTypeLabelsACategory) {
  const std::pair<std::optional<QString>, const char*> cases[] = {
      {none, "Unknown"},
      {t(""), "Unknown"},
      {t("tenderassessment"), "Tender Assessment"},
      {t("PROJECTMANAGEMENT"), "Project Management"},
      {t("BASICASSESSMENT"), "Basic Assessment"},
      {t("something else"), "Damage Assessment"},
  };
  for (const auto& [category, label] : cases) {
    EXPECT_EQ(displayDamageType(category), QLatin1String(label)) << (category ? category->toStdString() : "<none>");
  }
}

TEST(EnumWords, ContentFormat) {
  using F = ContentFormat;
  check<F>({{t("deltajson"), F::deltaJson, "DELTAJSON"},
            {t("MARKDOWN"), F::markdown, "MARKDOWN"},
            {t("HTML"), F::markdown, "MARKDOWN"},
            {none, F::markdown, "MARKDOWN"}},
           contentFormatFromString);
  EXPECT_EQ(toString(F::deltaJson), QStringLiteral("ContentFormat.deltaJson"));
}

TEST(EnumWords, CustomFieldType) {
  using C = CustomFieldType;
  check<C>({{t("multi_select"), C::MULTI_SELECT, "MULTI_SELECT"},
            {t("Multi_Select"), C::MULTI_SELECT, "MULTI_SELECT"},
            {t("single_select"), C::SINGLE_SELECT, "SINGLE_SELECT"},
            {t("PEOPLE"), C::PEOPLE, "PEOPLE"},
            {t("date"), C::DATE, "DATE"},
            {t("number"), C::NUMBER, "NUMBER"},
            {t("CHECKBOX"), C::TEXT, "TEXT"},
            {none, C::TEXT, "TEXT"}},
           customFieldTypeFromString);
}

TEST(EnumWords, ChangeOrderLineStatus) {
  using S = ChangeOrderLineStatus;
  check<S>({{t("added"), S::added, "ADDED"},
            {t("Removed"), S::removed, "REMOVED"},
            {t("CHANGED"), S::changed, "CHANGED"},
            {t("unchanged"), S::unchanged, "UNCHANGED"},
            {t("MOVED"), S::unchanged, "UNCHANGED"},
            {none, S::unchanged, "UNCHANGED"}},
           changeOrderLineStatusFromString);
}

TEST(EnumWords, EventTypeReadsSynonyms) {
  using E = EventType;
  check<E>({{t("MOTOR"), E::vehicle, "VEHICLE"},
            {t("Motor"), E::vehicle, "VEHICLE"},
            {t("car"), E::vehicle, "VEHICLE"},
            {t("auto"), E::vehicle, "VEHICLE"},
            {t("home"), E::property, "PROPERTY"},
            {t("HOUSE"), E::property, "PROPERTY"},
            {t("belongings"), E::personal, "PERSONAL"},
            {t("business"), E::commercial, "COMMERCIAL"},
            {t("medical"), E::health, "HEALTH"},
            {t("Travel"), E::travel, "TRAVEL"},
            {t("life"), E::life, "LIFE"},
            {t("other"), E::other, "OTHER"},
            {t("flood"), E::other, "OTHER"},
            {none, E::property, "PROPERTY"}},
           eventTypeFromString);
  EXPECT_EQ(description(E::health), QStringLiteral("Medical expenses and health-related insurance claims"));
}

TEST(EnumWords, ClaimStep) {
  using S = ClaimStep;
  check<S>({{t("evidence"), S::evidence, "EVIDENCE"},
            {t("Review"), S::review, "REVIEW"},
            {t("SUBMITTED"), S::submitted, "SUBMITTED"},
            {t("details"), S::details, "DETAILS"},
            {t("finished"), S::describe, "DESCRIBE"},
            {none, S::describe, "DESCRIBE"}},
           claimStepFromString);
  EXPECT_EQ(description(S::submitted), QStringLiteral("Your claim has been successfully submitted and is being processed."));
}

TEST(EnumWords, ActivityAction) {
  using A = ActivityAction;
  check<A>({{t("user_logged_in"), A::userLoggedIn, "USER_LOGGED_IN"},
            {t("USER_LOGGED_OUT"), A::userLoggedOut, "USER_LOGGED_OUT"},
            {t("uploaded_photos"), A::uploadedPhotos, "UPLOADED_PHOTOS"},
            {t("ENTITY_MEMBER_REMOVED"), A::entityMemberRemoved, "ENTITY_MEMBER_REMOVED"},
            {t("USER_MFA_ENABLED"), A::userMfaEnabled, "USER_MFA_ENABLED"},
            {t("SOMETHING_ELSE"), A::userRegistered, "USER_REGISTERED"},
            {none, A::userRegistered, "USER_REGISTERED"}},
           activityActionFromString);
  EXPECT_EQ(toString(A::userMfaEnabled), QStringLiteral("ActivityAction.userMfaEnabled"));
}

TEST(EnumWords, QuoteRequestStatus) {
  using S = QuoteRequestStatus;
  check<S>({{t("closed"), S::closed, "CLOSED"},
            {t("Open"), S::open, "OPEN"},
            {t("ARCHIVED"), S::open, "OPEN"},
            {none, S::open, "OPEN"}},
           quoteRequestStatusFromString);
}
