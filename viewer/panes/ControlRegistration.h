#pragma once
// The control library ships beside the program. At start the program makes
// sure the registry's entry for the control's class names that library, and
// registers it (its own DllRegisterServer) when the entry is missing or
// names a library that is not there, so a fresh machine needs no step of
// its own.

#include <optional>
#include <string>

#include "platform/com/Com.h"

namespace viewer {

// The control library's file name beside the program.
inline constexpr const char* kControlLibraryFile = "libVellora.so";

// programFolder is a host path. S_OK when the class was registered already
// or is now; otherwise the loader's or the registration's failure.
platform::HRESULT EnsureControlRegistered(const std::string& programFolder);

}  // namespace viewer
