// vellora-regsvr: registers or unregisters a self-registering library, as
// regsvr32 does: loads it, finds DllRegisterServer (or DllUnregisterServer
// with /u) and calls it.
//
//   vellora-regsvr [/u] [/s] LIBRARY
//
// LIBRARY is a Windows path ("C:\...\Vellora.dll") or a host path. Exit
// status: 0 done, 1 bad arguments, 3 the library did not load, 4 it has no
// such entry point, 5 the entry point failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/Com.h"
#include "platform/modules/LastError.h"
#include "platform/modules/ModuleLoader.h"

using namespace platform;

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "/u" || arg == "-u") unregister = true;
        else if (arg == "/s" || arg == "-s") silent = true;
        else if (library.empty()) library = arg;
        else library.clear(), i = argc;   // more than one library
    }
    if (library.empty()) {
        std::fprintf(stderr, "usage: vellora-regsvr [/u] [/s] LIBRARY\n");
        return 1;
    }
    // A host path is taken through the drive map like any other file.
    std::string path = library.front() == '/' ? WindowsPathOf(library) : library;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        std::fprintf(stderr, "%s: cannot load (error %u)\n", library.c_str(), static_cast<unsigned>(GetLastError()));
        return 3;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, entry));
    if (!call) {
        std::fprintf(stderr, "%s: no %s\n", library.c_str(), entry);
        return 4;
    }
    HRESULT hr = call();
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s: %s failed with 0x%08X\n", library.c_str(), entry, static_cast<unsigned>(hr));
        return 5;
    }
    if (!silent) std::printf("%s succeeded in %s.\n", entry, path.c_str());
    return 0;
}
