// What the fuzz targets share: a check that stops the run with a message (libFuzzer keeps the input
// that broke it), and the plug-in's instance as a value with RAII destruction.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"

namespace fuzz {

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// An instance from BdaExt_CreateInstance2, destroyed with BdaExt_DestroyInstance.
class Instance {
 public:
  explicit Instance(bdaext::IBdaExtInterface* instance) : instance_(instance) {}
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() { BdaExt_DestroyInstance(instance_); }

  bdaext::CExtApiOrlisk* get() const { return static_cast<bdaext::CExtApiOrlisk*>(instance_); }
  explicit operator bool() const { return instance_ != nullptr; }

 private:
  bdaext::IBdaExtInterface* instance_;
};

}  // namespace fuzz
