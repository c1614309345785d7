// The recording's capture on its own: the device section as detection asked (pins by their place,
// property sets in the order asked, one answer per property, the last), the filter requests made
// before creation returned, and each event's stream and time from the start of creation.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "device/property_sets.h"
#include "tools/probe_capture/recording_capture.h"

namespace {

using tools::DriverRequest;

DriverRequest Query(int pin, const GUID& set, DWORD id, DWORD support, HRESULT result) {
  DriverRequest request;
  request.kind = DriverRequest::Kind::QuerySupported;
  request.pin = pin;
  request.set = set;
  request.id = id;
  request.support = support;
  request.result = result;
  return request;
}

DriverRequest DeviceControl(std::uint8_t first) {
  DriverRequest request;
  request.kind = DriverRequest::Kind::DeviceControl;
  request.sent = {first, 0, 0, 0};
  return request;
}

TEST(RecordingCapture, TheDeviceAsDetectionAskedIt) {
  probe_capture::RecordingCapture capture(std::this_thread::get_id());
  capture.CreationStarts(10);
  capture.PinHanded(0);
  capture.PinHanded(2);  // pin 1 handed by an enumerator the probe did not see
  capture.PinDirection(0, S_OK, PINDIR_INPUT);
  capture.PinDirection(2, E_FAIL, PINDIR_OUTPUT);
  capture.PropertySetAnswer(0, S_OK);
  capture.PropertySetAnswer(-2, S_OK);  // a pin of no known place
  const GUID& a = bdaext::KSPROPSETID_TunerExtA;
  const GUID& b = bdaext::KSPROPSETID_TunerExtB;
  capture.Request(Query(0, b, bdaext::TUNEREXT_DISEQC, 0, E_NOTIMPL), 11, 0);
  capture.Request(Query(0, a, bdaext::TUNEREXT_PROP1, KSPROPERTY_SUPPORT_SET, S_OK), 11, 0);
  capture.Request(Query(0, a, bdaext::TUNEREXT_DISEQC, KSPROPERTY_SUPPORT_SET, S_OK), 11, 0);
  capture.Request(Query(0, a, bdaext::TUNEREXT_PROP1, KSPROPERTY_SUPPORT_GET, S_OK), 12, 0);  // asked again
  capture.Request(Query(-2, a, bdaext::TUNEREXT_DISEQC, KSPROPERTY_SUPPORT_SET, S_OK), 12, 0);
  capture.KsObjectAnswer(S_OK);
  capture.ObjectHandle(INVALID_HANDLE_VALUE);

  const tools::Recording recording = capture.recording();
  const tools::RecordedDevice& device = recording.device;
  ASSERT_EQ(3u, device.pins.size());
  EXPECT_EQ(PINDIR_INPUT, device.pins[0].direction);
  EXPECT_EQ(S_OK, device.pins[0].propertySetAnswer);
  EXPECT_FALSE(device.pins[1].direction || device.pins[1].propertySetAnswer);
  EXPECT_FALSE(device.pins[2].direction);  // QueryDirection failed
  ASSERT_EQ(2u, device.pins[0].sets.size());
  EXPECT_TRUE(device.pins[0].sets[0].set == b);
  EXPECT_TRUE(device.pins[0].sets[1].set == a);
  const std::vector<tools::RecordedQuery>& queries = device.pins[0].sets[1].queries;
  ASSERT_EQ(2u, queries.size());
  EXPECT_EQ(bdaext::TUNEREXT_PROP1, queries[0].id);
  EXPECT_EQ(static_cast<DWORD>(KSPROPERTY_SUPPORT_GET), queries[0].support);
  EXPECT_EQ(bdaext::TUNEREXT_DISEQC, queries[1].id);
  EXPECT_EQ(S_OK, device.ksObjectAnswer);
  EXPECT_FALSE(device.kernelHandle);       // INVALID_HANDLE_VALUE is no handle
  EXPECT_EQ(4u, recording.events.size());  // the unknown pin's request is not among them
}

TEST(RecordingCapture, EventsHaveTheirStreamAndTimeFromCreation) {
  probe_capture::RecordingCapture capture(std::this_thread::get_id());
  capture.CreationStarts(100);
  capture.Request(DeviceControl(1), 100.5, 0.5);
  tools::HostAction created;
  created.kind = tools::HostAction::Kind::Create;
  created.result = true;
  capture.Host(created, 99.9);  // read a moment before the start: never before it
  capture.CreationReturned();
  std::thread worker([&] { capture.Request(DeviceControl(2), 201, 0); });
  worker.join();
  capture.Request(DeviceControl(3), 250, 68.9);

  const tools::Recording recording = capture.recording();
  ASSERT_EQ(1u, recording.device.filterRequests.size());  // made before creation returned
  EXPECT_EQ(1, recording.device.filterRequests[0].sent[0]);
  struct Expected {
    tools::Stream stream;
    double timeMs;
    std::optional<double> heldMs;  // a request's, as the driver held it; a host action has none
  };
  const Expected expected[] = {{tools::Stream::Host, 0.5, 0.5},
                               {tools::Stream::Host, 0, std::nullopt},
                               {tools::Stream::Worker, 101, 0},
                               {tools::Stream::Host, 150, 68.9}};
  ASSERT_EQ(std::size(expected), recording.events.size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].stream, recording.events[i].stream);
    EXPECT_DOUBLE_EQ(expected[i].timeMs, recording.events[i].timeMs);
    EXPECT_EQ(expected[i].heldMs, recording.events[i].heldMs);
  }
}

}  // namespace
