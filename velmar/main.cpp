/*
 * Hands the command line to the driver and returns its result as the exit status.
 */
#include "velmar/velmar_driver.h"

int main(int argc, char** argv) { return velmar_main(argc, argv); }
