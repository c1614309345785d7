// The three exports. No exception can leave them: the plug-in is built without exceptions and
// allocates with the non-throwing form.
#include "plugin/exports.h"

#include "plugin/ext_api_orlisk.h"

extern "C" {

bdaext::IBdaExtInterface* BdaExt_CreateInstance2(bdaext::IBdaExtCallback* callback, void* /*reserved*/,
                                                 IBaseFilter* filter) {
  return bdaext::CExtApiOrlisk::Create(callback, filter);
}

void BdaExt_DestroyInstance(bdaext::IBdaExtInterface* instance) {
  // Slot 17 with the flag a Microsoft-compiled caller's `delete` passes: destroy, then free.
  if (instance != nullptr) instance->ScalarDeletingDestructor(bdaext::kDestroyAndFree);
}

bool BdaExt_GetOfflineInfo(void* /*reserved*/, bdaext::BdaExtInfo* info) {
  if (info == nullptr) return false;
  *info = bdaext::kPluginInfo;
  return true;
}
}
