#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "kestrova/services/providers/dashboard_providers.h"

class QMenu;
class QToolButton;

namespace kestrova {

class AssessmentCardPart;

// What a card reports to its list.
struct AssessmentCardActions {
  std::function<void(std::shared_ptr<brenk::Assessment>)> onDelete;      // after the user confirmed
  std::function<void(std::shared_ptr<brenk::Assessment>)> onDuplicated;  // with the source assessment
  std::function<void()> onUpdated;                                       // after archive or edit
};

// One assessment of the dashboard's lists: a grid card or a list row with its name, type,
// status, owner, description and last change; a tap opens it, its menu copies the id and, for
// owners and admins, edits, duplicates, archives and deletes.
class AssessmentCard : public brenk::AppCard {
  Q_OBJECT

 public:
  AssessmentCard(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> assessment,
                 AssessmentCardActions actions, std::optional<AssessmentsViewMode> viewMode,
                 brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  const std::shared_ptr<brenk::Assessment>& assessment() const { return assessment_; }
  bool isGridForm() const { return grid_; }
  QToolButton* menuButton() const { return menuButton_; }
  // Made with its entries on the button's first press: a page of cards comes before any of their
  // menus. Null until then.
  QMenu* menu() const { return menu_; }
  // Runs a menu entry by its value ("copy_id", "edit", "duplicate", "archive", "delete").
  void choose(const QString& value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The card's own parts (stripe, pills, owner line) are painted over its decoration.
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();
  AssessmentCardPart* keep(AssessmentCardPart* part);
  QWidget* buildMenuButton(QWidget* parent);
  void openMenuFirstTime();
  void open();
  void showEditDialog();
  void confirmArchive();
  void confirmDelete();
  QCoro::Task<> duplicate();
  QCoro::Task<> archive();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Assessment> assessment_;
  AssessmentCardActions actions_;
  std::optional<AssessmentsViewMode> viewMode_;
  brenk::ScreenNavigation navigation_;
  bool grid_ = true;
  bool wideRow_ = true;
  QWidget* body_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QMenu* menu_ = nullptr;
  // The painted parts of the current body, owned by its layouts.
  std::vector<const AssessmentCardPart*> parts_;
};

}  // namespace kestrova
