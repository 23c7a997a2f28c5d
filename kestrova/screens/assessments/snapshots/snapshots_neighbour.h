#pragma once

namespace kestrova {

// Makes both workspaces' snapshots action open `SnapshotsDialog` (workspaceNeighbours().showSnapshots).
void installSnapshotsNeighbour();

}  // namespace kestrova
