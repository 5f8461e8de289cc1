/*
 * Hands the command line to velcon_main and returns its status.
 */
#include "velcon/velcon_driver.h"

int main(int argc, char** argv) { return velcon_main(argc, argv); }
