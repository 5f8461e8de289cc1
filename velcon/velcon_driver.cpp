#include "velcon/velcon_driver.h"

// Placeholder until the driver lands.
ProgramOutcome run_velcon(Console&, Printer&, const CivilDate&) { return {}; }
int velcon_main(int, char**) { return 0; }
