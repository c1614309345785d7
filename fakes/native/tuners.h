// The ready-made tuners over the Linux platform layer's device handle (fakes/native is on the
// include path of the native tests).
#pragma once

#include "../tuners.h"
