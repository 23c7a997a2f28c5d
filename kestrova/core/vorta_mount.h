#pragma once

namespace kestrova {

// Mounts the project-management module on the shell's vorta branch under "/vorta", embedded,
// its sidebar on the program's appearance gradient: hands the module's route records to the
// route table, registers its page builders under the module's screen keys and frames the
// branch's page stack with the module's shell for the shell's life. Later calls do nothing.
void mountVortaModule();

}  // namespace kestrova
