// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/capture_data.hpp"
#include "readers/device.hpp"

#include <gtest/gtest.h>
#include <json/writer.h>

namespace {

// Pins the exact JSON text of device, card and fingerprint records. Tests fill a record, call
// toJson and compare the written line, so a renamed key or changed value type shows up.
// Json::Value keeps object members sorted by key, which is why expected strings are alphabetical
// whatever order the fields were set in.
std::string printed(const Json::Value& value) {
  std::string text = Json::FastWriter().write(value);
  text.pop_back(); // the writer's line feed
  return text;
}

// The three texts share a type, so swapping them still compiles: the order is id, description,
// vendor.
Device device(std::int32_t kind, std::string id, std::string description, std::string vendor) {
  Device record;
  record.kind = kind;
  record.id = std::move(id);
  record.description = std::move(description);
  record.vendor = std::move(vendor);
  return record;
}

} // namespace

TEST(Records, DevicePrintsItsMembersInKeyOrder) {
  EXPECT_EQ(printed(device(0, "0-0", "ABC", "HIKVISION").toJson()),
            R"({"description":"ABC","id":"0-0","type":"fingerprint","vendor":"HIKVISION"})");
  EXPECT_EQ(printed(device(1, "1-S", "D", "V").toJson()),
            R"({"description":"D","id":"1-S","type":"card","vendor":"V"})");
  // Kind 7 prints as "card" just like kind 1, and empty texts keep their keys.
  EXPECT_EQ(printed(device(7, "", "", "").toJson()), R"({"description":"","id":"","type":"card","vendor":""})");
}

TEST(Records, DeviceTextsAreKeptWholeAndEscapedOnlyWhenPrinted) {
  // The explicit length 5 keeps the NUL and the "c" after it; without it the string would end
  // after "b".
  const Device record = device(1, "1-\"x\"", std::string("a\\b\0c", 5), "\n\x01");
  const Json::Value value = record.toJson();
  EXPECT_EQ(value["description"].asString(), std::string("a\\b\0c", 5));
  EXPECT_EQ(printed(value), R"({"description":"a\\b\u0000c","id":"1-\"x\"","type":"card","vendor":"\n\u0001"})");
}

TEST(Records, CardDataPrintsItsNumber) {
  EXPECT_EQ(printed(CardData{"0012345678"}.toJson()), R"({"card_id":"0012345678"})");
  EXPECT_EQ(printed(CardData{""}.toJson()), R"({"card_id":""})");
}

TEST(Records, FingerprintDataPrintsBase64AndUnsignedQuality) {
  FingerprintData data;
  data.templateData = {'M', 'a', 'n'};
  // As a signed byte, 255 would print as -1.
  data.quality = 255;
  EXPECT_EQ(printed(data.toJson()), R"({"fingerprint":"TWFu","quality":255})");

  data.templateData.clear();
  data.quality = 0;
  EXPECT_EQ(printed(data.toJson()), R"({"fingerprint":"","quality":0})");
}
