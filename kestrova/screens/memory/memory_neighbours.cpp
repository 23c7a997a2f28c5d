/*
 * Fills the assessmentMemory slot of the shared workspaceNeighbours() with a factory for a
 * MemoryTab on one assessment, so it has to run before that slot is used.
 */
#include "kestrova/screens/memory/memory_neighbours.h"

#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/screens/memory/memory_tab.h"

namespace kestrova {

void installMemoryNeighbours() {
  workspaceNeighbours().assessmentMemory = [](brenk::ProviderContainer& container, const QString& assessmentId,
                                              QWidget* parent) -> QWidget* {
    return new MemoryTab(container, MemoryTabInputs{MemoryScope::assessment, assessmentId, false, false}, parent);
  };
}

}  // namespace kestrova
