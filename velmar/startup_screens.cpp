#include "velmar/startup_screens.h"

// Placeholder until the screens land.
void show_startup_screen(Console&) {}
void show_notice_screen(Console&) {}
