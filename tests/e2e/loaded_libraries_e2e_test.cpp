// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"
#include "tests/e2e/pe_imports.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::Contains;

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

/// The modules that Wine's loader reports in `log` (WINEDEBUG=+loaddll), by lower-case file
/// name, with the path it loaded each from: lines such as
/// `trace:loaddll:... Loaded L"C:\\windows\\system32\\kernel32.dll" at ...`.
std::map<std::string, std::string> loadedModules(const std::string& log) {
  std::map<std::string, std::string> modules;
  std::istringstream lines(log);
  std::string line;
  const std::string marker = "Loaded L\"";
  while (std::getline(lines, line)) {
    const std::size_t start = line.find(marker);
    const std::size_t end = start == std::string::npos ? start : line.find('"', start + marker.size());
    if (end == std::string::npos) {
      continue;
    }
    std::string path = line.substr(start + marker.size(), end - start - marker.size());
    // The trace writes each backslash twice, as in a C string.
    for (std::size_t at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\", at + 1)) {
      path.erase(at, 1);
    }
    modules[lowerCase(path.substr(path.find_last_of('\\') + 1))] = path;
  }
  return modules;
}

class LoadedLibrariesEndToEnd : public EndToEnd {
protected:
  void SetUp() override {
    if (!tool().windows()) {
      GTEST_SKIP() << "which DLLs a run loads is watched through Wine's loader";
    }
    const char* builtins = std::getenv("ENROLMENT_READER_E2E_WINE_DLLS");
    ASSERT_NE(builtins, nullptr) << "ENROLMENT_READER_E2E_WINE_DLLS names the folder of Wine's own DLLs";
    wineDlls = builtins;
    setVariable("WINEDEBUG", "-all,+loaddll");
  }

  /// The file of a loaded module: one of this machine's (Z:) where it lies, a system DLL in
  /// Wine's own folder.
  fs::path fileOf(const std::string& name, const std::string& windowsPath) const {
    if (windowsPath.rfind("Z:\\", 0) == 0) {
      std::string unixPath = windowsPath.substr(2);
      std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
      return unixPath;
    }
    return wineDlls / name;
  }

  /// What the executable's import table names, and what those that were loaded import in turn.
  std::set<std::string> importClosure(const std::map<std::string, std::string>& loaded) const {
    std::set<std::string> closure = importedDlls(tool().executable());
    std::vector<std::string> pending(closure.begin(), closure.end());
    while (!pending.empty()) {
      const std::string name = pending.back();
      pending.pop_back();
      const auto module = loaded.find(name);
      if (module == loaded.end()) {
        continue; // not loaded, so it cannot have loaded anything
      }
      for (const std::string& imported : importedDlls(fileOf(name, module->second))) {
        if (closure.insert(imported).second) {
          pending.push_back(imported);
        }
      }
    }
    return closure;
  }

  fs::path wineDlls;
};

} // namespace

TEST_F(LoadedLibrariesEndToEnd, EveryLoadedDllComesFromTheExecutablesImports) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"--list", "card"},
      {"--list", "fingerprint"},
      {"--capture", "1-SIM0001", "--wiegand", "26"},
      {"--capture", "0-0"},
      {"--capture", "1-NOSUCHREADER"},
      {"--libdirs", "C:/sdk/bin;;D:\\lib; relative", "--list", "card"},
      {},
      {"--wiegand", "twenty"},
  };
  const std::string executable = lowerCase(fs::path(tool().executable()).filename().string());
  for (const std::vector<std::string>& arguments : commandLines) {
    std::string commandLine;
    for (const std::string& argument : arguments) {
      commandLine += " " + argument;
    }
    SCOPED_TRACE("enrolment-reader" + commandLine);
    const ToolRun result = run(arguments);
    const std::map<std::string, std::string> loaded = loadedModules(result.err);
    // The loader's report itself: without it the check below would pass unseen.
    ASSERT_TRUE(loaded.count("kernel32.dll") == 1 && loaded.count("hcusbsdk.dll") == 1) << result.err;
    const std::set<std::string> closure = importClosure(loaded);
    for (const auto& [name, path] : loaded) {
      if (name != executable) {
        EXPECT_THAT(closure, Contains(name)) << path << " was loaded";
      }
    }
  }
}
