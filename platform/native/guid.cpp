// GUID comparison of the Linux platform layer: all 16 bytes, as the platform compares them.
#include <platform/platform.h>

#include <cstring>

bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
