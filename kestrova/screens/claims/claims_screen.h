#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/services/handlers/assessment_creation_handler.h"
#include "kestrova/services/providers/events_providers.h"

namespace kestrova {

// Creates a damage assessment for a claim without the dialog and opens it: the creation
// handler's claim path for `view`, whose photo copy and summary go on in the background; the
// handler is kept until they end, also when the view goes first.
QCoro::Task<> createClaimAssessment(QWidget* view, brenk::ProviderContainer& container, ShellRouting routing,
                                    std::shared_ptr<brenk::Event> event, AssessmentCreationHandler::ErrorCallback onError,
                                    AssessmentCreationHandler::SuccessCallback onSuccess = {});

// The claims page ("/claims"): the user's events twenty a page from the paged events holder,
// narrowed on the device by a search text and a status option, opening an event's page and
// starting a damage assessment for an event.
class ClaimsScreen : public QWidget {
  Q_OBJECT

 public:
  ClaimsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QComboBox* statusBox() const { return status_; }
  // The events on show after the filters.
  QList<std::shared_ptr<brenk::Event>> shownEvents() const;
  bool isNarrow() const { return narrow_; }
  // Creations (with their background photo copy and summary) still running.
  int runningCreations() const { return runningCreations_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildBar();
  void clearPageActions();
  QCoro::Task<> refreshEvents();
  QCoro::Task<> createAssessment(std::shared_ptr<brenk::Event> event);
  void openEvent(const std::shared_ptr<brenk::Event>& event);

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  QWidget* barHost_ = nullptr;
  QWidget* bar_ = nullptr;
  QLineEdit* search_ = nullptr;
  QComboBox* status_ = nullptr;
  QWidget* areaHost_ = nullptr;
  QWidget* area_ = nullptr;
  QString searchText_;
  QString statusFilter_ = QStringLiteral("all");
  bool narrow_ = false;
  int runningCreations_ = 0;
  brenk::ProviderSubscription events_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
