#include "tests/e2e/e2e_fixture.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

/// The system DLLs a Windows build links through delay-load import libraries: the LIBRARY line
/// of each module definition its configuration wrote into delayimp/.
std::set<std::string> delayLoadedDlls(const fs::path& build) {
  std::set<std::string> dlls;
  for (const fs::directory_entry& entry : fs::directory_iterator(build / "delayimp")) {
    if (entry.path().extension() != ".def") {
      continue;
    }
    std::ifstream definition(entry.path());
    std::string keyword;
    std::string name;
    if (definition >> keyword >> name && keyword == "LIBRARY") {
      dlls.insert(lowerCase(name));
    }
  }
  return dlls;
}

/// The file names of the modules that Wine's loader reports in `log` (WINEDEBUG=+loaddll):
/// lines such as `trace:loaddll:... Loaded L"C:\\windows\\system32\\kernel32.dll" at ...`.
std::set<std::string> loadedModules(const std::string& log) {
  std::set<std::string> modules;
  std::istringstream lines(log);
  std::string line;
  const std::string marker = "Loaded L\"";
  while (std::getline(lines, line)) {
    const std::size_t start = line.find(marker);
    const std::size_t end = start == std::string::npos ? start : line.find('"', start + marker.size());
    if (end == std::string::npos) {
      continue;
    }
    const std::string path = line.substr(start + marker.size(), end - start - marker.size());
    modules.insert(lowerCase(path.substr(path.find_last_of('\\') + 1)));
  }
  return modules;
}

class LoadedLibrariesEndToEnd : public EndToEnd {
protected:
  void SetUp() override {
    if (!tool().windows()) {
      GTEST_SKIP() << "delay-loading is a Windows matter, watched through Wine's loader";
    }
    const char* build = std::getenv("ENROLMENT_READER_E2E_WINDOWS_BUILD");
    ASSERT_NE(build, nullptr) << "ENROLMENT_READER_E2E_WINDOWS_BUILD names the Windows build tree";
    delayLoaded = delayLoadedDlls(build);
    ASSERT_FALSE(delayLoaded.empty()) << "no delay-load import library in " << build;
    setVariable("WINEDEBUG", "-all,+loaddll");
  }

  std::set<std::string> delayLoaded;
};

} // namespace

TEST_F(LoadedLibrariesEndToEnd, DelayLoadedSystemDllsAreNeverLoaded) {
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
  for (const std::vector<std::string>& arguments : commandLines) {
    std::string commandLine;
    for (const std::string& argument : arguments) {
      commandLine += " " + argument;
    }
    SCOPED_TRACE("enrolment-reader" + commandLine);
    const ToolRun result = run(arguments);
    const std::set<std::string> loaded = loadedModules(result.err);
    // The loader's report itself: without it the checks below would pass unseen.
    ASSERT_THAT(loaded, Contains("kernel32.dll")) << result.err;
    ASSERT_THAT(loaded, Contains("hcusbsdk.dll")) << result.err;
    for (const std::string& dll : delayLoaded) {
      EXPECT_THAT(loaded, Not(Contains(dll)));
    }
  }
}
