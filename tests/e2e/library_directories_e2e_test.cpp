// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class LibraryDirectoriesEndToEnd : public EndToEnd {
protected:
  void SetUp() override {
    if (!tool().windows()) {
      GTEST_SKIP() << "only Windows has user library directories";
    }
    const char* build = std::getenv("ENROLMENT_READER_E2E_WINDOWS_BUILD");
    ASSERT_NE(build, nullptr) << "ENROLMENT_READER_E2E_WINDOWS_BUILD names the Windows build tree";
    probe_ = fs::path(build) / "simulator" / "probe" / "enrolment-reader-probe.dll";
    ASSERT_TRUE(fs::exists(probe_)) << probe_;
    scenario("load_library \"enrolment-reader-probe.dll\"\n");
  }

  /// A folder of the scratch directory holding the probe library, named as the tool is given it:
  /// a Windows path written with forward slashes.
  std::string folderWithProbe(const std::string& name) {
    const fs::path folder = fs::path(directory()) / fs::u8path(name);
    fs::create_directories(folder);
    fs::copy_file(probe_, folder / probe_.filename());
    std::string path = tool().toolPath(folder.string());
    for (char& c : path) {
      c = c == '\\' ? '/' : c;
    }
    return path;
  }

  std::string initLine() { return trace().empty() ? std::string("no trace") : trace().front(); }

private:
  fs::path probe_;
};

const char* const found = "USB_SDK_Init load_library=\"enrolment-reader-probe.dll\" found=yes -> 1";

} // namespace

TEST_F(LibraryDirectoriesEndToEnd, SdkLoadsFindLibrariesOnlyInTheAddedDirectories) {
  const std::string folder = folderWithProbe("plain");
  EXPECT_EQ(run({"--list", "card"}).exitCode, 0);
  EXPECT_EQ(initLine(), "USB_SDK_Init load_library=\"enrolment-reader-probe.dll\" found=no error=126 -> 1");

  EXPECT_EQ(run({"--libdirs", "C:/no/such/folder;;" + folder + ";", "--list", "card"}).exitCode, 0);
  EXPECT_EQ(initLine(), found);
}

TEST_F(LibraryDirectoriesEndToEnd, DirectoriesWithNonAsciiNamesAreAdded) {
  const std::string folder = folderWithProbe("gr\xC3\xBC\xC3\x9F"
                                             "e \xE2\x82\xAC \xE6\x8C\x87\xE7\xBA\xB9");
  EXPECT_EQ(run({"-d", folder, "--list", "card"}).exitCode, 0);
  EXPECT_EQ(initLine(), found);
}

TEST_F(LibraryDirectoriesEndToEnd, RefusedDirectoriesAreSkippedSilently) {
  const std::string folder = folderWithProbe("after-refused");
  // A relative directory, and one with a leading blank, are refused by the loader.
  const ToolRun listed = run({"--libdirs", "relative/dir; " + folder + ";" + folder, "--list", "card"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out.substr(0, 12), R"({"devices":[)");
  EXPECT_EQ(initLine(), found);
}

TEST_F(LibraryDirectoriesEndToEnd, WithoutTheVendorLibrariesTheProcessDoesNotStart) {
  // The loader binds both SDK libraries before main: when they cannot be found there is no
  // document at all, only the loader's exit code.
  setVariable("WINEPATH", "");
  const ToolRun refused = run({"--list", "card"});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.exitCode, 1);
  EXPECT_NE(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(trace().empty());
}
