// The DLL's own allocation functions: an instance is a block of the process heap while it lives and
// is given back to it when the host destroys it.
#include <gtest/gtest.h>

#include "fakes/fake_host.h"
#include "fakes/tuners.h"
#include "heap_walk.h"
#include "plugin_dll.h"

namespace {

TEST(Heap, AnInstanceIsAProcessHeapBlockUntilItIsDestroyed) {
  fakes::FakeHost host;
  fakes::PinTuner tuner{bdaext::KSPROPSETID_TunerExtA};
  wine_test::Instance instance{&host, &tuner.filter};
  ASSERT_TRUE(instance);
  const void* block = instance.object();
  EXPECT_TRUE(wine_test::IsBlockInUse(GetProcessHeap(), block));

  instance.Destroy();
  EXPECT_FALSE(wine_test::IsBlockInUse(GetProcessHeap(), block));
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
