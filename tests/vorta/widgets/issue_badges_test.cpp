/*
 * Checks the labels, colours, widths and name lines of the small issue badges, mostly through
 * their static helpers, so few widgets need to be shown. Expected colours are built from the
 * current theme in the same way for each badge, which is why the fixture sets the light theme
 * before every test. The last test lays the badges out on one sheet in both themes and saves
 * pictures of it, then returns to light.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/widgets/issue_badges.h"

namespace {

using brenk::LineItemType;
using brenk::ProcessingStatus;
using vorta::AssigneeAvatarStack;
using vorta::AssigneeInline;
using vorta::IssueTypeStyle;
using vorta::PriorityBadge;
using vorta::StatusBadge;

// A null part leaves that field untouched, so tests can build users with just a first name, just
// an email or nothing at all. The id is made of the first name and email: Ann gives "u-Ann", and a
// user without either gets "u-".
brenk::User person(const char* first, const char* last, const char* email = nullptr) {
  brenk::User user{QStringLiteral("u-") + QString::fromLatin1(first ? first : "") + QString::fromLatin1(email ? email : "")};
  if (first) user.firstName = QString::fromLatin1(first);
  if (last) user.lastName = QString::fromLatin1(last);
  if (email) user.email = QString::fromLatin1(email);
  return user;
}

// Turns an alpha out of 255 into the fraction withAlpha takes: 30 becomes about 0.118.
QColor at(const QColor& color, int alpha) { return brenk::theme::withAlpha(color, alpha / 255.0); }

class IssueBadgesTest : public ::testing::Test {
 protected:
  void SetUp() override { vortatest::applyTheme(brenk::Brightness::light); }
  // Stands in as the widget that colorsFor asks for; it is never shown.
  QWidget context_;
};

TEST_F(IssueBadgesTest, TypeStyleIsExactAndGreyForEverythingElse) {
  EXPECT_EQ(IssueTypeStyle::colorFor(QStringLiteral("EPIC")), QColor::fromRgba(0xFF7C3AED));
  EXPECT_EQ(IssueTypeStyle::colorFor(QStringLiteral("BUG")), QColor::fromRgba(0xFFDC2626));
  // Matching is by exact spelling, so "epic" falls to the same grey and icon as TASK, while "EPIC"
  // above has its own colour.
  for (const char* grey : {"TASK", "MATERIAL", "epic", ""}) {
    EXPECT_EQ(IssueTypeStyle::colorFor(QString::fromLatin1(grey)), QColor::fromRgba(0xFF6B7280)) << grey;
    EXPECT_EQ(IssueTypeStyle::iconFor(QString::fromLatin1(grey)), IssueTypeStyle::iconFor(QStringLiteral("TASK")));
  }
  EXPECT_NE(IssueTypeStyle::iconFor(QStringLiteral("STORY")), IssueTypeStyle::iconFor(QStringLiteral("TASK")));
  EXPECT_EQ(vorta::TypeBadge(LineItemType::siteService).text(), QStringLiteral("SITE SERVICE"));
  // Parsing ignores the case that colorFor minds: "epic" is read as the epic type, and the badge
  // then shows its upper-case label.
  EXPECT_EQ(vorta::TypeBadge(brenk::lineItemTypeFromString(QStringLiteral("epic"))).text(), QStringLiteral("EPIC"));
}

TEST_F(IssueBadgesTest, PriorityLabelsAndColours) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // The palette is read by position, here and in the status test. Reordering what all() returns
  // moves these expectations to other colours.
  const QColor amber = brenk::semanticColors(brenk::currentTheme()).all().at(9);
  struct Case {
    std::optional<QString> priority;
    const char* label;
    vorta::BadgeColors colors;
  } cases[] = {
      {QStringLiteral("medium"), "Medium", {at(amber, 30), amber}},
      {QStringLiteral("Medium"), "Medium", {at(amber, 30), amber}},
      {QStringLiteral("MEDIUM"), "Medium", {at(amber, 30), amber}},
      {QStringLiteral("P0"), "P0", {scheme.surfaceContainerHigh, at(scheme.onSurface, 200)}},
      {QString(), "No priority", {scheme.surfaceContainer, at(scheme.onSurface, 140)}},
      {std::nullopt, "No priority", {scheme.surfaceContainer, at(scheme.onSurface, 140)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PriorityBadge::labelFor(c.priority), QString::fromLatin1(c.label));
    EXPECT_EQ(PriorityBadge::colorsFor(&context_, c.priority), c.colors) << c.label;
  }
  EXPECT_EQ(PriorityBadge::colorsFor(&context_, QStringLiteral("HIGH")).text,
            brenk::semanticColors(brenk::currentTheme()).all().at(8));
}

TEST_F(IssueBadgesTest, StatusLabelsAndColours) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  const QList<QColor> semantic = brenk::semanticColors(brenk::currentTheme()).all();
  EXPECT_EQ(StatusBadge::labelFor(ProcessingStatus::succeeded), QStringLiteral("Done"));
  EXPECT_EQ(StatusBadge::labelFor(ProcessingStatus::todayActive), QStringLiteral("Today"));
  // A status without a label of its own reads "Unknown" and does not come out blank.
  EXPECT_EQ(StatusBadge::labelFor(ProcessingStatus::itemExisted), QStringLiteral("Unknown"));
  EXPECT_EQ(StatusBadge::labelFor(ProcessingStatus::submitted), QStringLiteral("Submitted"));
  // The expected value stands in parentheses because the preprocessor would otherwise split the
  // macro's arguments at the comma inside the braces.
  EXPECT_EQ(StatusBadge::colorsFor(&context_, ProcessingStatus::submitted),
            (vorta::BadgeColors{scheme.surfaceContainer, at(scheme.onSurface, 160)}));
  EXPECT_EQ(StatusBadge::colorsFor(&context_, ProcessingStatus::errored),
            (vorta::BadgeColors{scheme.errorContainer, scheme.onErrorContainer}));
  EXPECT_EQ(StatusBadge::colorsFor(&context_, ProcessingStatus::inProgress),
            (vorta::BadgeColors{at(semantic.at(13), 30), semantic.at(13)}));
}

TEST_F(IssueBadgesTest, AssigneeStackAndNames) {
  // The five users cover each step of the name fallback: full name, first name alone without a
  // trailing space, email, and "unknown" when there is nothing to show.
  const QList<brenk::User> five{person("Ann", "Archer"), person("Bob", "Baker"), person("Cy", nullptr),
                                person(nullptr, nullptr, "dee@example.test"), person(nullptr, nullptr)};
  AssigneeAvatarStack stack(five, 11);
  // Three avatars are drawn and the other two are counted in the bubble. The tooltip still names
  // all five.
  EXPECT_EQ(stack.overflowCount(), 2);
  EXPECT_EQ(stack.toolTip(), QStringLiteral("Ann Archer, Bob Baker, Cy, dee@example.test, unknown"));
  // The line names the first user and counts the rest, so five users give "+4", unlike the stack's
  // overflow of 2.
  EXPECT_EQ(AssigneeInline::nameLine(five), QStringLiteral("Ann Archer +4"));
  EXPECT_DOUBLE_EQ(AssigneeAvatarStack::stackWidth(3, 10), 42.0) << "three avatars: 4.2r, no bubble";
  // The first avatar takes 2r and each further one adds 1.1r: three give 20 + 2 * 11 = 42. With
  // five users the bubble adds one more step of 11, giving 53, where five full avatars would need
  // 64.
  EXPECT_DOUBLE_EQ(AssigneeAvatarStack::stackWidth(5, 10), 53.0);
  EXPECT_EQ(AssigneeInline({}, 9).text(), QStringLiteral("Unassigned"));
  EXPECT_EQ(AssigneeInline({five[0]}, 9).text(), QStringLiteral("Ann Archer"));
  EXPECT_EQ(vorta::assigneeDisplayName(five[3]), QStringLiteral("dee@example.test"));
}

// One sheet: every type, every status, the priority presets, a custom one and none, and stacks
// of 0, 1, 3 and 5 assignees.
TEST_F(IssueBadgesTest, BadgeSheetScreenshots) {
  const QList<brenk::User> people{person("Ann", "Archer"), person("Bob", "Baker"), person("Cy", "Cole"),
                                  person("Dee", "Dunn"), person("Eve", "Ellis")};
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    // The sheet is made after the theme is applied and owns its badges, so each pass starts with
    // new widgets and frees them at its end.
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&sheet);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int column = 0;
    // The column is captured by reference, so raising it below sends the badges that follow to the
    // next column.
    auto add = [&](int row, QWidget* widget) { grid->addWidget(widget, row, column, Qt::AlignLeft | Qt::AlignVCenter); };
    // Walks the enum by number, which holds while its values are contiguous from 0 and feature is
    // the last. A type added after it would be missing from the sheet; the same goes for backlog
    // in the status loop.
    for (int i = 0; i <= static_cast<int>(LineItemType::feature); ++i) add(i, new vorta::TypeBadge(static_cast<LineItemType>(i), &sheet));
    ++column;
    for (int i = 0; i <= static_cast<int>(ProcessingStatus::backlog); ++i) {
      add(i, new StatusBadge(static_cast<ProcessingStatus>(i), &sheet));
    }
    ++column;
    int row = 0;
    // Every element is spelled as an optional because a braced list in a range-for must have a
    // single element type.
    for (const std::optional<QString>& priority :
         {std::optional<QString>(QStringLiteral("LOW")), std::optional<QString>(QStringLiteral("medium")),
          std::optional<QString>(QStringLiteral("HIGH")), std::optional<QString>(QStringLiteral("P0")),
          std::optional<QString>()}) {
      add(row++, new PriorityBadge(priority, 11, {}, &sheet));
    }
    ++column;
    row = 0;
    // Each count fills two rows, the stack above its inline form, so the four counts take rows 0
    // to 7.
    for (int count : {0, 1, 3, 5}) {
      add(row++, new AssigneeAvatarStack(people.mid(0, count), 11, &sheet));
      add(row++, new AssigneeInline(people.mid(0, count), 9, std::nullopt, &sheet));
    }
    sheet.resize(560, 540);
    sheet.show();
    vortatest::saveShot(&sheet, QStringLiteral("vorta_badges_%1").arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
  }
  // Nothing else undoes the dark pass, and the theme is shared by the whole process.
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
