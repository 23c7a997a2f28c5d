/*
 * Checks the rules behind the ticket list and page as plain functions, without a window or a
 * server: filtering, grouping, severity colours, file kinds and people's names. Filtering and
 * grouping share the six tickets of ticketFixture(), each chosen to pass or fail a particular
 * rule, so changing one can alter the expected ids of several cases. The other tests build their
 * small inputs themselves.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/user.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"

using brenk::ProcessingStatus;
using kestrova::tickets::TicketFilters;

namespace {

// Builds a ticket with just the fields a case needs. An empty name leaves the record's name as
// constructed, and a related assessment exists only when its name is given, with "a-" and the
// ticket's id as its own id.
std::shared_ptr<brenk::LineItem> ticketRecord(const char* id, std::optional<QString> type,
                                              std::optional<ProcessingStatus> status, QString name = QString(),
                                              std::optional<QString> description = std::nullopt,
                                              std::optional<QString> assessmentName = std::nullopt) {
  auto ticket = std::make_shared<brenk::LineItem>(QString::fromUtf8(id));
  ticket->lineItemType = std::move(type);
  ticket->status = status;
  if (!name.isEmpty()) ticket->name = name;
  ticket->description = std::move(description);
  if (assessmentName) {
    ticket->relatedAssessment = std::make_shared<brenk::Assessment>(QStringLiteral("a-") + ticket->id);
    ticket->relatedAssessment->name = assessmentName;
  }
  return ticket;
}

// Built on first use and then shared. The order matters twice: the filter cases expect ids in this
// order, and the grouping test takes the last ticket as the one whose status has no group.
const kestrova::TicketList& ticketFixture() {
  static const kestrova::TicketList kFixture{
      ticketRecord("crash", QStringLiteral("BUG"), std::nullopt, QStringLiteral("Roof photos crash")),
      ticketRecord("linked", QStringLiteral("TASK"), ProcessingStatus::inProgress, QStringLiteral("Export"),
                   std::nullopt, QStringLiteral("North roof hail")),
      ticketRecord("caps", QStringLiteral("BUG"), ProcessingStatus::notStarted, QStringLiteral("Upload"),
                   QStringLiteral("The ROOF view is blank")),
      ticketRecord("steps", QStringLiteral("BUG"), ProcessingStatus::succeeded, QStringLiteral("Login"),
                   QStringLiteral("Slow\n<!-- vorta-meta\n{\"reproSteps\":[\"open the roof\"]}\nvorta-meta -->")),
      ticketRecord("untyped", std::nullopt, ProcessingStatus::cancelled, QStringLiteral("roofline ")),
      ticketRecord("backlog", QStringLiteral("TASK"), ProcessingStatus::backlog, QStringLiteral("Later")),
  };
  return kFixture;
}

// One filter case. The filters are given in the order search text, type, status, and a filter left
// out lets every ticket through.
struct TicketFilterCase {
  // Becomes part of the test's name, so it must be unique and, as GoogleTest requires, consist of
  // letters, digits and underscores.
  const char* name;
  TicketFilters filters;
  std::vector<const char*> ids;
};

class TicketFiltering : public ::testing::TestWithParam<TicketFilterCase> {};

TEST_P(TicketFiltering, KeepsTheTicketsThatPassEveryFilterInListOrder) {
  std::vector<std::string> ids;
  for (const auto& ticket : kestrova::tickets::applyTicketFilters(ticketFixture(), GetParam().filters))
    ids.push_back(ticket->id.toStdString());
  // The expected ids are turned into std::string, since comparing the const char* values would
  // compare addresses instead of text.
  EXPECT_EQ(ids, std::vector<std::string>(GetParam().ids.begin(), GetParam().ids.end()));
}

// "roof" finds "crash" and "untyped" by name, "linked" by its assessment and "caps" by its
// description; "steps" has the word only inside the block. With "roof " the space is part of the
// search, so "roofline " no longer matches. A ticket without a type fails a type filter, whereas
// one without a status counts as not started, which is why "crash" passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicketFiltering,
    ::testing::Values(
        TicketFilterCase{"none", {}, {"crash", "linked", "caps", "steps", "untyped", "backlog"}},
        // Name, assessment name and the description outside the block; never the block's steps.
        TicketFilterCase{"search_ignores_case_and_the_block", {QStringLiteral("roof")}, {"crash", "linked", "caps", "untyped"}},
        TicketFilterCase{"trailing_space_counts", {QStringLiteral("roof ")}, {"crash", "linked", "caps"}},
        TicketFilterCase{"task_hides_untyped", {QString(), QStringLiteral("TASK")}, {"linked", "backlog"}},
        TicketFilterCase{"open_takes_tickets_without_status",
                         {QString(), std::nullopt, ProcessingStatus::notStarted},
                         {"crash", "caps"}},
        TicketFilterCase{"all_three", {QStringLiteral("roof"), QStringLiteral("BUG"), ProcessingStatus::notStarted},
                         {"crash", "caps"}}),
    [](const ::testing::TestParamInfo<TicketFilterCase>& info) { return std::string(info.param.name); });

// "crash" has no status and lands in "Open" with "caps", in list order. "backlog" has a status
// without a group and appears nowhere.
TEST(TicketGrouping, FollowsTheFixedGroupOrderAndDropsOtherStatuses) {
  const auto groups = kestrova::tickets::groupTickets(ticketFixture());
  std::vector<std::string> shape;
  for (const auto& group : groups) {
    // Writes a group as one string such as "Open: crash caps", so the order of the groups, their
    // labels and their tickets are compared together.
    std::string entry = group.label.toStdString() + ":";
    for (const auto& ticket : group.tickets) entry += " " + ticket->id.toStdString();
    shape.push_back(entry);
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"Open: crash caps", "In Progress: linked", "Done: steps",
                                             "Cancelled: untyped"}));
  // A list with only the backlog ticket gives no groups at all, not a set of empty ones.
  EXPECT_TRUE(kestrova::tickets::groupTickets({ticketFixture().back()}).isEmpty());
}

// Critical and high share one colour. The comparison respects case, so "High" gets the same
// neutral colour as an unknown, empty or absent severity.
TEST(TicketSeverity, MapsTheFourValuesExactlyAndTheRestToNeutral) {
  const brenk::AppSemanticColors& colors = brenk::AppSemanticColors::light();
  using kestrova::tickets::ticketSeverityColor;
  EXPECT_EQ(ticketSeverityColor(QStringLiteral("critical"), colors), QColor(0xFFEF4444));
  EXPECT_EQ(ticketSeverityColor(QStringLiteral("high"), colors), QColor(0xFFEF4444));
  EXPECT_EQ(ticketSeverityColor(QStringLiteral("medium"), colors), QColor(0xFFF59E0B));
  EXPECT_EQ(ticketSeverityColor(QStringLiteral("low"), colors), QColor(0xFF10B981));
  for (const char* other : {"High", "urgent", ""})
    EXPECT_EQ(ticketSeverityColor(QString::fromUtf8(other), colors), QColor(0xFF6B7280)) << other;
  EXPECT_EQ(ticketSeverityColor(std::nullopt, colors), QColor(0xFF6B7280));
  EXPECT_EQ(kestrova::tickets::ticketSeverityLabel(QStringLiteral("critical")), QStringLiteral("Critical"));
}

TEST(TicketAttachmentKind, FollowsTheExtensionAfterTheLastDotIgnoringCase) {
  using kestrova::tickets::TicketFileKind;
  // "a.b.jpeg" counts as jpeg and "archive.pdf.zip" as zip, which is no known kind. "pdf" has no
  // dot and "trailing." has nothing after it, so both fall to `other`, as does an absent name.
  const std::pair<std::optional<QString>, TicketFileKind> cases[] = {
      {QStringLiteral("report.PDF"), TicketFileKind::pdf},       {QStringLiteral("a.b.jpeg"), TicketFileKind::image},
      {QStringLiteral("shot.webp"), TicketFileKind::image},      {QStringLiteral("notes.docx"), TicketFileKind::document},
      {QStringLiteral("costs.XLS"), TicketFileKind::table},      {QStringLiteral("pdf"), TicketFileKind::other},
      {QStringLiteral("archive.pdf.zip"), TicketFileKind::other}, {QStringLiteral("trailing."), TicketFileKind::other},
      {std::nullopt, TicketFileKind::other},
  };
  for (const auto& [name, kind] : cases)
    EXPECT_EQ(kestrova::tickets::ticketFileKind(name), kind) << name.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(TicketPersonName, JoinsTheNamesAndFallsBackToUnknown) {
  // Makes a user with only these two names set, so each case depends on nothing else in the
  // record.
  const auto person = [](std::optional<QString> first, std::optional<QString> last) {
    brenk::User user(QStringLiteral("u"));
    user.firstName = std::move(first);
    user.lastName = std::move(last);
    return kestrova::tickets::ticketPersonName(&user);
  };
  EXPECT_EQ(person(QStringLiteral("Ann"), QStringLiteral("Lee")), QStringLiteral("Ann Lee"));
  // A missing part leaves no stray space: "Lee " without a first name becomes "Lee".
  EXPECT_EQ(person(std::nullopt, QStringLiteral("Lee ")), QStringLiteral("Lee"));
  // Names that are blank once trimmed count as absent, just like unset ones and a null user.
  EXPECT_EQ(person(QStringLiteral(" "), QStringLiteral("")), QStringLiteral("Unknown"));
  EXPECT_EQ(person(std::nullopt, std::nullopt), QStringLiteral("Unknown"));
  EXPECT_EQ(kestrova::tickets::ticketPersonName(nullptr), QStringLiteral("Unknown"));
}

}  // namespace
