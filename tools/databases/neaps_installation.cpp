/*
 * Checks, without running node, that the packages on disk are those the installation record
 * describes and this program expects. check_neaps_installation goes from the folder to the record,
 * from the record to the built-in versions, and from each package.json back to the record,
 * stopping with a NeapsError at the first mismatch. The JSON helpers confirm that a text is whole
 * and then pick out one string. Hashing is separate: the check only looks for the database file,
 * and its caller compares file_sha256's result with the recorded digest when needed.
 */
#include "tools/databases/neaps_installation.h"

#include <nettle/sha2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* run_install = ": run scripts/install-packages";

std::optional<std::string> file_text(const fs::path& path, std::uintmax_t largest) {
  std::error_code error;
  // On an error file_size returns the largest uintmax_t, so a failed size query also exceeds
  // `largest` and is refused.
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > largest)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Upper-case digits are refused because digests are compared as text and file_sha256 writes lower
// case.
bool is_hex_digest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// JSON's structure, enough to tell a whole object from a cut or altered one: strings with
// their escapes, brackets in balance, the one top-level value an object, nothing after it.
bool whole_json_object(const std::string& text) {
  // Holds the closing brackets still owed, innermost last. After {"a":[ it holds } and then ], so
  // a closer fits only when it equals back().
  std::vector<char> open;
  bool in_string = false, seen_top = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character so that \" does not end the string. A text that stops
        // right after a backslash was cut.
        if (++i == text.size()) return false;
      } else if (c == '"') {
        in_string = false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return false;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (seen_top && open.empty()) return false;  // something after the object
    if (open.empty() && c != '{') return false;
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      open.push_back(c == '{' ? '}' : ']');
      seen_top = true;
    } else if (c == '}' || c == ']') {
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
    } else if (c < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
      // Control characters and non-ASCII bytes may not stand outside strings. Digits, commas,
      // colons and letters pass without a check of their grammar.
      return false;
    }
  }
  return seen_top && open.empty() && !in_string;
}

// A JSON string's value starting after its opening quote at `at`; `at` ends after its
// closing quote.
std::string json_string(const std::string& text, std::size_t& at) {
  // Escapes are not decoded; only the backslash is dropped, so \" gives a quote and \n gives the
  // letter n. An unterminated string would leave `at` past the end, hence the whole_json_object
  // check that comes before any call.
  std::string value;
  while (at < text.size() && text[at] != '"') {
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    value += text[at++];
  }
  ++at;
  return value;
}

std::string package_json_path(const std::string& directory, const char* package) {
  return (fs::path(directory) / "node_modules" / package / "package.json").string();
}

void check_package(const std::string& directory, const char* package, const std::string& recorded,
                   std::uintmax_t largest) {
  const std::string path = package_json_path(directory, package);
  std::error_code error;
  if (!fs::exists(path, error))
    throw NeapsError(std::string(package) + " is not installed in " + directory + " (" + path +
                     " is missing)" + run_install);
  const auto text = file_text(path, largest);
  // An unreadable file, one over the size limit and one without a version string all give nothing
  // here and share one message.
  const auto version = text ? package_json_version(*text) : std::nullopt;
  if (!version) throw NeapsError(path + " is damaged" + run_install);
  if (*version != recorded)
    throw NeapsError(std::string(package) + " in " + directory + " is version " + *version +
                     ", not " + recorded + " as installed" + run_install);
}

}  // namespace

// A record needs one line for each of the two packages and one for the digest, in any order. Blank
// lines and those starting with "#" are skipped; an unknown, repeated or four-word line voids the
// whole record.
std::optional<NeapsRecord> parse_neaps_record(const std::string& text) {
  NeapsRecord record;
  std::istringstream lines(text);
  std::string line;
  bool database = false, predictor = false, sha = false;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first, second, third, more;
    words >> first >> second >> third;
    if (words >> more) return std::nullopt;
    if (first == neaps_database_package && third.empty() && !database) {
      record.database_version = second;
      database = true;
    } else if (first == neaps_predictor_package && third.empty() && !predictor) {
      record.predictor_version = second;
      predictor = true;
    } else if (first == "sha256" && third == neaps_database_file && is_hex_digest(second) && !sha) {
      record.database_sha256 = second;
      sha = true;
    } else {
      return std::nullopt;
    }
  }
  // A package name alone on its line sets its flag with an empty version, so emptiness is tested
  // as well.
  if (!database || !predictor || !sha || record.database_version.empty() ||
      record.predictor_version.empty())
    return std::nullopt;
  return record;
}

std::optional<std::string> package_json_version(const std::string& text) {
  if (!whole_json_object(text)) return std::nullopt;
  // The top level's "version" member: strings are skipped whole, depth is counted.
  int depth = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at++];
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == '"') {
      const std::string key = json_string(text, at);
      // Only depth 1 counts: in {"a":{"version":"9"},"version":"1.2"} the first match lies at
      // depth 2 and is passed over, and "1.2" is returned.
      if (depth != 1 || key != "version") continue;
      std::size_t colon = text.find_first_not_of(" \t\r\n", at);
      // A value that happens to read "version" has no colon after it, so
      // {"name":"version","version":"1.2"} still gives "1.2".
      if (colon == std::string::npos || text[colon] != ':') continue;
      const std::size_t quote = text.find_first_not_of(" \t\r\n", colon + 1);
      if (quote == std::string::npos || text[quote] != '"') return std::nullopt;
      at = quote + 1;
      std::string version = json_string(text, at);
      if (version.empty()) return std::nullopt;
      return version;
    }
  }
  return std::nullopt;
}

std::optional<std::string> file_sha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  sha256_ctx context;
  sha256_init(&context);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the stream's fail state, yet its bytes count:
    // a file of 100000 bytes arrives as 65536 and then 34464.
    const std::streamsize got = in.gcount();
    if (got > 0)
      sha256_update(&context, static_cast<std::size_t>(got),
                    reinterpret_cast<const std::uint8_t*>(buffer.data()));
  }
  // Reaching the end sets eof and fail but not bad, so this catches only a real read error, which
  // would otherwise yield the digest of a partial file.
  if (in.bad()) return std::nullopt;
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  std::string hex;
  for (std::uint8_t byte : digest) {
    // Two digits and the terminating null. The zero padding keeps the length at 64: byte 7 becomes
    // "07".
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  return hex;
}

// The order runs from the coarsest fault to the finest, so a package that was not installed at all
// is reported as that and not as a missing record.
NeapsRecord check_neaps_installation(const std::string& directory) {
  std::error_code error;
  if (!fs::is_directory(fs::path(directory) / "node_modules" / neaps_database_package, error))
    throw NeapsError(std::string("the world tide database ") + neaps_database_package + " " +
                     neaps_database_version + " is not installed in " + directory + run_install);
  const fs::path record_path = fs::path(directory) / neaps_record_name;
  if (!fs::exists(record_path, error))
    throw NeapsError("the world tide database in " + directory + " has no record of its " +
                     "installation (" + neaps_record_name + ")" + run_install);
  const auto text = file_text(record_path, 1 << 16);
  const auto record = text ? parse_neaps_record(*text) : std::nullopt;
  if (!record) throw NeapsError(record_path.string() + " is damaged" + run_install);
  // The record must name the built-in versions, and check_package below then requires each
  // package.json to match the record, so on return all three agree.
  for (const auto& [package, recorded, pinned] :
       {std::tuple{neaps_database_package, record->database_version, neaps_database_version},
        std::tuple{neaps_predictor_package, record->predictor_version, neaps_predictor_version}})
    if (recorded != pinned)
      throw NeapsError(std::string(package) + " " + recorded + " is recorded as installed in " +
                       directory + "; velimport reads " + pinned + run_install);
  check_package(directory, neaps_database_package, record->database_version, 1 << 20);
  check_package(directory, neaps_predictor_package, record->predictor_version, 1 << 20);
  const fs::path database = fs::path(directory) / neaps_database_file;
  // Presence alone is tested; a folder of that name is reported as missing too.
  if (!fs::is_regular_file(database, error))
    throw NeapsError(database.string() + " is missing" + run_install);
  return *record;
}
