#pragma once

#include <string>
#include <vector>

/// Systems without a user-directory library search have no loader effect to give: there the
/// directories are kept, in the order they were added, so tests can see what would be added.
namespace platform {

const std::vector<std::u16string>& recordedLibraryDirectories();
void clearRecordedLibraryDirectories();

} // namespace platform
