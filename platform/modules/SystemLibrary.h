#pragma once
// A system library opened on the first call that needs it instead of linked,
// so programs that never use it do not load it (and what it pulls in) at
// start. Names are the host's library file names ("libcurl.so.4").

#include <dlfcn.h>

#include <initializer_list>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

// Opens the first of the files that loads; it stays loaded until the process
// ends. Null when none does.
inline void* OpenSystemLibrary(std::initializer_list<const char*> files) {
    for (const char* file : files)
        if (void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL)) return handle;
    return nullptr;
}

// Points `function` at the library's function `name`; false when it lacks it.
template <class Function>
bool ResolveSystemFunction(void* library, Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace platform
PLATFORM_API_END
