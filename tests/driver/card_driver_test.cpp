// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/hikvision_card_reader.hpp"
#include "readers/card/usb_sdk_helpers.hpp"
#include "readers/fingerprint/fpm_sdk.h"
#include "tests/driver/driver_fixture.hpp"
#include "tests/support/failure_message.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <iterator>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Runs HikvisionCardReader inside the test program against the simulated USB SDK and checks the
// values it returns, the message of the exception it throws and the SDK calls it makes. A test
// first writes a scenario, because the simulator reads it when the SDK starts, that is, when a
// reader is constructed. It then lists or captures, and compares the trace of calls with the
// expected order. Destroying the reader is what stops the SDK, so a test that expects
// USB_SDK_Cleanup in the trace must let the reader go out of scope before it reads the calls.
class CardDriver : public DriverTest {
protected:
  /// The message with which a capture from `id` fails, or "no failure".
  static std::string captureFailure(const std::string& id) {
    // The reader is built inside the lambda, so a failing constructor is reported in the same way
    // as a failing capture, and the SDK has been stopped by the time the caller looks at the
    // trace.
    return failureMessage([&] {
      HikvisionCardReader reader;
      reader.capture(id, 34);
    });
  }
};

/// The descriptors this process has open, counted from the system's view of it.
std::size_t openDescriptors() {
  // The iterator holds a descriptor of its own on the directory while it counts, so the result is
  // one higher than without it. That cancels out as long as two results of this function are
  // compared with each other.
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

} // namespace

TEST_F(CardDriver, ListsSupportedReadersInTheSdksOrder) {
  // The second device differs only in its product id and the third only in its vendor id, so both
  // must match for a device to be listed. The first and fourth remain, in the order reported.
  scenario(R"(device vendor_id=0x0483 product_id=0x5750 vendor="V1" description="D1" serial="S1"
device vendor_id=0x0483 product_id=0x5751 vendor="other product" serial="X"
device vendor_id=0x0484 product_id=0x5750 vendor="other vendor" serial="Y"
device vendor_id=0x0483 product_id=0x5750 vendor="V2" description="D2" serial="S2"
)");
  std::vector<Device> devices;
  {
    // The inner scope destroys the reader before the trace is read; without it USB_SDK_Cleanup
    // would be missing from the calls below.
    HikvisionCardReader reader;
    devices = reader.listDevices();
  }
  ASSERT_EQ(devices.size(), 2u);
  // An id is the prefix "1-" followed by the serial number, which is the form capture() accepts.
  EXPECT_EQ(devices[0].id, "1-S1");
  EXPECT_EQ(devices[0].kind, 1);
  EXPECT_EQ(devices[0].vendor, "V1");
  EXPECT_EQ(devices[0].description, "D1");
  EXPECT_EQ(devices[1].id, "1-S2");
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Cleanup"));
}

TEST_F(CardDriver, TextsThatFillTheirFieldsEndAtTheField) {
  // At these lengths the texts leave no room for a terminating NUL in their fields. A copy that
  // ran on to the next NUL would take in bytes of whatever follows, and the comparisons below
  // would fail.
  const std::string vendor(32, 'V');
  const std::string description(32, 'D');
  const std::string serial(48, 'S');
  scenario("device vendor=\"" + vendor + "\" description=\"" + description + "\" serial=\"" + serial + "\"\n");
  HikvisionCardReader reader;
  const std::vector<Device> devices = reader.listDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].vendor, vendor);
  EXPECT_EQ(devices[0].description, description);
  EXPECT_EQ(devices[0].id, "1-" + serial);
}

TEST_F(CardDriver, FailedEnumerationDiscardsWhatWasCollected) {
  scenario("fail USB_SDK_EnumDevice\nerror_text \"bus gone\"\n");
  // The error is thrown even if the callback has already delivered a device, so a caller gets
  // either the complete list or an exception, not a partial list.
  EXPECT_EQ(failureMessage([] {
              HikvisionCardReader reader;
              reader.listDevices();
            }),
            "Failed to enumerate devices: bus gone");
  // The error code and text are fetched before the cleanup, while the SDK is still running.
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_GetLastError", "USB_SDK_GetErrorMsg",
                                   "USB_SDK_Cleanup"));
}

TEST_F(CardDriver, FailedStartIsNeverCleanedUp) {
  scenario("fail USB_SDK_Init\nerror_code 41\nerror_text \"no driver\"\n");
  // A constructor that throws leaves no object whose destructor could run, so no USB_SDK_Cleanup
  // follows a failed start. The code 41 from USB_SDK_GetLastError is what gets passed on for the
  // text.
  EXPECT_EQ(failureMessage([] { HikvisionCardReader reader; }), "Failed to initialize USB SDK: no driver");
  EXPECT_THAT(trace(), ElementsAre("USB_SDK_Init -> 0", "USB_SDK_GetLastError -> 41",
                                   "USB_SDK_GetErrorMsg code=41 -> \"no driver\""));
}

TEST_F(CardDriver, NullOrEmptyErrorTextEndsTheMessageAtItsPrefix) {
  // The unquoted null makes the SDK return no text at all. Building a std::string from a null
  // pointer is undefined, so the reader has to turn it into an empty text first.
  for (const char* text : {"null", "\"\""}) {
    scenario(std::string("fail USB_SDK_Init\nerror_text ") + text + "\n");
    EXPECT_EQ(failureMessage([] { HikvisionCardReader reader; }), "Failed to initialize USB SDK: ") << text;
  }
}

TEST_F(CardDriver, CollectorIgnoresMissingPointers) {
  // The ids are those of a supported reader, so a device missing from the collection is due to the
  // null pointer and not to the filter. The zeroed serial number gives the bare id "1-" at the
  // end.
  UsbDeviceInfo info{};
  info.vendorId = USB_CARD_READER_VENDOR_ID;
  info.productId = USB_CARD_READER_PRODUCT_ID;
  CardReaderCollection collection;
  collectCardReader(nullptr, &collection);
  collectCardReader(&info, nullptr);
  EXPECT_TRUE(collection.devices.empty());
  collectCardReader(&info, &collection);
  ASSERT_EQ(collection.devices.size(), 1u);
  EXPECT_EQ(collection.devices[0].id, "1-");
}

TEST_F(CardDriver, EveryCaptureFailureStopsTheSdkOnce) {
  for (const char* failing : {"fail USB_SDK_EnumDevice", "fail USB_SDK_Login", "fail USB_SDK_GetDeviceConfig"}) {
    scenario(std::string(failing) + "\n");
    // Calls of the previous pass must not be counted here, or the count of one cleanup below would
    // fail from the second pass on.
    clearTrace();
    EXPECT_THROW(
        {
          HikvisionCardReader reader;
          reader.capture("1-SIM0001", 34);
        },
        std::runtime_error);
    const std::vector<std::string> names = calls();
    EXPECT_EQ(std::count(names.begin(), names.end(), "USB_SDK_Cleanup"), 1) << failing;
    EXPECT_EQ(names.back(), "USB_SDK_Cleanup") << failing;
  }
}

TEST_F(CardDriver, ALoginReachesOnlyAnAttachedReaderOfTheSameIdsAndSerialNumber) {
  const std::string readers = "device serial=\"A1\"\ndevice serial=\"B2\"\n";
  // An empty scenario stands for the simulator's default reader, SIM0001. The id must match a
  // whole serial number: "1-A2" fails beside A1 and B2, and "1-" succeeds only where the attached
  // serial number is itself empty.
  const struct {
    std::string scenario;
    std::string id;
    std::string failure;
  } cases[] = {
      {"", "1-SIM0001", "no failure"},
      {readers, "1-B2", "no failure"},
      {readers, "1-A2", "Failed to login no such device"},
      {readers, "1-", "Failed to login no such device"},
      {"device serial=\"\"\n", "1-", "no failure"},
      {"no_devices\n", "1-SIM0001", "Failed to login no such device"},
      {"device vendor_id=0x0484 serial=\"SIM0001\"\n", "1-SIM0001", "Failed to login no such device"},
      {"device product_id=0x5751 serial=\"SIM0001\"\n", "1-SIM0001", "Failed to login no such device"},
      // A serial number ends at its first NUL, as in the device's own field.
      {"device serial=\"AB\\0CD\"\n", "1-AB", "no failure"},
      // Without the device there is nothing to check the password against.
      {"no_devices\npassword \"other\"\n", "1-SIM0001", "Failed to login no such device"},
      {"device serial=\"A1\"\npassword \"other\"\n", "1-A1",
       "Failed to login the reader refused the user name or password"},
      {"no_devices\nno_device_error_text \"device unplugged\"\n", "1-SIM0001", "Failed to login device unplugged"},
      {"no_devices\nno_device_error_text null\n", "1-SIM0001", "Failed to login "},
      // The failure of the scenario's error_text is another one.
      {"no_devices\nerror_text \"E\"\n", "1-SIM0001", "Failed to login no such device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario + c.id);
    scenario(c.scenario);
    EXPECT_EQ(captureFailure(c.id), c.failure);
  }
}

TEST_F(CardDriver, ALoginToAMissingReaderFailsWithTheScenariosCode) {
  // The scenario gives the code in hexadecimal and the trace shows it in decimal: 0x2A is 2 * 16 +
  // 10 = 42. Only the code is changed, so the message keeps its default text.
  scenario("no_devices\nno_device_error_code 0x2A\n");
  EXPECT_EQ(captureFailure("1-SIM0001"), "Failed to login no such device");
  EXPECT_THAT(trace(), ::testing::Contains("USB_SDK_GetLastError -> 42"));
  EXPECT_THAT(calls(), ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Login", "USB_SDK_GetLastError",
                                   "USB_SDK_GetErrorMsg", "USB_SDK_Cleanup"));
}

TEST_F(CardDriver, ADelayedCardReadAnswersOnlyAfterItsWait) {
  using Clock = std::chrono::steady_clock;
  // A steady clock is not moved by adjustments of the system time, which could otherwise make the
  // measured wait too short.
  const auto elapsed = [](auto&& operation) {
    const Clock::time_point start = Clock::now();
    operation();
    return Clock::now() - start;
  };
  scenario("delay USB_SDK_GetDeviceConfig 300\n");
  // Only the lower bound is checked, since a busy machine may take any amount of time longer.
  EXPECT_GE(elapsed([&] { EXPECT_EQ(captureFailure("1-SIM0001"), "no failure"); }), std::chrono::milliseconds(300));

  // A reader that gives up after its own wait.
  scenario("delay USB_SDK_GetDeviceConfig 300\nfail USB_SDK_GetDeviceConfig\nerror_text \"timed out\"\n");
  // The delay applies to a failing call as well: the wait passes first, then the failure is
  // returned.
  EXPECT_GE(elapsed([&] { EXPECT_EQ(captureFailure("1-SIM0001"), "Failed to capture card timed out"); }),
            std::chrono::milliseconds(300));
}

TEST_F(CardDriver, AScenarioFaultOfEitherHalfFailsBothHalves) {
  // Some of these lines concern the card calls and others the fingerprint calls, yet each must
  // stop both. Among the refused waits are -1 and 3600001 milliseconds, just over an hour.
  for (const char* text :
       {"colour blue\n", "fpm_colour 3\n", "error_code zz\n", "fpm_open zz\n", "no_device_error_code 0\n",
        "no_device_error_text text\n", "delay USB_SDK_Login\n", "delay USB_SDK_Login -1\n",
        "delay USB_SDK_Login 3600001\n", "delay \"USB_SDK_Login\" 5\n", "delay call=USB_SDK_Login 5\n",
        "delay USB_SDK_Colour 5\n", "delay fpm_colour 5\n", "delay fpm_enrol 1 2\n"}) {
    scenario(text);
    EXPECT_THAT(failureMessage([] { HikvisionCardReader reader; }),
                ::testing::StartsWith("Failed to initialize USB SDK: scenario "))
        << text;
    // The fingerprint functions return nonzero on failure. After the failed open, the later calls
    // have to fail too, though the buffer has its full size.
    EXPECT_NE(fpm_open(), 0) << text;
    std::string information(FPM_DEVICE_INFO_SIZE, '\0');
    EXPECT_NE(fpm_device_info(&information[0]), 0) << text;
    EXPECT_NE(fpm_set_collect_times(1), 0) << text;
  }
}

// The password is in the login record only while USB_SDK_Login runs: the simulator searches its
// callers' frames for the record at every call, so one filled before an enumeration that fails,
// or left after the login, shows as "held", and a copy kept beside the record during the login
// (the settings' own, wiped only after the call) as a second one.
TEST_F(CardDriver, NoCopyOfThePasswordOutlivesTheLogin) {
  const struct {
    const char* failing;
    std::vector<std::string> seen;
    std::vector<std::string> copiesDuringLogin;
  } cases[] = {
      // Before the login the settings hold it; from the login on the record alone, then nothing.
      {"",
       {"USB_SDK_EnumDevice held", "USB_SDK_Login held", "USB_SDK_SetDeviceConfig zero", "USB_SDK_GetDeviceConfig zero",
        "USB_SDK_SetDeviceConfig zero", "USB_SDK_Logout zero"},
       {"USB_SDK_Login 1"}},
      {"fail USB_SDK_Login\n",
       {"USB_SDK_EnumDevice held", "USB_SDK_Login held", "USB_SDK_GetLastError zero", "USB_SDK_GetErrorMsg zero"},
       {"USB_SDK_Login 1"}},
      {"fail USB_SDK_EnumDevice\n",
       {"USB_SDK_EnumDevice held", "USB_SDK_GetLastError held", "USB_SDK_GetErrorMsg held"},
       {}},
  };
  for (const auto& each : cases) {
    scenario(std::string("scan_login_records\n") + each.failing);
    clearTrace();
    // Two of the cases throw. The reader is destroyed while the exception unwinds, so the cleanup
    // is already in the trace when it is read below.
    try {
      HikvisionCardReader reader;
      reader.capture("1-SIM0001", 34);
    } catch (const std::runtime_error&) {
    }
    std::vector<std::string> seen = callsWithField("login_password");
    // The checks below take the first and last entry and the range between them, which needs at
    // least two entries; hence an assertion that ends the test.
    ASSERT_GE(seen.size(), 2u) << each.failing;
    // Outside the capture no record need be left; none may hold the password.
    EXPECT_THAT(seen.front(), ::testing::StartsWith("USB_SDK_Init ")) << each.failing;
    EXPECT_THAT(seen.back(), ::testing::StartsWith("USB_SDK_Cleanup ")) << each.failing;
    EXPECT_THAT(seen.front() + " " + seen.back(), ::testing::Not(::testing::HasSubstr("held"))) << each.failing;
    EXPECT_THAT(std::vector<std::string>(seen.begin() + 1, seen.end() - 1), ElementsAreArray(each.seen))
        << each.failing;
    std::vector<std::string> copies = callsWithField("password_copies");
    // Keeps only the entries that start with "USB_SDK_Login ", because rfind with position 0
    // matches at the start alone. When the enumeration fails there is no login, and the list must
    // be empty.
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [](const std::string& call) { return call.rfind("USB_SDK_Login ", 0) != 0; }),
                 copies.end());
    EXPECT_THAT(copies, ElementsAreArray(each.copiesDuringLogin)) << each.failing;
  }
}

TEST_F(CardDriver, TheSdkLogIsClosedWhenTheSdkStops) {
  scenario("log_file \"" + directory() + "/sdk.log\"\n");
  // Taken before a reader exists, so descriptors that the test program holds anyway do not affect
  // the comparison.
  const std::size_t before = openDescriptors();
  std::size_t whileRunning = 0;
  {
    HikvisionCardReader reader;
    reader.capture("1-SIM0001", 34);
    whileRunning = openDescriptors();
  }
  // The log must be the only descriptor gained; another one kept open by the reader would break
  // the equality as well.
  EXPECT_EQ(whileRunning, before + 1);
  EXPECT_EQ(openDescriptors(), before);
}
