#pragma once

#include <string>

namespace sim {

/// Loads `name` the way a vendor SDK loads a library of its own (on Windows through the user
/// directories added with AddDllDirectory and the default directories) and says, as trace
/// fields, whether it was found: "found=yes", "found=no error=N" or "found=unsupported".
std::string probeLibrary(const std::string& name);

} // namespace sim
