/*
 * Asks the file system with stat and access alone, so nothing is opened or created: first about
 * the path itself, then, when that is missing, about the folder that would hold it.
 */
#include "common/printer_path_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

std::optional<std::string> printer_path_refusal(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::string("it is a directory");
    return std::nullopt;
  }
  // ENOTDIR goes on to the folder check as well: for a/b where a is a plain file, the answer
  // becomes "a is not a folder".
  if (errno != ENOENT && errno != ENOTDIR) return std::string(std::strerror(errno));
  // The printer file would be created in its folder (a dangling link's target included,
  // which the open creates as well).
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  if (::stat(folder.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "the folder " + folder + " does not exist";
    return "the folder " + folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode)) return folder + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + folder + " cannot be written";
  return std::nullopt;
}
