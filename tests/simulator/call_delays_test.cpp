// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/usb_sdk.h"
#include "readers/fingerprint/fpm_sdk.h"
#include "simulator/card/card_scenario.hpp"
#include "simulator/fingerprint/fingerprint_scenario.hpp"
#include "tests/driver/driver_fixture.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds delayed{300};
// Far below the delay, far above what an undelayed call of the simulator takes.
constexpr std::chrono::milliseconds prompt{150};

/// One call of each SDK function, with arguments it accepts. The card calls need an SDK that
/// has started, the fingerprint calls a module that is open: each list starts with that call.
struct Calls {
  UsbLoginInfo login{};
  UsbLoginResult loginResult{};
  char information[FPM_DEVICE_INFO_SIZE] = {};
  uint8_t templateBuffer[FPM_TEMPLATE_SIZE] = {};

  std::vector<std::pair<std::string, std::function<void()>>> inOrder() {
    login.size = sizeof login;
    loginResult.size = sizeof loginResult;
    return {
        {"USB_SDK_Init", [] { USB_SDK_Init(); }},
        {"USB_SDK_EnumDevice", [] { USB_SDK_EnumDevice(nullptr, nullptr); }},
        {"USB_SDK_Login", [this] { USB_SDK_Login(&login, &loginResult); }},
        {"USB_SDK_SetDeviceConfig", [] { USB_SDK_SetDeviceConfig(1, USB_COMMAND_STAGE, nullptr, nullptr); }},
        {"USB_SDK_GetDeviceConfig", [] { USB_SDK_GetDeviceConfig(1, USB_COMMAND_READ_CARD, nullptr, nullptr); }},
        {"USB_SDK_GetLastError", [] { USB_SDK_GetLastError(); }},
        {"USB_SDK_GetErrorMsg", [] { USB_SDK_GetErrorMsg(0); }},
        {"USB_SDK_Logout", [] { USB_SDK_Logout(1); }},
        {"USB_SDK_Cleanup", [] { USB_SDK_Cleanup(); }},
        {"fpm_open", [] { fpm_open(); }},
        {"fpm_device_info", [this] { fpm_device_info(information); }},
        {"fpm_set_collect_times", [] { fpm_set_collect_times(1); }},
        {"fpm_set_callback", [] { fpm_set_callback(nullptr); }},
        {"fpm_enrol", [this] { fpm_enrol(templateBuffer); }},
        {"fpm_template_quality", [this] { fpm_template_quality(templateBuffer); }},
    };
  }
};

class CallDelays : public DriverTest {};

} // namespace

// For every call that the simulator lets a scenario delay, from its own lists: `delay CALL 300`
// makes that call wait, and no other.
TEST_F(CallDelays, EachDelayHoldsItsOwnCallAndNoOther) {
  std::vector<std::string> delayable;
  for (const sim::CallNames& calls : {sim::delayableCardCalls(), sim::delayableFingerprintCalls()}) {
    delayable.insert(delayable.end(), calls.begin(), calls.end());
  }
  Calls calls;
  const auto inOrder = calls.inOrder();
  std::map<std::string, bool> covered;
  for (const auto& call : inOrder) {
    covered[call.first] = false;
  }
  for (const std::string& call : delayable) {
    ASSERT_EQ(covered.count(call), 1U) << call << " can be delayed, and this test does not call it";
    covered[call] = true;
  }
  for (const auto& [name, delayableToo] : covered) {
    EXPECT_TRUE(delayableToo) << name << " is called here but cannot be delayed";
  }

  for (const std::string& target : delayable) {
    SCOPED_TRACE("delay " + target);
    scenario("delay " + target + " " + std::to_string(delayed.count()) + "\n");
    for (const auto& [name, invoke] : inOrder) {
      const Clock::time_point start = Clock::now();
      invoke();
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (name == target) {
        EXPECT_GE(took, delayed.count()) << name << " answered at once";
      } else {
        EXPECT_LT(took, prompt.count()) << name << " waited";
      }
    }
  }
}
