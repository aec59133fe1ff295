#include "simulator/common/library_probe.hpp"

namespace sim {

// ELF loaders have no user directories to search.
std::string probeLibrary(const std::string&) {
  return "found=unsupported";
}

} // namespace sim
