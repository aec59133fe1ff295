#include "simulator/common/process_probe.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace sim {

// ELF loaders have no user directories to search.
std::string probeLibrary(const std::string&) {
  return "found=unsupported";
}

std::string standardOutputPosition() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
    return "";
  }
  const off_t position = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  return position < 0 ? "" : " stdout_bytes=" + std::to_string(position);
}

} // namespace sim
