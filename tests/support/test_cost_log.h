#pragma once

namespace testsupport {

// When KESTROVA_TEST_COST_LOG names a file, appends one line per finished test to it and one for
// the whole process at its end, for scripts/suite-cost.sh:
//   "test<TAB>Suite.Name<TAB>wall ms<TAB>CPU ms"   (CPU: user and system time of every thread)
//   "process<TAB>executable [gtest filter]<TAB>wall ms<TAB>CPU ms"
// Each line is one append, so processes running side by side may share the file.
void installTestCostLog(const char* executable);

}  // namespace testsupport
