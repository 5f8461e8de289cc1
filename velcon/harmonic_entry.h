// Harmonic constants entry: a station's constants typed from its harmonic constant sheet
// (NOS Form 444), optionally completed by inferred constituents, stored in layout H.
#pragma once

#include "common/console.h"
#include "velcon/entry_case.h"

// The dialogue after the H/D question: tide or current (and hydraulic), azimuths, Z0, the
// table of the 37 constituents, the inference question; the station is appended to the
// station list and its data file written. Returns once the data file is in place.
// A failure without a recovery of its own propagates (the data file then keeps its
// former contents).
void enter_harmonic_constants(Console& console, VelconRun& run, EntryCase& entry);
