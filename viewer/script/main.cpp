// viewer-script: runs a scenario file against the viewer's model with
// scriptable stand-ins for dialogs, panes and the clipboard.
//
//   viewer-script [--reduced] SCRIPT
//
// Prints what failed and ends with "N passed, N failed"; exits 0 when every
// expectation held.

#include "viewer/script/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    bool reduced = false;
    std::optional<fs::path> script;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--reduced") reduced = true;
        else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: viewer-script [--reduced] SCRIPT\n";
            return 0;
        } else if (!script) script = fs::path(argv[i]);
        else {
            std::cerr << "viewer-script: one script at a time\n";
            return 2;
        }
    }
    if (!script) {
        std::cerr << "usage: viewer-script [--reduced] SCRIPT\n";
        return 2;
    }
    std::ifstream in(*script, std::ios::binary);
    if (!in) {
        std::cerr << "viewer-script: cannot read " << script->string() << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();

    // A scratch folder for the run, removed at the end.
    std::random_device rd;
    fs::path scratch = fs::temp_directory_path() / ("viewer-script-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    fs::create_directories(scratch, ec);

    viewer::script::ScriptRunner::Options options;
    options.reduced = reduced;
    options.scriptDir = fs::absolute(*script).parent_path();
    options.scratch = scratch;
    options.defaultProgramFolder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    int failed = 0, passed = 0;
    {
        viewer::script::ScriptRunner runner(options, std::cout);
        runner.RunText(text.str());
        passed = runner.passed();
        failed = runner.failed();
    }
    fs::remove_all(scratch, ec);
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
