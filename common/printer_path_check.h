// The check of a printer path at start-up: whether output could ever reach it, asked
// before any screen and without creating anything.
#pragma once

#include <optional>
#include <string>

// Why `path` cannot take printed output, or nothing when it can (as far as can be known
// without opening it): an existing file or device is taken as it is; a directory is
// refused; a path that does not exist yet needs a folder that exists and can be written.
std::optional<std::string> printer_path_refusal(const std::string& path);
