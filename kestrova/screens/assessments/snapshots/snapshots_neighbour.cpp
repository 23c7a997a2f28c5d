#include "kestrova/screens/assessments/snapshots/snapshots_neighbour.h"

#include "kestrova/screens/assessments/snapshots/snapshots_dialog.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"

namespace kestrova {

void installSnapshotsNeighbour() {
  // The member hands the callbacks over as (created, restored); the dialog takes them the other
  // way round.
  workspaceNeighbours().showSnapshots = [](QWidget* context, brenk::ProviderContainer& container,
                                           brenk::Assessment assessment, std::function<void()> onCreated,
                                           std::function<void()> onRestored) {
    SnapshotsDialog::show(context, container, std::move(assessment), /*onRestored=*/std::move(onRestored),
                          /*onSnapshotCreated=*/std::move(onCreated));
  };
}

}  // namespace kestrova
