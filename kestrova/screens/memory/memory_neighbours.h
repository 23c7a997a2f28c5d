#pragma once

namespace kestrova {

// Puts the memory tab into the assessment workspaces (their "Memory" tab shows the
// assessment's own memories).
void installMemoryNeighbours();

}  // namespace kestrova
