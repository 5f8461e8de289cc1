// velcon's side of the store transaction: the data file named, the list checked where the
// dialogue reports a list that cannot be opened, and the station stored (data file, then its
// record) at the end of the entry.
#pragma once

#include <string>

#include "common/console.h"
#include "common/station_store.h"
#include "prediction/station_kind.h"
#include "velcon/entry_case.h"

// Asks "DATA FILE NAME (EXTENSION WILL BE APPENDED) = " until the answer has at most 8
// characters and no quotation mark, each refusal saying why on the next row.
std::string ask_data_file_name(Console& console);

// The data file's name: the case's data file name with the extension of `kind`. A name that
// names an existing file asks "FILE X.TID EXISTS - REPLACE IT (Y/N) ? " after an empty row;
// any answer but a yes asks for another name (after an empty row, as above) and checks it
// again, a yes marks the case as replacing the file. Then shown after
// an empty row as "DATA STORED IN FILE " with the name in the next print zone, and written
// into the file-name field of the case's station record.
// A derived station's `reference_file_name` (as typed at its prompt) is never the name:
// a name that gives the reference's own file shows, after an empty row,
// "FILE X.TID IS THE REFERENCE STATION - USE ANOTHER NAME" and asks for another name, so
// that the derived station cannot be stored over the constants it was derived from (and no
// replacement question, which would read as one about the reference, is asked for it).
std::string name_data_file(Console& console, EntryCase& entry, StationKind kind,
                           const std::string& reference_file_name = {});

// True when the station list can be appended to. Otherwise the failure is reported as
// a list that cannot be opened ("STALIST.T&C FILE MISSING", after the failure report line
// when its code needs one) and false is returned: the station is then stored without its
// record.
bool station_list_opens(Console& console, VelconRun& run, int location);

// Stores the written data file and, unless `list_record` is empty or the case replaces a
// file whose identical record is already listed (read under the store's lock), its record. A list
// that cannot be updated once the data file is in place is reported as at the check above. Throws
// Failure (at `locations.data_file`) when the data file cannot be stored.
void store_entered_station(Console& console, VelconRun& run, const EntryCase& entry,
                           FileReplacement& data_file, const std::string& list_record,
                           const StoreLocations& locations);
