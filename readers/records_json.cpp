// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/base64.hpp"
#include "readers/capture_data.hpp"
#include "readers/device.hpp"

Json::Value Device::toJson() const {
  Json::Value value;
  value["id"] = id;
  // Every kind other than 0 is written as "card".
  value["type"] = kind != 0 ? "card" : "fingerprint";
  value["vendor"] = vendor;
  value["description"] = description;
  return value;
}

Json::Value CardData::toJson() const {
  Json::Value value;
  value["card_id"] = cardId;
  return value;
}

Json::Value FingerprintData::toJson() const {
  std::string encoded;
  // An empty template skips the encoder and gives an empty "fingerprint" text, so the key is
  // present either way.
  if (!templateData.empty()) {
    base64Encode(templateData.data(), templateData.size(), encoded);
  }
  Json::Value value;
  value["fingerprint"] = encoded;
  // The cast makes the quality a JSON integer.
  value["quality"] = static_cast<Json::Int>(quality);
  return value;
}
