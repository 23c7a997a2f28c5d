/*
 * Checks the short text that sums up an issue's dependencies and the list that shows them row by
 * row. The label test compares plain strings, while the list test shows real widgets, because
 * badge positions and clicks need a finished layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "vorta/widgets/dependency_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"

namespace {

using vorta::DependencyChip;

// A null name leaves the field as constructed, whereas "" sets it to an empty string; the label
// cases use both.
std::shared_ptr<brenk::LineItem> namedIssue(const char* id, const char* name) {
  auto out = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
  if (name) out->name = QString::fromLatin1(name);
  return out;
}

TEST(DependencyChip, LabelNamesTheFirstAndCountsTheOthers) {
  struct Case {
    QList<std::shared_ptr<brenk::LineItem>> dependencies;
    const char* label;
  };
  // The number counts the issues after the first, so three dependencies give "+2". Only the first
  // name matters: if it is missing or empty the word "task" replaces it, even when a later issue
  // has a name.
  const Case cases[] = {
      {{}, ""},
      {{namedIssue("a", "Pour slab")}, "Depends on Pour slab"},
      {{namedIssue("a", "Pour slab"), namedIssue("b", "Frame"), namedIssue("c", nullptr)}, "Depends on Pour slab +2"},
      {{namedIssue("a", nullptr), namedIssue("b", "Frame")}, "Depends on task +1"},
      {{namedIssue("a", "")}, "Depends on task"},
  };
  for (const Case& c : cases) EXPECT_EQ(DependencyChip::labelFor(c.dependencies), QString::fromLatin1(c.label)) << c.label;
  EXPECT_EQ(vorta::DependencyList::headerFor(1), QStringLiteral("Depends on 1 task"));
  EXPECT_EQ(vorta::DependencyList::headerFor(2), QStringLiteral("Depends on 2 tasks"));
  DependencyChip empty({}, {});
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0)) << "no dependencies show nothing";
}

// Each row of the popover names its issue and ends with the issue's status badge before the
// open icon; a row without a status has no badge; a click on the badge chooses the row.
TEST(DependencyList, RowsCarryTheStatusBadgeOfTheirIssue) {
  auto roofed = namedIssue("a", "Pour slab");
  roofed->status = brenk::ProcessingStatus::inProgress;
  auto plain = namedIssue("b", nullptr);
  QWidget host;
  // Declared before the list because the list's callback writes to it by reference.
  std::optional<QString> chosen;
  vorta::DependencyList list({roofed, plain}, [&](std::optional<QString> id) { chosen = id; }, &host);
  list.resize(320, 200);
  host.resize(320, 200);
  host.show();
  // Lets the pending layout work run, so that the geometry read below is real.
  QApplication::processEvents();
  auto* first = list.findChild<vorta::PickerRow*>(QStringLiteral("dependency_open_a"));
  auto* second = list.findChild<vorta::PickerRow*>(QStringLiteral("dependency_open_b"));
  ASSERT_TRUE(first && second);
  auto* badge = qobject_cast<vorta::StatusBadge*>(first->trailingWidget());
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->text(), vorta::StatusBadge::labelFor(brenk::ProcessingStatus::inProgress));
  EXPECT_TRUE(badge->isVisible());
  // At least 34 pixels (4 + 18 + 12) must remain beyond the badge; in a row 320 wide its right
  // edge may reach 286 at most.
  EXPECT_LE(badge->geometry().right() + 4 + 18 + 12, first->width()) << "the open icon keeps its place";
  EXPECT_FALSE(second->trailingWidget());
  // The click goes to the row at the badge's centre and must still report the row's id.
  QTest::mouseClick(first, Qt::LeftButton, {}, badge->geometry().center());
  EXPECT_EQ(chosen, std::optional<QString>(QStringLiteral("a")));
}

}  // namespace
