// The velcon program: start-up, the case loop and its failure handler.
#pragma once

#include "common/console.h"
#include "common/printer.h"
#include "common/program_shell.h"
#include "common/system_date.h"

ProgramOutcome run_velcon(Console& console, Printer& printer, const CivilDate& today);
int velcon_main(int argc, char** argv);
