// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/library_directories.hpp"

#include "app/options.hpp"
#include "app/platform/library_search.hpp"
#include "app/platform/native_separators.hpp"

#include <string>

// Splits the option's text at each ";" and hands the parts, with native separators, to the
// platform layer one by one. Without the option nothing is changed.
void applyLibraryDirectories(const ParsedOptions& options) {
  if (!options.has(libdirsOption)) {
    return;
  }
  const std::u16string directories = options.getText(libdirsOption);
  std::u16string::size_type start = 0;
  // A start equal to the size is an empty last part. For "a;;b" start runs 0, 2, 3 and then 5,
  // past the size of 4, which ends the loop; the part at 2 is empty.
  while (start <= directories.size()) {
    std::u16string::size_type end = directories.find(u';', start);
    if (end == std::u16string::npos) {
      end = directories.size();
    }
    if (end > start) { // empty parts are skipped; nothing is trimmed
      const std::u16string directory = platform::toNativeSeparators(directories.substr(start, end - start));
      platform::addLibraryDirectory(directory.c_str());
    }
    start = end + 1;
  }
}
