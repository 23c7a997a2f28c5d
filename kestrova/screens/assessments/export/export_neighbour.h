#pragma once

namespace kestrova {

// Makes both workspaces' export action the real one: the header's `ExportButton` and
// `ExportButton::showExportDialog` (workspaceNeighbours().exportButton and .showExportDialog).
void installExportNeighbours();

}  // namespace kestrova
