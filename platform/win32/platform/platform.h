// The Windows build takes the platform's own declarations from mingw-w64's installed headers.
#pragma once

// clang-format off: the order matters; the kernel-streaming headers build on DirectShow's.
#include <dshow.h>
#include <ks.h>
#include <windows.h>
// ksproxy.h declares IKsObject and KsSynchronousDeviceControl only for DirectShow filter code,
// which it recognises by this macro.
#ifndef __STREAMS__
#define __STREAMS__
#endif
#include <ksproxy.h>
// clang-format on
