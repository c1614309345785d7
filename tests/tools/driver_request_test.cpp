// The driver's request as both tools take it (tools/driver_request/driver_request.h): a pin
// request's value kept as sent (Set) or as the driver left it (Get); a filter request's set and Id
// read from its input's header, and none from an input too short to hold one; two requests alike
// only when every part is, so that the recording folds only idle polls that are the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/property_sets.h"
#include "tools/driver_request/driver_request.h"
#include "tools/request_words/request_names.h"

namespace {

using tools::DriverRequest;
using Kind = DriverRequest::Kind;

// Builds requests through PinRequest and DeviceControlRequest and checks the fields they fill, the
// words that RequestKindText, PinText and RequestKindName give them, and their equality. The tests
// share only this constant and build their own requests, so they can run in any order. Its eight
// bytes all differ, so a value cut short or reordered fails the comparison.
const std::vector<std::uint8_t> kValue = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(DriverRequest, APinRequestKeepsItsValueWhereItsKindPutsIt) {
  struct Case {
    Kind kind;
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> answer;
  };
  const Case cases[] = {
      {Kind::Set, kValue, {}},
      {Kind::Get, {}, kValue},
      {Kind::QuerySupported, {}, {}},
  };
  for (const Case& c : cases) {
    // The same eight bytes go in for each kind, so the kind alone decides where they land: in sent
    // for Set, in answer for Get, in neither for QuerySupported. Checking both vectors in each row
    // also catches a copy into the wrong one.
    const DriverRequest request = tools::PinRequest(c.kind, 2, bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_DISEQC,
                                                    32, kValue.data(), static_cast<DWORD>(kValue.size()));
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.pin, 2);
    EXPECT_EQ(request.set, bdaext::KSPROPSETID_TunerExtB);
    EXPECT_EQ(request.id, static_cast<DWORD>(bdaext::TUNEREXT_DISEQC));
    EXPECT_EQ(request.instanceLength, 32u);
    // The verb tells which row failed, since the rows share these checks.
    EXPECT_EQ(request.sent, c.sent) << tools::RequestVerb(c.kind);
    EXPECT_EQ(request.answer, c.answer) << tools::RequestVerb(c.kind);
  }
  // A null value is no bytes, whatever length came with it.
  EXPECT_TRUE(tools::PinRequest(Kind::Set, 0, bdaext::KSPROPSETID_TunerExtA, 0, 0, nullptr, 8).sent.empty());
}

TEST(DriverRequest, AFilterRequestNamesTheSetAndIdItsInputHolds) {
  // The Id is 7, not 0, so that the 0 expected from the shorter inputs below can only mean that it
  // was not read.
  const bdaext::FilterRequestHeader header{bdaext::KSPROPSETID_FilterMac, 7, 0x00000001};
  const std::uint8_t out[6] = {0, 0x18, 0xBD, 0x5A, 0x18, 0x4D};
  const DriverRequest whole = tools::DeviceControlRequest(IOCTL_KS_PROPERTY, &header, sizeof(header), out, sizeof(out));
  EXPECT_EQ(whole.kind, Kind::DeviceControl);
  EXPECT_EQ(whole.ioControl, static_cast<ULONG>(IOCTL_KS_PROPERTY));
  EXPECT_EQ(whole.set, bdaext::KSPROPSETID_FilterMac);
  EXPECT_EQ(whole.id, 7u);
  // The input is kept whole, its header included, even though the set and Id were also read out of
  // it.
  EXPECT_EQ(whole.sent.size(), sizeof(header));
  EXPECT_EQ(whole.answer, std::vector<std::uint8_t>(out, out + sizeof(out)));
  EXPECT_EQ(tools::RequestKindText(whole), "filter KSPROPSETID_FilterMac");

  // The set alone: no Id.
  const DriverRequest setOnly = tools::DeviceControlRequest(IOCTL_KS_PROPERTY, &header, sizeof(GUID), nullptr, 0);
  // The pointer still leads to the whole header, with 7 right behind the set; only the length of
  // 16 bytes says that the Id is not part of the input.
  EXPECT_EQ(setOnly.set, bdaext::KSPROPSETID_FilterMac);
  EXPECT_EQ(setOnly.id, 0u);
  EXPECT_TRUE(setOnly.answer.empty());
  // Shorter than a set: neither.
  const DriverRequest shorter = tools::DeviceControlRequest(IOCTL_KS_PROPERTY, &header, sizeof(GUID) - 1, nullptr, 0);
  // At 15 bytes, one short of a GUID, the set stays all zero instead of taking the part that is
  // there.
  EXPECT_EQ(shorter.set, GUID{});
  EXPECT_EQ(shorter.id, 0u);
}

TEST(DriverRequest, WhatItIsInWords) {
  EXPECT_EQ(tools::RequestKindText(
                tools::PinRequest(Kind::Get, 1, bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE)),
            "pin 1 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE");
  EXPECT_EQ(tools::RequestKindText(tools::PinRequest(Kind::QuerySupported, tools::kUnknownPin,
                                                     bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_DISEQC)),
            "pin ? QuerySupported KSPROPSETID_TunerExtB:TUNEREXT_DISEQC");
  EXPECT_EQ(tools::PinText(tools::kOnFilter), "filter");
  const char* names[] = {"querySupported", "set", "get", "deviceControl"};
  const Kind kinds[] = {Kind::QuerySupported, Kind::Set, Kind::Get, Kind::DeviceControl};
  // The two arrays are paired by index, so a kind added to one needs its name at the same place in
  // the other, and the 4 raised.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(tools::RequestKindName(kinds[i]), names[i]);
}

TEST(DriverRequest, TwoRequestsAreAlikeOnlyWhenEveryPartIs) {
  // A Get, because the "answer" change below writes answer[7], which exists only while the eight
  // bytes are held there.
  DriverRequest base = tools::PinRequest(Kind::Get, 0, bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE, 32,
                                         kValue.data(), static_cast<DWORD>(kValue.size()));
  base.bytesReturned = 8;
  // Each row changes one field to a value base does not have, such as bytesReturned from 8 to 4. A
  // field added to DriverRequest needs its own row, or an equality that ignores it would go
  // unnoticed.
  const std::pair<const char*, std::function<void(DriverRequest&)>> changes[] = {
      {"kind", [](DriverRequest& r) { r.kind = Kind::Set; }},
      {"pin", [](DriverRequest& r) { r.pin = 1; }},
      {"set", [](DriverRequest& r) { r.set = bdaext::KSPROPSETID_TunerExtB; }},
      {"id", [](DriverRequest& r) { r.id = bdaext::TUNEREXT_DISEQC; }},
      {"instanceLength", [](DriverRequest& r) { r.instanceLength = 16; }},
      {"ioControl", [](DriverRequest& r) { r.ioControl = 1; }},
      {"sent", [](DriverRequest& r) { r.sent = {1}; }},
      {"answer", [](DriverRequest& r) { r.answer[7] = 0; }},
      {"support", [](DriverRequest& r) { r.support = 1; }},
      {"bytesReturned", [](DriverRequest& r) { r.bytesReturned = 4; }},
      {"result", [](DriverRequest& r) { r.result = E_FAIL; }},
  };
  // Without this, an equality that is false for everything would pass the loop below.
  EXPECT_TRUE(base == base);
  for (const auto& [part, change] : changes) {
    // A fresh copy each time keeps the changes from adding up; otherwise the first difference
    // would hide a later part that is not compared.
    DriverRequest other = base;
    change(other);
    EXPECT_FALSE(other == base) << part;
  }
}

}  // namespace
