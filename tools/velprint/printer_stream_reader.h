// Reads a printer stream (CP437 text, CR LF line ends, form feeds, Epson ESC/P commands) the
// way a continuous-form line printer would print it, into pages of lines.
#pragma once

#include <string_view>

#include "tools/velprint/printed_document.h"

// Never fails: commands are removed by their lengths, an unknown command or one cut off by
// the end of the stream is dropped with a warning, and any other byte prints or is a control.
PrintedDocument read_printer_stream(std::string_view bytes);
