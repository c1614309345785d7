// The stand-in ksproxy.ax itself: KsSynchronousDeviceControl reaches the device of the handle with the
// caller's buffers and lengths as given, and refuses a handle it did not open or has closed, as the
// kernel refuses a stale handle; a plug-in that kept using its device after closing would otherwise
// be told that its request went through.
#include <gtest/gtest.h>

#include <platform/platform.h>

#include "standin_ksproxy.h"

namespace {

struct Seen {
  int calls = 0;
  ULONG ioControl = 0;
  void* in = nullptr;
  ULONG inLength = 0;
  void* out = nullptr;
  ULONG outLength = 0;
  ULONG* bytesReturned = nullptr;
};

HRESULT Record(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
               ULONG* bytesReturned) {
  Seen& seen = *static_cast<Seen*>(context);
  seen = Seen{seen.calls + 1, ioControl, in, inLength, out, outLength, bytesReturned};
  return S_FALSE;  // an answer of the device's own, so that it shows it came from here
}

TEST(StandInKsProxy, ADeviceCallReachesTheDeviceWithTheCallersArguments) {
  Seen seen;
  HANDLE device = StandInKsOpenDevice(&Record, &seen);
  ASSERT_NE(device, nullptr);
  char in[24] = {};
  char out[8] = {};
  ULONG returned = 0;
  EXPECT_EQ(KsSynchronousDeviceControl(device, IOCTL_KS_PROPERTY, in, sizeof(in), out, sizeof(out), &returned),
            S_FALSE);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.ioControl, static_cast<ULONG>(IOCTL_KS_PROPERTY));
  EXPECT_EQ(seen.in, in);
  EXPECT_EQ(seen.inLength, sizeof(in));
  EXPECT_EQ(seen.out, out);
  EXPECT_EQ(seen.outLength, sizeof(out));
  EXPECT_EQ(seen.bytesReturned, &returned);
  EXPECT_TRUE(StandInKsCloseDevice(device));
}

TEST(StandInKsProxy, AHandleItDidNotOpenOrHasClosedIsRefused) {
  Seen seen;
  HANDLE device = StandInKsOpenDevice(&Record, &seen);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(StandInKsCloseDevice(device));
  HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(other, nullptr);
  char out[8] = {};
  ULONG returned = 0;
  for (HANDLE handle : {device, other}) {
    EXPECT_EQ(KsSynchronousDeviceControl(handle, IOCTL_KS_PROPERTY, nullptr, 0, out, sizeof(out), &returned),
              HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(StandInKsCloseDevice(handle));
  }
  EXPECT_EQ(seen.calls, 0);
  CloseHandle(other);
}

}  // namespace
