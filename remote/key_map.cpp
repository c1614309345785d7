// Key lookup: a linear scan in row order, first match wins (two codes share "Play").
#include "remote/key_map.h"

namespace bdaext {

const RemoteKey* FindRemoteKey(std::int32_t code) {
  for (const RemoteKey& key : RemoteKeyMap) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

}  // namespace bdaext
