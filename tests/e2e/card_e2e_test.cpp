// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <csignal>
#include <gmock/gmock.h>
#include <json/reader.h>

using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs the built tool as a program of its own, with the simulated SDK set up through environment
// variables, and checks its exit code, its JSON document and the trace of SDK calls. A scenario or
// variable stays in force for later runs of the same test until it is replaced. Each run clears
// the trace first, so the trace describes the latest run only and must be read before the next
// one. Failures reported by the tool here have exit code 2 and a document with an error message.
// The constants and line builders below spell out whole trace lines, so a changed field in an SDK
// record shows up as a mismatch.
class CardEndToEnd : public EndToEnd {};

// This is the login under the default settings. The serial number is the id without its "1-"
// prefix, the password appears only as match or mismatch, and the result 1 is the handle that the
// later lines expect.
const std::string loginLine = "USB_SDK_Login size=192 mode=1000 vendor_id=0x0483 product_id=0x5750 user=\"admin\" "
                              "password=match serial=\"SIM0001\" "
                              "zero_padding=yes result_size=128 result_zero=yes -> 1";

// The raw strings need the delimiter json because the vendor text contains a closing parenthesis
// followed by a quote, which would end a plain raw string early.
const std::string defaultList =
    R"json({"devices":[{"description":"Simulated card reader","id":"1-SIM0001","type":"card",)json"
    R"json("vendor":"Simulator (no real reader)"}]})json";

/// A file name as it stands inside a JSON text.
std::string jsonText(const std::string& path) {
  // Only backslashes are doubled, as Windows paths need: C:\t becomes C:\\t. The path must
  // therefore hold no quotes or control characters.
  std::string text;
  for (char c : path) {
    text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return text;
}

// The two arguments are the values that vary: 2 and 3 before the card read, 3 and 3 after a
// successful one, 3 and 2 after a failed one. The result is 0 where the command itself is made to
// fail. The handle is fixed at 1, so the line fits only runs with the default login handle.
std::string stageLine(int first, int second, int result = 1) {
  return "USB_SDK_SetDeviceConfig handle=1 command=256 condition=null condition_size=0 input_size=32 input_zero=yes "
         "stage_size=32 stage=" +
         std::to_string(first) + ",1," + std::to_string(second) + ",1 stage_zero=yes output=null -> " +
         std::to_string(result);
}

// The request is the same for each read; only the result differs, 1 for a card and 0 for a
// failure.
std::string readLine(int result) {
  return "USB_SDK_GetDeviceConfig handle=1 command=260 condition=null condition_size=0 input_size=32 input_zero=yes "
         "request_size=32 request=10 request_zero=yes output_size=32 output_zero=yes card_size=32 card_zero=yes -> " +
         std::to_string(result);
}

} // namespace

TEST_F(CardEndToEnd, ListsTheSimulatedReaderWithoutAScenario) {
  expectDocument(run({"--list", "card"}), 0, defaultList);
  // Listing hands the SDK a user pointer along with the callback, shown as user=set. A capture
  // enumerates too, but with user=null.
  EXPECT_THAT(trace(), ElementsAre("USB_SDK_Init -> 1", "USB_SDK_EnumDevice callback=set user=set devices=1 -> 1",
                                   "USB_SDK_Cleanup -> 1"));
}

TEST_F(CardEndToEnd, ListsOnlySupportedReadersInTheSdksOrder) {
  // The third vendor id, 0x1483, shares its low byte with 0x0483, so a comparison of that byte
  // alone would let it through. The supported readers are given in descending order, so a sorted
  // list would show as well.
  scenario(R"(device vendor_id=0x0483 product_id=0x5750 vendor="B vendor" description="second" serial="B2"
device vendor_id=0x0483 product_id=0x5751 vendor="wrong product" serial="X"
device vendor_id=0x1483 product_id=0x5750 vendor="wrong vendor" serial="Y"
device vendor_id=0x0483 product_id=0x5750 vendor="A vendor" description="first" serial="A1"
)");
  expectDocument(run({"--list", "card"}), 0,
                 R"({"devices":[{"description":"second","id":"1-B2","type":"card","vendor":"B vendor"},)"
                 R"({"description":"first","id":"1-A1","type":"card","vendor":"A vendor"}]})");
}

TEST_F(CardEndToEnd, NoReaderGivesAnEmptyList) {
  scenario("no_devices\n");
  expectDocument(run({"--list", "card"}), 0, R"({"devices":[]})");
  // A device that is attached but not supported gives the same empty list and exit code 0 as no
  // device at all.
  scenario("device vendor_id=0x0001 product_id=0x0002 serial=\"other\"\n");
  expectDocument(run({"--list", "card"}), 0, R"({"devices":[]})");
}

TEST_F(CardEndToEnd, ListFailuresCarryTheSdksTextAndStopTheSdk) {
  scenario("fail USB_SDK_EnumDevice\nerror_code 23\nerror_text \"bus reset\"\n");
  expectDocument(run({"--list", "card"}), 2,
                 R"({"error_code":2,"error_message":"Failed to enumerate devices: bus reset"})");
  // One device was reported before the enumeration failed, as devices=1 -> 0 shows, yet the
  // document carries only the error.
  EXPECT_THAT(trace(), ElementsAre("USB_SDK_Init -> 1", "USB_SDK_EnumDevice callback=set user=set devices=1 -> 0",
                                   "USB_SDK_GetLastError -> 23", "USB_SDK_GetErrorMsg code=23 -> \"bus reset\"",
                                   "USB_SDK_Cleanup -> 1"));

  scenario("fail USB_SDK_Init\nerror_text \"no USB stack\"\n");
  expectDocument(run({"--list", "card"}), 2,
                 R"({"error_code":2,"error_message":"Failed to initialize USB SDK: no USB stack"})");
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_GetLastError", "USB_SDK_GetErrorMsg"));
}

TEST_F(CardEndToEnd, MalformedScenarioFailsTheSdkStartSayingWhere) {
  scenario("no_devices\ndevice serial=\"x\" colour=\"red\"\n");
  // The message contains the path as the tool sees it, which may differ from the test's own, and
  // the JSON document then escapes its backslashes. Both conversions are needed, in this order.
  expectDocument(
      run({"--list", "card"}), 2,
      R"({"error_code":2,"error_message":"Failed to initialize USB SDK: scenario )" +
          jsonText(tool().toolPath(directory() + "/scenario.txt")) +
          R"( line 2: device takes vendor_id=, product_id=, vendor=, description= and serial=, not 'colour'"})");
}

TEST_F(CardEndToEnd, CaptureMakesExactlyTheseCallsWithTheseRecords) {
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  // The capture enumerates before it logs in. The card read stands between two stage commands, and
  // the session is closed before the SDK is stopped.
  EXPECT_THAT(trace(), ElementsAre("USB_SDK_Init -> 1", "USB_SDK_EnumDevice callback=set user=null devices=1 -> 1",
                                   loginLine, stageLine(2, 3), readLine(1), stageLine(3, 3),
                                   "USB_SDK_Logout handle=1 -> 1", "USB_SDK_Cleanup -> 1"));
}

TEST_F(CardEndToEnd, CardValueIsWrittenForTheWiegandType) {
  struct Case {
    const char* bytes;
    const char* wiegand34;
    const char* wiegand26;
  };
  // The four bytes form a number with the lowest byte first: 0D 0C 0B 0A is 0x0A0B0C0D, or
  // 168496141, padded to ten digits for type 34. Type 26 drops the highest byte and writes the
  // next one in three digits and the low two in five: 0x0B gives 011 and 0x0C0D gives 03085, hence
  // 01103085.
  for (const Case& c : {Case{"0D 0C 0B 0A", "0168496141", "01103085"}, Case{"FF FF FF FF", "4294967295", "25565535"},
                        Case{"00 00 00 00", "0000000000", "00000000"}, Case{"FF 00 00 01", "0016777471", "00000255"}}) {
    scenario(std::string("card_value ") + c.bytes + "\n");
    // Without the option the result must equal that of type 34, which is the default.
    expectDocument(run({"--capture", "1-SIM0001"}), 0, std::string(R"({"card_id":")") + c.wiegand34 + R"("})");
    expectDocument(run({"--capture", "1-SIM0001", "--wiegand", "34"}), 0,
                   std::string(R"({"card_id":")") + c.wiegand34 + R"("})");
    expectDocument(run({"-c", "1-SIM0001", "-w", "26"}), 0, std::string(R"({"card_id":")") + c.wiegand26 + R"("})");
  }
}

TEST_F(CardEndToEnd, OtherWiegandTypesFailOnlyAfterTheLogout) {
  // The type is handled as an unsigned 32-bit number, so -1 appears in the message as 4294967295.
  for (const auto& [wiegand, message] :
       std::vector<std::pair<std::string, std::string>>{{"37", "bad wiegand 37"}, {"-1", "bad wiegand 4294967295"}}) {
    expectDocument(run({"--capture", "1-SIM0001", "--wiegand", wiegand}), 2,
                   R"({"error_code":2,"error_message":")" + message + R"("})");
    // The type is rejected only once the card has been read, so the full sequence of calls
    // appears, with the logout and the cleanup included.
    EXPECT_THAT(calls(),
                ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Login", "USB_SDK_SetDeviceConfig",
                            "USB_SDK_GetDeviceConfig", "USB_SDK_SetDeviceConfig", "USB_SDK_Logout", "USB_SDK_Cleanup"));
  }
}

TEST_F(CardEndToEnd, FailedReadSendsTheFailureStageAndLogsOutBeforeTakingTheText) {
  scenario("fail USB_SDK_GetDeviceConfig\nerror_code 31\nerror_text \"no card presented\"\n");
  expectDocument(run({"--capture", "1-SIM0001"}), 2,
                 R"({"error_code":2,"error_message":"Failed to capture card no card presented"})");
  // The logout comes before USB_SDK_GetLastError, so the text taken is that of the latest failure
  // at that point. Here the logout succeeds and the text of the read survives.
  EXPECT_THAT(trace(), ElementsAre("USB_SDK_Init -> 1", "USB_SDK_EnumDevice callback=set user=null devices=1 -> 1",
                                   loginLine, stageLine(2, 3), readLine(0), stageLine(3, 2),
                                   "USB_SDK_Logout handle=1 -> 1", "USB_SDK_GetLastError -> 31",
                                   "USB_SDK_GetErrorMsg code=31 -> \"no card presented\"", "USB_SDK_Cleanup -> 1"));
}

// The text is the SDK's latest failure: when the logout after a failed read fails too, its own.
TEST_F(CardEndToEnd, AFailedReadWhoseLogoutFailsTooCarriesTheLogoutsText) {
  // Without an error_text the simulator names the failing call in its text, which tells here whose
  // error was reported.
  scenario("fail USB_SDK_GetDeviceConfig\nfail USB_SDK_Logout\n");
  expectDocument(run({"--capture", "1-SIM0001"}), 2,
                 R"({"error_code":2,"error_message":"Failed to capture card simulated failure of USB_SDK_Logout"})");
}

TEST_F(CardEndToEnd, EnumerationAndLoginFailuresHaveTheirOwnPrefixes) {
  scenario("fail USB_SDK_EnumDevice\nerror_text \"E\"\n");
  // A capture puts no colon after this prefix, unlike the listing with its "Failed to enumerate
  // devices: ".
  expectDocument(run({"--capture", "1-SIM0001"}), 2,
                 R"({"error_code":2,"error_message":"Failed to enumerate devices E"})");
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_GetLastError", "USB_SDK_GetErrorMsg",
                                   "USB_SDK_Cleanup"));

  // A negative handle counts as a failed login, down to the smallest 32-bit value. No session
  // exists then, so no logout may follow.
  for (const char* failing : {"fail USB_SDK_Login", "login_handle -5", "login_handle -2147483648"}) {
    scenario(std::string(failing) + "\nerror_text \"L\"\n");
    expectDocument(run({"--capture", "1-SIM0001"}), 2, R"({"error_code":2,"error_message":"Failed to login L"})");
    EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Login", "USB_SDK_GetLastError",
                                     "USB_SDK_GetErrorMsg", "USB_SDK_Cleanup"))
        << failing;
  }
}

TEST_F(CardEndToEnd, AnyNonzeroResultIsSuccessAndHandleZeroIsValid) {
  // Comparing results with 1, or treating handle 0 as a failure, would break this capture. Among
  // handles only those below zero mean failure.
  scenario("success_result -7\nlogin_handle 0\n");
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  EXPECT_THAT(traceLine(6), HasSubstr("USB_SDK_Logout handle=0"));
  expectDocument(run({"--list", "card"}), 0, defaultList);
}

TEST_F(CardEndToEnd, FailingStageCommandsChangeNothing) {
  scenario("fail USB_SDK_SetDeviceConfig\n");
  // The result of a stage command does not affect the capture. The default card 12345678 is
  // 0xBC614E; for type 26, 0xBC gives 188 and 0x614E gives 24910, hence 18824910.
  expectDocument(run({"--capture", "1-SIM0001", "-w", "26"}), 0, R"({"card_id":"18824910"})");
  EXPECT_EQ(traceLine(3), stageLine(2, 3, 0));
}

TEST_F(CardEndToEnd, TheSerialNumberIsEverythingAfterThePrefix) {
  // The serial number may be empty, may contain a hyphen itself, and may have up to 48 characters.
  // Splitting the id at its last hyphen would lose the AB of AB-CD.
  for (const std::string& serial : {std::string(""), std::string("AB-CD"), std::string(48, 'S')}) {
    scenario("device serial=\"" + serial + "\"\n");
    expectDocument(run({"--capture", "1-" + serial}), 0, R"({"card_id":"0012345678"})");
    EXPECT_THAT(traceLine(2), HasSubstr(" serial=\"" + serial + "\" zero_padding=yes "));
  }
}

TEST_F(CardEndToEnd, AReaderThatIsNotAttachedFailsTheLogin) {
  for (const char* attached : {"no_devices\n", "device serial=\"SIM0002\"\n"}) {
    scenario(attached);
    expectDocument(run({"--capture", "1-SIM0001"}), 2,
                   R"({"error_code":2,"error_message":"Failed to login no such device"})");
    // The tool does not compare the id with the enumerated readers. It tries the login regardless,
    // and the failure comes from there.
    EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Login", "USB_SDK_GetLastError",
                                     "USB_SDK_GetErrorMsg", "USB_SDK_Cleanup"))
        << attached;
  }
}

TEST_F(CardEndToEnd, RefusedIdsStillStartAndStopTheSdk) {
  // With 49 characters the serial number is one over the limit. It is refused after the SDK has
  // started but before the enumeration, so only the start and the cleanup are traced.
  expectDocument(run({"--capture", "1-" + std::string(49, 'S')}), 2,
                 R"({"error_code":2,"error_message":"Device id string is too long"})");
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_Cleanup"));
}

TEST_F(CardEndToEnd, LoginSettingsComeFromTheEnvironment) {
  // The scenario has its own escapes within the C++ ones: the simulator reads \" as a quote, so
  // the password is p@ss w"rd, the same text that the variable is given below.
  scenario("user \"operator\"\npassword \"p@ss w\\\"rd\"\n");
  expectDocument(run({"--capture", "1-SIM0001"}), 2,
                 R"({"error_code":2,"error_message":"Failed to login the reader refused the user name or password"})");
  EXPECT_THAT(traceLine(2), HasSubstr(" user=\"admin\" password=mismatch "));

  setVariable("ENROLMENT_READER_CARD_USER", "operator");
  setVariable("ENROLMENT_READER_CARD_PASSWORD", "p@ss w\"rd");
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  EXPECT_THAT(traceLine(2), HasSubstr(" user=\"operator\" password=match "));

  // 32 bytes for the user and 16 for the password are the longest settings accepted.
  scenario(std::string("user \"") + std::string(32, 'u') + "\"\npassword \"" + std::string(16, 'p') + "\"\n");
  setVariable("ENROLMENT_READER_CARD_USER", std::string(32, 'u'));
  setVariable("ENROLMENT_READER_CARD_PASSWORD", std::string(16, 'p'));
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  EXPECT_THAT(traceLine(2), HasSubstr(" password=match serial=\"SIM0001\" zero_padding=yes "));
}

TEST_F(CardEndToEnd, EmptySettingsAreValuesNotDefaults) {
  // A variable that is set but empty must be sent as it is. If it fell back to the default user
  // admin, the simulator would refuse the login.
  scenario("user \"\"\npassword \"\"\n");
  setVariable("ENROLMENT_READER_CARD_USER", "");
  setVariable("ENROLMENT_READER_CARD_PASSWORD", "");
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
}

TEST_F(CardEndToEnd, OverlongSettingsAreRefusedBeforeAnyLogin) {
  // This password has 17 bytes, one too many. The error names the variable and the limit but does
  // not show the value.
  const std::string password = "s3cr3t-0123456789";
  setVariable("ENROLMENT_READER_CARD_PASSWORD", password);
  const ToolRun refused = run({"--capture", "1-SIM0001"});
  expectDocument(
      refused, 2,
      R"({"error_code":2,"error_message":"Card reader login setting ENROLMENT_READER_CARD_PASSWORD is longer than 16 bytes"})");
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_Cleanup"));

  // Both settings are too long now, yet listing succeeds, because it needs no login and does not
  // check them.
  setVariable("ENROLMENT_READER_CARD_USER", std::string(33, 'u'));
  expectDocument(run({"--list", "card"}), 0, defaultList);
}

TEST_F(CardEndToEnd, ThePasswordNeverShows) {
  const std::string password = "Zq9-secret";
  // The failure is placed after the login, so the password has already been used when the error
  // document and the rest of the trace are written.
  scenario("password \"" + password + "\"\nfail USB_SDK_GetDeviceConfig\n");
  setVariable("ENROLMENT_READER_CARD_PASSWORD", password);
  const ToolRun failed = run({"--capture", "1-SIM0001"});
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_THAT(failed.out + failed.err, Not(HasSubstr(password)));
  for (const std::string& line : trace()) {
    EXPECT_THAT(line, Not(HasSubstr(password)));
  }
}

TEST_F(CardEndToEnd, TextsJsonMustEscapeGiveOneValidDocument) {
  // The simulator decodes these escapes, so the tool receives a control character and two bytes
  // that are not valid UTF-8.
  scenario(R"(device vendor="q\"b\\s\x01\n" description="\xFF\xFE bytes" serial="a\"b"
)");
  const ToolRun listed = run({"--list", "card"});
  ASSERT_EQ(listed.exitCode, 0);
  expectDocument(
      listed, 0,
      R"({"devices":[{"description":"\ufffd\ufffd bytes","id":"1-a\"b","type":"card","vendor":"q\"b\\s\u0001\n"}]})");
  Json::Value parsed;
  // Parsing the output with a JSON library checks its validity independently of the expected text
  // above.
  EXPECT_TRUE(Json::Reader().parse(listed.out, parsed));
}

TEST_F(CardEndToEnd, ListingStopsTheSdkBeforePrintingAndCaptureAfter) {
  const ToolRun listed = runWithOutputToFile({"--list", "card"});
  expectDocument(listed, 0, defaultList);
  // With the output going to a file, the trace records how many bytes had been written when the
  // SDK stopped. Zero means that the list was printed after the cleanup.
  EXPECT_EQ(trace().back(), "USB_SDK_Cleanup stdout_bytes=0 -> 1");

  const ToolRun captured = runWithOutputToFile({"--capture", "1-SIM0001"});
  expectDocument(captured, 0, R"({"card_id":"0012345678"})");
  // A capture prints while the SDK is still running, so the whole document is already in the file
  // at the cleanup.
  EXPECT_EQ(trace().back(), "USB_SDK_Cleanup stdout_bytes=" + std::to_string(captured.out.size()) + " -> 1");
}

TEST_F(CardEndToEnd, FailuresStopTheSdkBeforeTheErrorIsPrinted) {
  // The cases fail at different points: in the enumeration, the login or the read, on an id
  // refused before the enumeration, and on a type refused after the logout. A scenario of just a
  // comment leaves the default reader attached.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"fail USB_SDK_EnumDevice", {"--list", "card"}},
      {"fail USB_SDK_EnumDevice", {"--capture", "1-SIM0001"}},
      {"fail USB_SDK_Login", {"--capture", "1-SIM0001"}},
      {"fail USB_SDK_GetDeviceConfig", {"--capture", "1-SIM0001"}},
      {"no_devices", {"--capture", "1-" + std::string(49, 'S')}},
      {"no_devices", {"--capture", "1-SIM0001"}},
      {"# the default reader", {"--capture", "1-SIM0001", "-w", "37"}}};
  for (const auto& [failing, arguments] : cases) {
    scenario(failing + "\n");
    const ToolRun failed = runWithOutputToFile(arguments);
    EXPECT_EQ(failed.exitCode, 2) << failing;
    const std::vector<std::string> names = calls();
    EXPECT_EQ(std::count(names.begin(), names.end(), "USB_SDK_Cleanup"), 1) << failing;
    // An error document waits for the cleanup even in a capture, whose successful result is
    // printed before it.
    EXPECT_EQ(trace().back(), "USB_SDK_Cleanup stdout_bytes=0 -> 1") << failing;
  }
}

// The built tool's frames, searched by the simulator at every call: before the login the
// settings hold the password (where the compiler lets the scan see them), while USB_SDK_Login
// runs the login record alone, as its one copy, and after it nothing. At cleanup the frames of
// the capture have ended; their bytes may linger in the gaps of the frames that took their place.
TEST_F(CardEndToEnd, NoCopyOfThePasswordOutlivesTheLogin) {
  scenario("scan_login_records\n");
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  EXPECT_THAT(callsWithField("login_password"),
              ElementsAre("USB_SDK_Init absent", AnyOf("USB_SDK_EnumDevice held", "USB_SDK_EnumDevice zero"),
                          "USB_SDK_Login held", "USB_SDK_SetDeviceConfig zero", "USB_SDK_GetDeviceConfig zero",
                          "USB_SDK_SetDeviceConfig zero", "USB_SDK_Logout zero",
                          AnyOf("USB_SDK_Cleanup absent", "USB_SDK_Cleanup zero")));
  // Only the count at the login is fixed; the entries for other calls are left open.
  EXPECT_THAT(callsWithField("password_copies"), Contains("USB_SDK_Login 1"));
}

// The tool handles none of these signals: each ends a capture that waits in the card read at
// once, before the logout and the cleanup, with no document.
TEST_F(CardEndToEnd, TerminationSignalsEndAWaitingCaptureAtOnce) {
  if (tool().windows()) {
    GTEST_SKIP() << "signals are a matter of POSIX systems";
  }
  // The read waits 20 seconds and the signal is sent after half a second, so the tool is inside
  // the read when it arrives.
  scenario("delay USB_SDK_GetDeviceConfig 20000\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const ToolRun ended = runInterrupted({"--capture", "1-SIM0001"}, {signal, std::chrono::milliseconds(500)});
    // A program ended by a signal is reported as 128 plus its number, for example 128 + 15 = 143
    // for SIGTERM.
    EXPECT_EQ(ended.exitCode, 128 + signal) << signal;
    EXPECT_EQ(ended.out, "") << signal;
    EXPECT_EQ(ended.err, "") << signal;
    // The interrupted read is absent because a trace line includes the call's result, and this
    // call did not return.
    EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Login", "USB_SDK_SetDeviceConfig"))
        << signal;
  }
}
