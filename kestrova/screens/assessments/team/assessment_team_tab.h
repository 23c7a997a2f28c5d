#pragma once

#include <QWidget>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

class UserRoleTeamPanel;

// An assessment's Team tab: the team panel over the assessment's own roles, wired to the
// assessment's user-role requests. It keeps its copy of the assessment, whose role list it
// replaces after an addition or a removal (a role change is written into the shared record).
class AssessmentTeamTab : public QWidget {
  Q_OBJECT

 public:
  AssessmentTeamTab(brenk::ProviderContainer& container, const brenk::Assessment& assessment, QWidget* parent = nullptr);

  UserRoleTeamPanel* panel() const { return panel_; }
  const brenk::Assessment& assessment() const { return assessment_; }

 private:
  brenk::ProviderContainer& container_;
  brenk::Assessment assessment_;
  UserRoleTeamPanel* panel_ = nullptr;
};

// Mounts the tab in both assessment workspaces.
void installAssessmentTeamNeighbours();

}  // namespace kestrova
