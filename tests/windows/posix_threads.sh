#!/bin/sh
# Compiler launcher for the Wine test program: runs the posix-threads build of the mingw-w64 compiler
# in place of the win32-threads one CMake was given, because the shared fakes use std::mutex and
# std::condition_variable, which the win32-threads libstdc++ of this GCC lacks. The shipping DLL
# keeps the win32-threads compiler. Usage: posix_threads.sh COMPILER ARGS...
compiler=$1
shift
exec "$compiler-posix" "$@"
