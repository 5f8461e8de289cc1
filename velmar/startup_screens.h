// The first two screens of velmar: the start-up screen with its framed banner, and the
// notice screen; each waits for any key.
#pragma once

#include "common/console.h"

void show_startup_screen(Console& console);
void show_notice_screen(Console& console);
