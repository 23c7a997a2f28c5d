/*
 * Fills two function slots of the shared workspaceNeighbours() object, so that the workspaces
 * reach ExportButton through them; it has to run before either slot is called.
 */
#include "kestrova/screens/assessments/export/export_neighbour.h"

#include "kestrova/screens/assessments/export/export_dialog.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"

namespace kestrova {

void installExportNeighbours() {
  workspaceNeighbours().exportButton = [](brenk::ProviderContainer& container, const QString& assessmentId,
                                          QWidget* parent) -> QWidget* {
    // The button is handed over raw: with a null parent the caller owns it.
    return new ExportButton(container, assessmentId, parent);
  };
  workspaceNeighbours().showExportDialog = [](QWidget* context, brenk::ProviderContainer& container,
                                              QString assessmentId) {
    return ExportButton::showExportDialog(context, container, std::move(assessmentId));
  };
}

}  // namespace kestrova
