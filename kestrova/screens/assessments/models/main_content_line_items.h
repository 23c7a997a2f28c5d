#pragma once

#include <QList>
#include <memory>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item.h"

namespace kestrova {

// The scope of works shown under a photo, in the tree's order: with a trimmed location, the
// items of every photo whose trimmed location is exactly that text (letter case counts); without
// one, the items of the photo itself; then the assessment-level items (neither photo nor file).
// Items attached to a file only are never shown.
QList<std::shared_ptr<brenk::LineItem>> filterMainContentLineItems(
    const QList<std::shared_ptr<brenk::LineItem>>& allItems, const brenk::AssessmentImage& shownImage,
    const QList<std::shared_ptr<brenk::AssessmentImage>>& images);

}  // namespace kestrova
