#pragma once
// A control for the loading fuzz targets: its plug-in is never found, so a
// load exercises only the control's own reading and its property puts.

#include <cstdlib>
#include <string>

#include "control/object/CDjVuCtl.h"
#include "tests/control/host/RecordingPluginAccess.h"

namespace fuzz_support {

inline vellora::PluginLibrary& MissingPlugin() {
    static bool registry = [] {
        // A registry of the fuzzer's own, so no run touches the user's.
        std::string file = "/tmp/vellora-fuzz-registry-" + std::to_string(::getpid());
        setenv("VELLORA_REGISTRY", file.c_str(), 1);
        return true;
    }();
    (void)registry;
    static testing_support::TestPluginEnvironment environment(std::string("Z:\\nonexistent\\Vellora.dll"));
    static vellora::PluginLibrary library(environment);
    return library;
}

}  // namespace fuzz_support
