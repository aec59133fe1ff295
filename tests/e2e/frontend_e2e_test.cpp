// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <gmock/gmock.h>
#include <json/reader.h>

using ::testing::IsEmpty;

namespace {

class FrontEndEndToEnd : public EndToEnd {};

// Code 2, since the command line itself parsed; code 1 is kept for what the parser refuses.
const char* const noCommand = R"({"error_code":2,"error_message":"no command specified, use --list or --capture"})";

} // namespace

TEST_F(FrontEndEndToEnd, WithoutACommandTheRunFailsWithCodeTwo) {
  // Valid options, stray words and unknown options do not amount to a command, alone or together.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"--wiegand", "26"},
                                             {"--libdirs", "C:/sdk/bin;;D:\\lib;"},
                                             {"-d", "/tmp", "-w", "34", "stray", "--unknown=1"}}) {
    expectDocument(run(arguments), 2, noCommand);
    // An empty trace shows that the run ended before it called into either SDK.
    EXPECT_THAT(trace(), IsEmpty());
  }
}

TEST_F(FrontEndEndToEnd, CommandLineFaultsGiveTheParsersMessageWithCodeOne) {
  struct Case {
    std::vector<std::string> arguments;
    const char* json;
  };
  // The whole command line is parsed before a command runs, so a valid "--list card" does not save
  // a later "--capture" without its value. Short and long spellings count as one option when
  // repeated. 99999999999 is beyond a 32-bit integer (at most 2147483647) and gets the same
  // message as a word that is no number.
  const std::vector<Case> cases = {
      {{"--capture"}, R"({"error_code":1,"error_message":"the required argument for option '--capture' is missing"})"},
      {{"--list", "card", "--list", "card"},
       R"({"error_code":1,"error_message":"option '--list' cannot be specified more than once"})"},
      {{"-l", "card", "--list", "fingerprint"},
       R"({"error_code":1,"error_message":"option '--list' cannot be specified more than once"})"},
      {{"--li", "card"},
       R"({"error_code":1,"error_message":"option '--li' is ambiguous and matches '--libdirs', and '--list'"})"},
      {{"--wiegand", "abc", "--capture", "1-SIM0001"},
       R"({"error_code":1,"error_message":"the argument ('abc') for option '--wiegand' is invalid"})"},
      {{"-w", "99999999999"},
       R"({"error_code":1,"error_message":"the argument ('99999999999') for option '--wiegand' is invalid"})"},
      {{"--list", "card", "--capture"},
       R"({"error_code":1,"error_message":"the required argument for option '--capture' is missing"})"},
      // The parser names a shortened option as typed in its equal-sign message, and takes the
      // attached value into the name of an ambiguous one.
      {{"--cap="},
       R"({"error_code":1,"error_message":"the argument for option '--cap' should follow immediately after the equal sign"})"},
      {{"--li="},
       R"({"error_code":1,"error_message":"the argument for option '--li' should follow immediately after the equal sign"})"},
      {{"--l=card"},
       R"({"error_code":1,"error_message":"option '--l=card' is ambiguous and matches '--libdirs', and '--list'"})"},
      // An empty value has no ('...') in the message.
      {{"-w", ""}, R"({"error_code":1,"error_message":"the argument for option '--wiegand' is invalid"})"},
      // The next word is the value unless it is one of the four short options alone.
      {{"--list", "-c", "0-0"},
       R"({"error_code":1,"error_message":"the required argument for option '--list' is missing"})"},
      {{"--capture", "-w", "26"},
       R"({"error_code":1,"error_message":"the required argument for option '--capture' is missing"})"},
      // The parser's own formatting never ended on these: the value holds its own placeholder.
      {{"--wiegand", "%value%"},
       R"({"error_code":1,"error_message":"the argument ('%value%') for option '--wiegand' is invalid"})"},
      {{"--wiegand=%prefix%%original_token%"},
       R"({"error_code":1,"error_message":"the argument ('%prefix%%original_token%') for option '--wiegand' is invalid"})"},
  };
  for (const Case& c : cases) {
    expectDocument(run(c.arguments), 1, c.json);
    EXPECT_THAT(trace(), IsEmpty()) << c.json;
  }
}

TEST_F(FrontEndEndToEnd, ListWinsOverCapture) {
  // The capture is given first and names a card reader, so neither the order of the options nor a
  // bad id can explain why the list is made.
  const ToolRun listed = run({"--capture", "1-SIM0001", "--list", "card"});
  EXPECT_EQ(listed.exitCode, 0);
  // The calls prove it: the SDK is started, enumerated and cleaned up, with no call that belongs
  // to a capture.
  EXPECT_THAT(calls(), ::testing::ElementsAre("USB_SDK_Init", "USB_SDK_EnumDevice", "USB_SDK_Cleanup"));
}

// A word after an unknown option is skipped as well, as "yes" is here. "--lis" is accepted because
// it fits only "--list", where "--li" would also fit "--libdirs".
TEST_F(FrontEndEndToEnd, UnknownOptionsAndStrayWordsAreSkipped) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--verbose", "yes", "--list", "card"}, {"word", "--list=card", "-z"}, {"--lis", "card", "--colour=red"}}) {
    const ToolRun listed = run(arguments);
    EXPECT_EQ(listed.exitCode, 0) << arguments.front();
    // The first 12 characters are exactly the opening of a device list; an error document differs
    // from the third on. The devices themselves do not matter here.
    EXPECT_EQ(listed.out.substr(0, 12), R"({"devices":[)");
  }
}

// The class is compared exactly: case, plural, blanks at either end and shortened words all make
// it unknown. The message repeats the value unchanged, blanks included.
TEST_F(FrontEndEndToEnd, UnknownDeviceClassesAreRefusedVerbatim) {
  // Words that look like options are values too, but for the four short options alone.
  for (const std::string value :
       {"Card", "cards", " card", "fingerprint ", "", "finger", "--capture", "-lcard", "-x", "-", "--"}) {
    // None of these values holds a character that JSON escapes, so they can be joined into the
    // expected text as they are.
    expectDocument(run({"--list", value}), 2,
                   R"({"error_code":2,"error_message":"unknown device class ')" + value +
                       R"(', use 'fingerprint' or 'card'"})");
    EXPECT_THAT(trace(), IsEmpty());
  }
}

// The prefix has to be at the very start and include its hyphen: "x1-SIM0001" has it too late, "1"
// and "0" lack the hyphen, and "2-" is no known class. "0-" with nothing behind it is not among
// these, as it does capture.
TEST_F(FrontEndEndToEnd, CaptureIdsWithoutAKnownPrefixAreRefused) {
  for (const std::string id : {"", "x1-SIM0001", "2-0", "-0", "1", "0"}) {
    expectDocument(run({"--capture", id}), 2,
                   R"({"error_code":2,"error_message":"Cannot find device with id )" + id + R"("})");
    EXPECT_THAT(trace(), IsEmpty()) << id;
  }
}

TEST_F(FrontEndEndToEnd, MessagesRoundTripThroughTheJsonText) {
  // The literal is split after \x07 because a hex escape takes every hex digit that follows:
  // "\x07end" would be read as \x7e, a tilde, and "nd".
  for (const std::string& value : {std::string("quote\" back\\slash /"),
                                   std::string("tab\tbell\x07"
                                               "end"),
                                   std::string("caf\xC3\xA9 \xE2\x82\xAC")}) {
    const ToolRun result = run({"--list", value});
    EXPECT_EQ(result.exitCode, 2);
    // Guards the subtraction below, which is unsigned: a shorter output would wrap round to a huge
    // length and hide the real failure.
    ASSERT_GE(result.out.size(), 2 * tool().lineEnd().size());
    // Drops the two line ends behind the document, four bytes for a Windows build and two
    // otherwise, so that the next check can demand a single line of JSON.
    const std::string text = result.out.substr(0, result.out.size() - 2 * tool().lineEnd().size());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(text, parsed)) << text;
    EXPECT_EQ(parsed["error_code"].asInt(), 2);
    // Compared after parsing, so the test holds however the tool spells an escape, as long as the
    // same bytes come back.
    EXPECT_EQ(parsed["error_message"].asString(), "unknown device class '" + value + "', use 'fingerprint' or 'card'");
  }
}
