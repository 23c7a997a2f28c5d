#include <gtest/gtest.h>

#include <memory>

#include "brenk_common/models/line_item.h"
#include "vorta/widgets/dependency_chip.h"

namespace {

using vorta::DependencyChip;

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

}  // namespace
