// The module's three exports (ordinals 1, 2, 3 in BdaExtOrlisk.def), undecorated, with C linkage.
#pragma once

#include <platform/platform.h>

#include "plugin/host_interface.h"

extern "C" {

// Creates an instance for the tuner filter, or returns null when the filter is not one this plug-in
// can drive. `reserved` is not read. The callback must outlive the instance.
bdaext::IBdaExtInterface* BdaExt_CreateInstance2(bdaext::IBdaExtCallback* callback, void* reserved,
                                                 IBaseFilter* filter);

// Destroys an instance returned by BdaExt_CreateInstance2; null is ignored.
void BdaExt_DestroyInstance(bdaext::IBdaExtInterface* instance);

// Writes this plug-in's information record; `reserved` is not read. False, with nothing written,
// for a null record.
bool BdaExt_GetOfflineInfo(void* reserved, bdaext::BdaExtInfo* info);
}
