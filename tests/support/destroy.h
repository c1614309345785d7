// Destruction of an instance of the linked-in plug-in, within the tests' bound (see bounded.h).
#pragma once

#include "plugin/exports.h"
#include "tests/support/bounded.h"

namespace fakes {

inline void DestroyWithinBound(bdaext::IBdaExtInterface* instance) {
  DestroyWithinBound(&BdaExt_DestroyInstance, instance);
}

}  // namespace fakes
