/*
 * Checks which line items the pane lists for a shown photo: those on photos of the same location,
 * in their given order, followed by those that hang on neither a photo nor a file.
 */
#include "kestrova/screens/assessments/models/main_content_line_items.h"

#include <gtest/gtest.h>

#include "brenk_common/models/assessment_file.h"

using namespace kestrova;

namespace {

std::shared_ptr<brenk::AssessmentImage> scopePhoto(const QString& id, std::optional<QString> location) {
  auto image = std::make_shared<brenk::AssessmentImage>(id);
  image->location = std::move(location);
  return image;
}

// "li-<n>" on photo `image` ("" none), on a file when `file`.
std::shared_ptr<brenk::LineItem> scopeItem(const QString& id, const QString& image, bool file = false) {
  // The item's photo is a new object with nothing but an id, so the filter has to match by id and
  // look the location up in the list of photos.
  auto item = std::make_shared<brenk::LineItem>(id);
  if (!image.isEmpty()) item->assessmentImage = std::make_shared<brenk::AssessmentImage>(image);
  if (file) item->assessmentFile = std::make_shared<brenk::AssessmentFile>(QStringLiteral("f-1"));
  return item;
}

}  // namespace

TEST(MainContentLineItems, LocationGroupsByExactTrimmedTextAndAssessmentItemsComeLast) {
  const QList<std::shared_ptr<brenk::AssessmentImage>> images{
      scopePhoto("kitchen", QStringLiteral(" Kitchen ")), scopePhoto("kitchen-2", QStringLiteral("Kitchen")),
      scopePhoto("lower", QStringLiteral("kitchen")),     scopePhoto("bare", std::nullopt),
      scopePhoto("blank", QStringLiteral("   ")),         scopePhoto("blank-2", QStringLiteral(""))};
  // The order is mixed on purpose. "general-1" stands first yet must come out after the location's
  // items, and "on-kitchen-2" must stay ahead of "on-kitchen". "on-file" has no photo but does
  // have a file, so it appears in none of the results.
  const QList<std::shared_ptr<brenk::LineItem>> all{
      scopeItem("general-1", ""),          scopeItem("on-kitchen-2", "kitchen-2"), scopeItem("on-lower", "lower"),
      scopeItem("on-file", "", true),      scopeItem("on-kitchen", "kitchen"),     scopeItem("on-bare", "bare"),
      scopeItem("on-blank", "blank"),      scopeItem("on-blank-2", "blank-2"),     scopeItem("general-2", "")};
  // `shown` is an index into `images`. Photos 4 and 5 both trim to an empty text and still do not
  // form a group, so "on-blank-2" is missing from the last case.
  const struct {
    int shown;
    std::vector<std::string> ids;
  } cases[] = {
      {0, {"on-kitchen-2", "on-kitchen", "general-1", "general-2"}},  // padded location: the trimmed text
      {2, {"on-lower", "general-1", "general-2"}},                    // letter case counts
      {3, {"on-bare", "general-1", "general-2"}},                     // no location: the photo alone
      {4, {"on-blank", "general-1", "general-2"}},                    // blank: the photo alone too
  };
  for (const auto& c : cases) {
    std::vector<std::string> ids;
    for (const auto& item : filterMainContentLineItems(all, *images[c.shown], images)) ids.push_back(item->id.toStdString());
    EXPECT_EQ(ids, c.ids) << images[c.shown]->id.toStdString();
  }
}
