// The fakes' remote reads as the tools and the tests rely on them: a short read writes exactly the
// bytes the driver says it returned, on the pin road into the value's second word, on the filter road
// into the 4-byte reply; a failed read writes nothing. The plug-in presets the buffer, so a byte too
// many or too few would show a key where the driver wrote none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "device/property_sets.h"
#include "fakes/bytes.h"
#include "fakes/fake_filter_driver.h"
#include "fakes/fake_property_set.h"

namespace {

using fakes::Bytes;
using fakes::RemoteReport;

constexpr std::uint8_t kPreset = 0xAA;
// Every byte of the code differs from the preset and from the others, so that each one shows.
constexpr std::uint32_t kCode = 0x44332211;
const Bytes kCodeBytes = {0x11, 0x22, 0x33, 0x44};

struct ShortRead {
  ULONG returned;       // what the driver says it returned
  std::size_t written;  // how many of the code's bytes reach the buffer
};

// Pin road: the 8-byte value, the code in its second word.
TEST(FakeRemoteReads, PinRoadWritesOnlyTheCodesBytesThatTheReadReturned) {
  const ShortRead reads[] = {{0, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {RemoteReport::kWholeReport, 4}};
  for (const ShortRead& read : reads) {
    SCOPED_TRACE("returned " + std::to_string(read.returned));
    fakes::FakePropertySet pin;
    pin.ScriptRemote({{S_OK, kCode, read.returned}});
    Bytes value(8, kPreset);
    DWORD returned = 0xDEAD;
    ASSERT_EQ(pin.Get(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE, value.data(), 8, value.data(), 8,
                      &returned),
              S_OK);
    Bytes expected(8, kPreset);
    std::copy_n(kCodeBytes.begin(), read.written, expected.begin() + 4);
    EXPECT_EQ(fakes::Hex(value), fakes::Hex(expected));
    EXPECT_EQ(returned, std::min<ULONG>(read.returned, 8));
  }
}

TEST(FakeRemoteReads, PinRoadFailedReadWritesNothing) {
  fakes::FakePropertySet pin;
  pin.ScriptRemote({{E_FAIL, kCode}});
  Bytes value(8, kPreset);
  DWORD returned = 0xDEAD;
  EXPECT_EQ(
      pin.Get(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE, value.data(), 8, value.data(), 8, &returned),
      E_FAIL);
  EXPECT_EQ(fakes::Hex(value), fakes::Hex(Bytes(8, kPreset)));
  EXPECT_EQ(returned, 0xDEADu);
}

// Filter road: the code is the whole 4-byte reply.
TEST(FakeRemoteReads, FilterRoadWritesOnlyTheBytesThatTheReadReturned) {
  const ShortRead reads[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {RemoteReport::kWholeReport, 4}};
  for (const ShortRead& read : reads) {
    SCOPED_TRACE("returned " + std::to_string(read.returned));
    fakes::FakeFilterDriver driver;
    driver.ScriptRemoteReports({{S_OK, kCode, read.returned}});
    Bytes input = fakes::GuidBytes(bdaext::KSPROPSETID_FilterRemote);
    input.resize(24, 0);
    Bytes reply(4, kPreset);
    ULONG returned = 0xDEAD;
    ASSERT_EQ(driver.Handle(0, input.data(), static_cast<ULONG>(input.size()), reply.data(), 4, &returned), S_OK);
    Bytes expected(4, kPreset);
    std::copy_n(kCodeBytes.begin(), read.written, expected.begin());
    EXPECT_EQ(fakes::Hex(reply), fakes::Hex(expected));
    EXPECT_EQ(returned, read.written);
  }
}

TEST(FakeRemoteReads, FilterRoadFailedReadWritesNothing) {
  fakes::FakeFilterDriver driver;
  driver.ScriptRemoteReports({{E_FAIL, kCode}});
  Bytes input = fakes::GuidBytes(bdaext::KSPROPSETID_FilterRemote);
  input.resize(24, 0);
  Bytes reply(4, kPreset);
  ULONG returned = 0xDEAD;
  EXPECT_EQ(driver.Handle(0, input.data(), static_cast<ULONG>(input.size()), reply.data(), 4, &returned), E_FAIL);
  EXPECT_EQ(fakes::Hex(reply), fakes::Hex(Bytes(4, kPreset)));
  EXPECT_EQ(returned, 0xDEADu);
}

}  // namespace
