// Destruction of an instance of the linked-in plug-in, within the tests' bound (see bounded.h).
#pragma once

#include "tests/support/bounded.h"
#include "plugin/exports.h"

namespace fakes {

inline void DestroyWithinBound(bdaext::IBdaExtInterface* instance) {
  DestroyWithinBound(&BdaExt_DestroyInstance, instance);
}

}  // namespace fakes
