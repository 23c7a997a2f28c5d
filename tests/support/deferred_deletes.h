#pragma once

namespace testsupport {

// The tests run outside QCoreApplication::exec(), where Qt keeps objects handed to deleteLater
// until an event loop runs them. Installed by the test mains, this deletes them at the end of
// each test, as the program's event loop would have by then, so none lives on into the next
// test of the process (still waiting on timers, holding clients of a stopped stand-in).
void deleteDeferredObjectsAfterEachTest();

}  // namespace testsupport
