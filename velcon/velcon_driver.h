// The velcon program: start-up, the case loop and its failure handler.
#pragma once

#include <string>

#include "common/console.h"
#include "common/printer.h"
#include "common/program_shell.h"
#include "common/system_date.h"
#include "velcon/entry_case.h"

// One case: the first page (editor, data file name, units, H/D), then harmonic constants
// entry or differences. A failure without a recovery of its own prints the failure report
// line and abandons the case; nothing already stored is touched.
void run_entry_case(Console& console, VelconRun& run);

// The whole dialogue: cases until the user declines another. The outcome's status is 1
// when any failure report was printed during the run (the last one named in words).
ProgramOutcome run_velcon(Console& console, Printer& printer, const CivilDate& today);
int velcon_main(int argc, char** argv);
