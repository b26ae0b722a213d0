/*
 * Checks LpPrintService against a fake lp script. It covers the argument list the service builds
 * and how refusals, missing programs, killed runs and hangs turn into error messages. Last,
 * PrintService() returns the process's LpPrintService until a ScopedPrintService installs another
 * service for its lifetime.
 */
#include "platform/system/PrintService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using platform::LpPrintService;

namespace {

// A stand-in for the `lp` command: a shell script that records its
// arguments one to a line, then behaves as `body` says.
class FakeLp {
public:
    // The folder name carries the process id, so test programs running at the same time do not
    // share a script.
    explicit FakeLp(const std::string& body) {
        folder_ = std::filesystem::temp_directory_path() / ("print-service-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        program_ = (folder_ / "lp").string();
        // The loop's output is redirected into the args file, so each run of the script replaces
        // the arguments of the run before.
        std::ofstream(program_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << ArgsPath() << "'\n"
                                << body << "\n";
        ::chmod(program_.c_str(), 0755);
    }
    ~FakeLp() { std::filesystem::remove_all(folder_); }
    const std::string& Program() const { return program_; }
    std::string ArgsPath() const { return (folder_ / "args").string(); }
    std::string Args() const {
        std::ifstream in(ArgsPath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path folder_;
    std::string program_;
};

}  // namespace

TEST(LpPrintService, SubmitsTheFileWithPrinterAndTitleAsSeparateArguments) {
    FakeLp lp("exit 0");
    LpPrintService service(lp.Program());
    // Names that a shell would act on, or that look like options, are
    // passed through as they are.
    EXPECT_EQ(service.PrintPdf("-x; rm -rf ~", "/tmp/a b.pdf", "Book $(id).djvu"), std::nullopt);
    // Each argument arrives unchanged on its own line, so no shell acted on them. The -- ends the
    // options, so a file name starting with '-' could not be read as one.
    EXPECT_EQ(lp.Args(), "-d\n-x; rm -rf ~\n-t\nBook $(id).djvu\n--\n/tmp/a b.pdf\n");
    // No printer named: the default one; no title: none given.
    EXPECT_EQ(service.PrintPdf("", "/tmp/x.pdf", ""), std::nullopt);
    EXPECT_EQ(lp.Args(), "--\n/tmp/x.pdf\n");
}

TEST(LpPrintService, RefusalsMissingProgramsAndHangsAreReported) {
    struct Case {
        const char* what;
        const char* body;   // null: no program at all
        int timeoutMs;
        const char* expected;
    };
    const Case cases[] = {
        {"refused", "echo 'lp: The printer or class does not exist.' >&2\nexit 1", 30000,
         "the print service refused the job: lp: The printer or class does not exist."},
        {"refused without a word", "exit 2", 30000, "the print service refused the job"},
        {"killed", "kill -9 $$", 30000, "the print service refused the job"},
        {"hangs", "exec sleep 30", 300, "did not answer"},
        {"missing", nullptr, 30000, "there is no print service on this system"},
    };
    // A nonzero exit adds whatever the script wrote to stderr to the message, and a kill by signal
    // counts as a refusal. With a 300 ms limit, the sleeping script is reported as not answering.
    // A path with -missing appended names no program at all.
    for (const Case& c : cases) {
        FakeLp lp(c.body ? c.body : "exit 0");
        LpPrintService service(c.body ? lp.Program() : lp.Program() + "-missing", c.timeoutMs);
        const auto error = service.PrintPdf("Office", "/tmp/x.pdf", "");
        ASSERT_TRUE(error) << c.what;
        EXPECT_NE(error->find(c.expected), std::string::npos) << c.what << ": " << *error;
    }
}

TEST(PrintService, TheInstalledServiceIsTheProcesssUntilItIsRemoved) {
    platform::IPrintService& standard = platform::PrintService();
    EXPECT_NE(dynamic_cast<LpPrintService*>(&standard), nullptr);
    {
        platform::FakePrintService fake;
        platform::ScopedPrintService installed(&fake);
        EXPECT_EQ(&platform::PrintService(), &fake);
        const auto path = std::filesystem::temp_directory_path() / ("print-job-" + std::to_string(::getpid()) + ".pdf");
        std::ofstream(path) << "%PDF-1.4";
        EXPECT_EQ(platform::PrintService().PrintPdf("Office", path.string(), "Book"), std::nullopt);
        // Once refusal is set, PrintPdf returns that text and records no job, which is why only
        // the first call shows in jobs.
        fake.refusal = "out of paper";
        EXPECT_EQ(platform::PrintService().PrintPdf("Office", path.string(), "Book"), "out of paper");
        ASSERT_EQ(fake.jobs.size(), 1u);
        EXPECT_EQ(fake.jobs[0].printer, "Office");
        EXPECT_EQ(fake.jobs[0].title, "Book");
        // The fake keeps the document's bytes as read from the file at the time of printing,
        // before the file is removed.
        EXPECT_EQ(std::string(fake.jobs[0].document.begin(), fake.jobs[0].document.end()), "%PDF-1.4");
        std::filesystem::remove(path);
    }
    // Leaving the scope put the standard service back.
    EXPECT_EQ(&platform::PrintService(), &standard);
}
