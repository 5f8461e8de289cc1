// The installed world tide database as scripts/install-packages left it: the record it
// writes beside the packages (the pinned versions and the SHA-256 of the database file),
// checked against the packages' own package.json files and against the versions velimport
// is built for, before node is started.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// The versions velimport is written and measured against; scripts/install-packages
// installs exactly these (tools/databases/npm/package.json pins them).
inline constexpr const char* neaps_database_version = "0.10.20260924";
inline constexpr const char* neaps_predictor_version = "0.11.0";
inline constexpr const char* neaps_database_package = "@neaps/tide-database";
inline constexpr const char* neaps_predictor_package = "@neaps/tide-predictor";

// The record's file name in the package folder, and the database file inside the package
// folder.
inline constexpr const char* neaps_record_name = "velmar-packages.txt";
inline constexpr const char* neaps_database_file =
    "node_modules/@neaps/tide-database/dist/generated/neaps.tcdb";

// A failure of the world database's reading, said in one line (what()); `detail` holds
// node's own words, shown only when asked for (velimport --verbose).
struct NeapsError : std::runtime_error {
  std::string detail;
  explicit NeapsError(const std::string& message, std::string node_text = {})
      : std::runtime_error(message), detail(std::move(node_text)) {}
};

// What scripts/install-packages recorded.
struct NeapsRecord {
  std::string database_version;   // of @neaps/tide-database
  std::string predictor_version;  // of @neaps/tide-predictor
  std::string database_sha256;    // of neaps_database_file, lower-case hex
};
// The record's text read; nothing when it is not a whole record.
std::optional<NeapsRecord> parse_neaps_record(const std::string& text);

// The "version" of a package.json text; nothing when the text is not a whole JSON object
// (cut, altered) or has no version string at its top level.
std::optional<std::string> package_json_version(const std::string& text);

// The SHA-256 of a file, lower-case hex; nothing when it cannot be read.
std::optional<std::string> file_sha256(const std::string& path);

// Checks the installation in `directory` (the folder holding node_modules) before node is
// started: the record there and its versions, each package's package.json and the database
// file's presence. Returns the record. Throws NeapsError naming what is wrong and saying to
// run scripts/install-packages.
NeapsRecord check_neaps_installation(const std::string& directory);
