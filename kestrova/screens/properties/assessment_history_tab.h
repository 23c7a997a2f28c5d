#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The property's assessments, its own and those of its claims, newest first, each with its
// status, date and value, and "New Assessment" for the property.
class AssessmentHistoryTab : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> assessmentCreated;
    std::function<void(const std::shared_ptr<brenk::Assessment>&)> viewDetails;
    std::function<void(const std::shared_ptr<brenk::Assessment>&)> viewReport;
  };

  AssessmentHistoryTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property, bool compact,
                       Actions actions, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  // The cards' titles in their order (tests read them).
  QStringList shownTitles() const { return titles_; }

 private:
  QStringList titles_;
};

}  // namespace kestrova
