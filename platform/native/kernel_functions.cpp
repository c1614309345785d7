// The plug-in's thread, event, wait and time functions on the Linux build: each goes to this layer's
// own (kernel_objects.cpp, threads.cpp, module.cpp) unless a replacement table is installed, as the
// simulator does to run the plug-in on its own clock. Reading the table is one atomic load.
#include <platform/kernel_functions.h>
#include <platform/native_hooks.h>

#include <atomic>

namespace native {
namespace own {

// This layer's own (kernel_objects.cpp, threads.cpp, module.cpp).
#define BDAEXT_OWN_DECLARATION(result, name, parameters, arguments) result name parameters;
#define BDAEXT_OWN_DECLARATION_ENDING(result, name, parameters, arguments) [[noreturn]] result name parameters;
BDAEXT_KERNEL_FUNCTIONS(BDAEXT_OWN_DECLARATION, BDAEXT_OWN_DECLARATION_ENDING)
#undef BDAEXT_OWN_DECLARATION
#undef BDAEXT_OWN_DECLARATION_ENDING

}  // namespace own

namespace {

#define BDAEXT_OWN_ENTRY(result, name, parameters, arguments) &own::name,
const platform::KernelFunctions kOwnFunctions = {BDAEXT_KERNEL_FUNCTIONS(BDAEXT_OWN_ENTRY, BDAEXT_OWN_ENTRY)};
#undef BDAEXT_OWN_ENTRY

// Never null: it starts at the own table, and SetKernelFunctions turns null into that table.
std::atomic<const platform::KernelFunctions*> g_functions{&kOwnFunctions};

// The acquire load pairs with the release store in SetKernelFunctions, so a caller that sees a new
// table also sees the entries written before it was installed.
const platform::KernelFunctions& Functions() { return *g_functions.load(std::memory_order_acquire); }

}  // namespace

// Gives the own table even while a replacement is installed, so a replacement can call through it
// without coming back to itself.
const platform::KernelFunctions& OwnKernelFunctions() { return kOwnFunctions; }

// Keeps the pointer and copies nothing, so the table must stay alive until another is set and no
// call is still using it.
void SetKernelFunctions(const platform::KernelFunctions* functions) {
  g_functions.store(functions != nullptr ? functions : &kOwnFunctions, std::memory_order_release);
}

}  // namespace native

// The platform's functions, each to the table in force.
#define BDAEXT_FORWARD(result, name, parameters, arguments) \
  result name parameters { return native::Functions().name arguments; }
// A replacement must end the thread as the platform's does; if it returned, this layer's own does.
#define BDAEXT_FORWARD_ENDING(result, name, parameters, arguments) \
  result name parameters {                                         \
    native::Functions().name arguments;                            \
    native::own::name arguments;                                   \
  }
BDAEXT_KERNEL_FUNCTIONS(BDAEXT_FORWARD, BDAEXT_FORWARD_ENDING)
#undef BDAEXT_FORWARD
#undef BDAEXT_FORWARD_ENDING
