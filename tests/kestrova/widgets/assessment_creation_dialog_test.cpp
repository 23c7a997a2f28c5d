#include "kestrova/widgets/shared/assessment_creation_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class CreationDialogTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(1280, 900);
    window_.show();
  }

  // Returns a dialog that is shown and has loaded. The members are always awaited, the properties
  // only if there is a property selector, since a dialog opened for a given property has none. The
  // caller owns the dialog although it has a Qt parent, so it must be destroyed before its host,
  // or the host would delete it a second time.
  std::unique_ptr<AssessmentCreationDialog> open(AssessmentCreationContext context, QWidget* host = nullptr) {
    auto dialog = std::make_unique<AssessmentCreationDialog>(
        container(), std::move(context), [this](std::shared_ptr<brenk::Assessment> a) { createdCalls_.push_back(a); },
        host ? host : &window_);
    // Qualified so that the call reaches Qt's show(), whatever the dialog class itself declares
    // under that name.
    dialog->QDialog::show();
    EXPECT_TRUE(waitUntil([&] {
      return dialog->flow().membersState() != AssessmentCreationFlow::LoadState::loading &&
             (dialog->flow().propertiesState() != AssessmentCreationFlow::LoadState::loading ||
              !dialog->propertySection()->propertySelector());
    }));
    return dialog;
  }
  void tick(AssessmentCreationDialog& d, const char* name) {
    for (QCheckBox* tick : d.shareTicks()) {
      auto* row = tick->parentWidget();
      if (row->findChild<QLabel*>("shareUserName")->text() == QString::fromLatin1(name)) {
        tick->click();
        return;
      }
    }
    ADD_FAILURE() << "no row for " << name;
  }
  // A press may create a property, create the assessment and post shares; checks on any of these
  // are valid only after the flow stops being busy.
  void pressPrimary(AssessmentCreationDialog& d) {
    d.primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !d.flow().isBusy(); }));
  }
  std::vector<Json> shares(const std::string& assessmentId) {
    std::vector<Json> out;
    for (const auto& r : sent("POST", "/go-api/assessments/" + assessmentId + "/user-roles")) out.push_back(r.jsonBody());
    return out;
  }

  QWidget window_;
  std::vector<std::shared_ptr<brenk::Assessment>> createdCalls_;
};

}  // namespace

TEST_F(CreationDialogTest, SharingThatFailsForTheSecondColleagueLeavesTheAssessmentAndFinishSharesOnlyTheRest) {
  signInAnn();
  auto d = open(AssessmentCreationContext::standalone());
  ASSERT_EQ(d->shareTicks().size(), 2);  // Bob and Cy; Ann herself is not offered
  tick(*d, "Bob Marsh");
  tick(*d, "Cy");
  d->nameField()->setText(QStringLiteral("Roof leak"));
  // Bob's share goes through; Cy's is refused until the service recovers.
  standin().overrideRoute("POST", R"(/go-api/assessments/([^/]+)/user-roles)",
                          [this](const standin::Request& req, standin::Response& res, const standin::Params& p) {
                            const Json body = Json::parse(req.body);
                            // Cy's request is refused and any other is accepted as Bob's, so the
                            // outcome does not depend on which of the two is sent first.
                            if (body["user"]["id"] == "u-cy") {
                              return standin::StandinServer::sendError(res, 400, "ROLE_REFUSED", "roles are offline");
                            }
                            Json role{{"id", "ar-bob"}, {"user", {{"id", "u-bob"}}}, {"role", "ADMIN"},
                                      {"assessment", {{"id", p[0]}}}};
                            standin().store().put("assessment-user-roles", "ar-bob", role);
                            standin::StandinServer::sendJson(res, 201, role);
                          });
  pressPrimary(*d);

  const auto created = d->createdAssessment();
  ASSERT_TRUE(created);
  EXPECT_TRUE(standin().store().get("assessments", created->id.toStdString())) << "the assessment exists";
  // Partial success keeps the dialog open with the created assessment, and holds the callback back
  // until the sharing is finished.
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->errorBanner()->isVisible());
  EXPECT_TRUE(d->errorBanner()->text().startsWith("Assessment created, but failed to share with selected users: "))
      << d->errorBanner()->text().toStdString();
  EXPECT_EQ(d->primaryButton()->text(), QStringLiteral("Finish"));
  EXPECT_TRUE(createdCalls_.empty());
  widgettest::grab(*d, "assessment_creation_dialog_finish");

  // "Finish" once the service recovers: only Cy is asked for.
  standin().clearOverrides();
  // Forgets the first round, so shares() below sees nothing but the retry; a second request for
  // Bob would make the count 2.
  standin().clearRequests();
  pressPrimary(*d);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  const auto retried = shares(created->id.toStdString());
  ASSERT_EQ(retried.size(), 1u);
  EXPECT_EQ(retried[0].dump(), R"({"user":{"id":"u-cy"},"role":"ADMIN"})");
  ASSERT_EQ(createdCalls_.size(), 1u);
  EXPECT_EQ(createdCalls_[0], created);
  EXPECT_EQ(d->createdAssessment(), created) << "the result is the created assessment";
  // Counts Bob's record from the override and Cy's from the retry, so neither was lost or doubled.
  int admins = 0;
  for (const auto& role : standin().store().list("assessment-user-roles")) {
    if (role["assessment"]["id"] == created->id.toStdString() && role["role"] == "ADMIN") ++admins;
  }
  EXPECT_EQ(admins, 2);
}

// Cancelling does not undo the creation: the dialog is rejected and the callback stays silent, so
// the caller has to read createdAssessment().
TEST_F(CreationDialogTest, LeavingAfterACreationWhoseSharingFailedHandsTheAssessmentBack) {
  signInAnn();
  standin().injectStatus("POST", R"(/go-api/assessments/[^/]+/user-roles)", 400, R"({"error":"no"})");
  auto d = open(AssessmentCreationContext::standalone());
  tick(*d, "Bob Marsh");
  pressPrimary(*d);
  ASSERT_TRUE(d->createdAssessment());
  d->cancelButton()->click();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_TRUE(d->createdAssessment());
  EXPECT_TRUE(createdCalls_.empty());

  // Through the handler: the caller hears of a creation, not of a cancellation.
  QStringList errors;
  int successes = 0;
  AssessmentCreationHandler::Host host;
  host.navigation = recordingNavigation();
  const auto assessment = d->createdAssessment();
  // Plays a dialog that was cancelled after creating: it ignores the callback and just returns the
  // assessment, so the success counted below comes from the returned value alone. The lambda is a
  // coroutine that reads its capture, so the closure has to live until the task ends; the handler
  // owning it is a local that outlasts runSync().
  host.showDialog = [assessment](AssessmentCreationContext, AssessmentCreationHandler::CreatedCallback)
      -> QCoro::Task<std::shared_ptr<brenk::Assessment>> { co_return std::shared_ptr<brenk::Assessment>(assessment); };
  AssessmentCreationHandler handler(container(), std::move(host));
  testsupport::runSync(handler.handleAssessmentCreation(AssessmentCreationContext::standalone(),
                                                        [&](const QString& m) { errors << m; }, [&] { ++successes; }));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(successes, 1);
  ASSERT_EQ(pushes_.size(), 1u);
  EXPECT_EQ(pushes_[0].path, QStringLiteral("/assessments/") + assessment->id);
}

TEST_F(CreationDialogTest, WhatTheFormSendsForItsDefaultsAndForADescribedProperty) {
  signInAnn();
  auto d = open(AssessmentCreationContext(AssessmentCreationType::standalone, nullptr, nullptr, QString(),
                                          QStringLiteral("BASICASSESSMENT")));
  EXPECT_EQ(d->selectedType(), brenk::AssessmentType::damageAssessment) << "basic is not offered";
  EXPECT_EQ(d->subtitle(), QStringLiteral("Select a property to assess"));
  QTest::mouseClick(d->typeCard(brenk::AssessmentType::tenderAssessment), Qt::LeftButton);
  EXPECT_EQ(d->introductionTitle()->text(), QStringLiteral("Tender assessment"));
  pressPrimary(*d);
  ASSERT_EQ(d->result(), QDialog::Accepted);
  auto creates = sent("POST", "/go-api/assessments/create");
  ASSERT_EQ(creates.size(), 1u);
  Json body = creates[0].jsonBody();
  // Taken out before the comparison because it changes with each run.
  const std::string date = body["dateInspected"];
  body.erase("dateInspected");
  // Comparing the dumped text pins the order of the keys as well as their values. With no name
  // typed, the name comes from the chosen type.
  EXPECT_EQ(body.dump(), R"({"name":"Tender Assessment","category":"TENDERASSESSMENT","description":"","status":"DRAFT"})");
  // A date of 10 characters, a separator and a time such as 09:05:07.123 with 12 make 23; a
  // trailing Z would make 24.
  EXPECT_EQ(date.size(), 23u) << date;  // local time with milliseconds, no zone
  EXPECT_TRUE(sent("POST", "/go-api/properties").empty());

  // With the details: a typed property is created first and the assessment refers to it.
  standin().clearRequests();
  auto e = open(AssessmentCreationContext::standalone());
  e->setDetailsShown(true);
  QTest::keyClicks(e->propertySection()->addressField()->lineEdit(), "7 Quay St");
  // Text that is no number: the property is still created, and its body simply has no size.
  QTest::keyClicks(e->propertySection()->sizeField(), "abc");
  QTest::keyClicks(e->weatherField(), "Clear, sunny");
  QTest::mouseClick(e->propertySection()->typeSelector()->card(brenk::PropertyType::industrial), Qt::LeftButton);
  pressPrimary(*e);
  ASSERT_EQ(e->result(), QDialog::Accepted) << e->errorBanner()->text().toStdString();
  const auto properties = sent("POST", "/go-api/properties");
  ASSERT_EQ(properties.size(), 1u);
  EXPECT_EQ(properties[0].jsonBody().dump(), R"({"address":"7 Quay St","propertyType":"INDUSTRIAL","roomHeight":2.4})");
  creates = sent("POST", "/go-api/assessments/create");
  ASSERT_EQ(creates.size(), 1u);
  body = creates[0].jsonBody();
  EXPECT_EQ(body["weather"], "Clear, sunny");
  EXPECT_EQ(body["name"], "New Assessment");
  ASSERT_TRUE(body.contains("property"));
  // The conditional avoids following a null property, turning that case into a mismatch instead of
  // a crash.
  EXPECT_EQ(e->createdAssessment()->property ? e->createdAssessment()->property->address : std::nullopt,
            std::optional<QString>("7 Quay St"));
}

TEST_F(CreationDialogTest, ACreationFailureKeepsTheFormAndAMemberWithoutNameIsUnknown) {
  signInAnn();
  // A user with neither name nor e-mail, tied to c-1 by an active role, becomes a third colleague
  // next to Bob and Cy. Both records go in before open(), which loads the members.
  standin().store().put("users", "u-blank", {{"id", "u-blank"}, {"userType", "CONTRACTOR"}});
  standin().store().put("entity-user-roles", "er-blank",
                        {{"id", "er-blank"}, {"user", {{"id", "u-blank"}}}, {"entity", {{"id", "c-1"}}},
                         {"role", "USER"}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  // The injected 400 serves a single request: nothing removes it, yet the second press below
  // succeeds.
  standin().injectStatus("POST", "/go-api/assessments/create", 400, R"({"error":"name taken"})");
  auto d = open(AssessmentCreationContext::standalone());
  ASSERT_EQ(d->shareTicks().size(), 3);
  // Sorted by e-mail, the member without one first.
  const QWidget* first = d->shareTicks()[0]->parentWidget();
  EXPECT_EQ(first->findChild<QLabel*>("shareUserName")->text(), QStringLiteral("Unknown"));
  EXPECT_EQ(first->findChild<QLabel*>("avatar")->text(), QStringLiteral("U"));
  d->nameField()->setText(QStringLiteral("Kitchen"));
  pressPrimary(*d);
  // Failing at the creation itself leaves no assessment, so the button still says Create
  // Assessment, not Finish, and a new press starts over.
  EXPECT_FALSE(d->createdAssessment());
  EXPECT_TRUE(d->errorBanner()->text().startsWith("Failed to create assessment: "));
  EXPECT_EQ(d->primaryButton()->text(), QStringLiteral("Create Assessment"));
  EXPECT_EQ(d->nameField()->text(), QStringLiteral("Kitchen"));
  // The next attempt clears the banner and goes through.
  pressPrimary(*d);
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(CreationDialogTest, ThePropertyContextShowsItsPropertyAndTheDialogFitsBothWidths) {
  signInAnn();
  standin().store().put("properties", "p-9", {{"id", "p-9"}, {"name", "Harbour House"}, {"address", "12 Harbour Rd"}});
  standin().store().put("property-user-roles", "pr-9",
                        {{"id", "pr-9"}, {"user", {{"id", "u-ann"}}}, {"property", {{"id", "p-9"}}}, {"role", "OWNER"},
                         {"userRoleType", "PROPERTY"}});
  auto p = property("NZ");
  p->yearBuilt = 1987;
  // The dialog is built from this object, not from the stored record, which has no year: 1987 can
  // reach the field only from here.
  auto byProperty = open(AssessmentCreationContext::forProperty(p));
  EXPECT_EQ(byProperty->subtitle(), QStringLiteral("For Harbour House"));
  EXPECT_EQ(byProperty->nameField()->text(), QStringLiteral("Harbour House Assessment"));
  EXPECT_FALSE(byProperty->propertySection()->propertySelector());
  EXPECT_EQ(byProperty->propertySection()->yearField()->text(), QStringLiteral("1987"));
  byProperty->reject();

  auto wide = open(AssessmentCreationContext::standalone());
  tick(*wide, "Bob Marsh");
  wide->setDetailsShown(true);
  wide->resize(900, 1500);  // everything in one picture
  testsupport::processEventsFor(std::chrono::milliseconds(400));  // the details' fade
  ASSERT_TRUE(wide->propertySection()->propertySelector());
  EXPECT_EQ(wide->propertySection()->propertySelector()->count(), 2);  // create new + Harbour House
  EXPECT_FALSE(wide->isNarrow());
  const QImage full = widgettest::grab(*wide, "assessment_creation_dialog");
  // The image is in device pixels: at a ratio of 2, a 900 wide dialog gives 1800.
  EXPECT_EQ(full.width(), 900 * full.devicePixelRatio());

  QWidget phone;
  phone.resize(420, 860);
  phone.show();
  // A host 420 wide is enough to get the narrow layout, as isNarrow() is checked before the dialog
  // itself is resized. The host is declared first, so it is destroyed after the dialog.
  auto narrow = open(AssessmentCreationContext::standalone(), &phone);
  EXPECT_TRUE(narrow->isNarrow());
  narrow->setDetailsShown(true);
  narrow->resize(420, 1800);
  testsupport::processEventsFor(std::chrono::milliseconds(400));
  widgettest::grab(*narrow, "assessment_creation_dialog_narrow");
  // Stacked: the year field sits below the size field, not beside it.
  EXPECT_GT(narrow->propertySection()->yearField()->mapTo(narrow.get(), QPoint()).y(),
            narrow->propertySection()->sizeField()->mapTo(narrow.get(), QPoint()).y());
}

TEST_F(CreationDialogTest, WhatTheDialogCreatesShowsAtOnceInTheWatchedListsAndFigures) {
  signInAnn();
  brenk::ProviderContainer& c = container();
  // The five handles are held to the end of the test, so all five providers are being watched
  // while the dialog works.
  const auto upcoming = c.subscribe(assessmentControllerProvider);
  const auto all = c.subscribe(allAssessmentsProvider);
  const auto total = c.subscribe(assessmentTotalCountProvider);
  const auto properties = c.subscribe(propertiesProvider);
  const auto paged = c.subscribe(paginatedPropertiesProvider);
  // Every provider must have loaded before the dialog opens; otherwise a first load that ran after
  // the creation would show the new records without any refresh.
  ASSERT_TRUE(waitUntil([&] {
    return c.read(assessmentControllerProvider).hasValue() && c.read(allAssessmentsProvider).hasValue() &&
           c.read(assessmentTotalCountProvider).hasValue() && c.read(propertiesProvider).hasValue() &&
           c.read(paginatedPropertiesProvider).hasValue();
  }));
  // Starting from 0 ties the count of 1 below to this creation.
  ASSERT_EQ(*c.read(assessmentTotalCountProvider).valueOrNull(), 0);

  auto d = open(AssessmentCreationContext::standalone());
  d->setDetailsShown(true);
  QTest::keyClicks(d->propertySection()->addressField()->lineEdit(), "7 Quay St");
  d->nameField()->setText(QStringLiteral("Roof leak"));
  pressPrimary(*d);
  ASSERT_EQ(d->result(), QDialog::Accepted) << d->errorBanner()->text().toStdString();
  const QString assessmentId = d->createdAssessment()->id;

  const auto hasAssessment = [&](const QList<std::shared_ptr<brenk::Assessment>>& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& a) { return a->id == assessmentId; });
  };
  const auto hasProperty = [](const QList<std::shared_ptr<brenk::Property>>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& p) { return p->address == QString("7 Quay St"); });
  };
  // The lists may refresh at different moments, so each poll reads all five afresh and passes only
  // when they agree in one go.
  EXPECT_TRUE(waitUntil([&] {
    // Values, not pointers into the temporary answers of read().
    const auto stateValue = c.read(assessmentControllerProvider);
    const auto everythingValue = c.read(allAssessmentsProvider);
    const auto countValue = c.read(assessmentTotalCountProvider);
    const auto mineValue = c.read(propertiesProvider);
    const auto pageValue = c.read(paginatedPropertiesProvider);
    const auto* state = stateValue.valueOrNull();
    const auto* everything = everythingValue.valueOrNull();
    const auto* count = countValue.valueOrNull();
    const auto* mine = mineValue.valueOrNull();
    const auto* page = pageValue.valueOrNull();
    return state && hasAssessment(state->upcomingAssessments) && everything && hasAssessment(*everything) &&
           count && *count == 1 && mine && hasProperty(*mine) && page && hasProperty(page->properties);
  })) << "every watched list and figure shows the new property and assessment without a reload by hand";
}
