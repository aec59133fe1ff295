#include "app/library_directories.hpp"

#include "app/options.hpp"
#include "app/platform/library_search.hpp"

#include <QDir>
#include <QStringList>

void applyLibraryDirectories(const ParsedOptions& options) {
  if (!options.has(libdirsOption)) {
    return;
  }
  const QStringList parts =
      options.getText(libdirsOption).split(QLatin1Char(';'), Qt::SkipEmptyParts, Qt::CaseSensitive);
  for (const QString& part : parts) {
    const QString directory = QDir::toNativeSeparators(part);
    platform::addLibraryDirectory(reinterpret_cast<const char16_t*>(directory.utf16()));
  }
}
