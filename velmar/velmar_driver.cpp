#include "velmar/velmar_driver.h"

// Placeholder until the driver lands.
ProgramOutcome run_velmar(Console&, Printer&, const CivilDate&) { return {}; }
int velmar_main(int, char**) { return 0; }
