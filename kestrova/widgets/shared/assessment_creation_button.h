#pragma once

#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "kestrova/services/handlers/assessment_creation_handler.h"

namespace kestrova {

// A creation handler for a view: toasts and the creation dialog over the view, "mounted" while
// the view is shown, and the given navigation. Keep it alive while a flow runs.
std::shared_ptr<AssessmentCreationHandler> createAssessmentCreationHandler(QWidget* view,
                                                                           brenk::ProviderContainer& container,
                                                                           brenk::ScreenNavigation navigation);

// The ready-made button that runs the dialog path for a context: "Create Assessment" for a
// claim, "New Assessment" otherwise (or the given label), a spinner in place of the icon and
// disabled while a flow runs.
class AssessmentCreationButton : public QPushButton {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> label;
    int iconSize = 20;
    std::optional<QString> styleSheet;  // replaces the filled primary look
    std::function<void()> onSuccess;
    std::function<void(const QString&)> onError;  // none: failures of the handler as error toasts
  };

  AssessmentCreationButton(brenk::ProviderContainer& container, AssessmentCreationContext context, Options options,
                           brenk::ScreenNavigation navigation = {}, QWidget* parent = nullptr);
  // For a property: icon size 16, no label, no style, no error callback.
  static AssessmentCreationButton* forProperty(brenk::ProviderContainer& container,
                                               std::shared_ptr<const brenk::Property> property,
                                               std::function<void()> onSuccess, brenk::ScreenNavigation navigation = {},
                                               QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  AssessmentCreationHandler& handler() { return *handler_; }

 private:
  QCoro::Task<> handleAssessmentCreation();
  void setBusy(bool busy);

  AssessmentCreationContext context_;
  Options options_;
  std::shared_ptr<AssessmentCreationHandler> handler_;
  QWidget* ring_ = nullptr;
  bool busy_ = false;
};

}  // namespace kestrova
