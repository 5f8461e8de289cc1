// The velmar program: start-up, the case loop and the one failure handler.
#pragma once

#include "common/console.h"
#include "common/printer.h"
#include "common/program_shell.h"
#include "common/system_date.h"

// The whole dialogue on a console; returns how it ended (failure report or normal end).
ProgramOutcome run_velmar(Console& console, Printer& printer, const CivilDate& today);
// main(): the program shell around run_velmar.
int velmar_main(int argc, char** argv);
