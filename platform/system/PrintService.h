#pragma once
// The system's print service: a finished PDF file is handed to a printer
// the system knows, by its name. The real service submits jobs with the
// `lp` command of the system's printing system; tests install a fake that
// records the jobs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform {

struct PrintJob {
    std::string printer;   // empty: the system's default printer
    std::string title;     // shown in the printer's queue
    std::string path;      // where the file was
    std::vector<std::uint8_t> document;   // the PDF file as it was submitted
};

class IPrintService {
public:
    virtual ~IPrintService() = default;
    // Submits the PDF file at `pdfPath` to `printer` (empty: the default
    // one). The file may be removed once this returns. Answers the error,
    // or nothing when the job was accepted.
    virtual std::optional<std::string> PrintPdf(const std::string& printer, const std::string& pdfPath,
                                                const std::string& title) = 0;
};

// Submits jobs by running the `lp` command (or another program taking the
// same arguments), waiting at most `timeoutMs` for it to accept the job.
class LpPrintService final : public IPrintService {
public:
    explicit LpPrintService(std::string program = "lp", int timeoutMs = 30000)
        : program_(std::move(program)), timeoutMs_(timeoutMs) {}
    std::optional<std::string> PrintPdf(const std::string& printer, const std::string& pdfPath,
                                        const std::string& title) override;

private:
    std::string program_;
    int timeoutMs_;
};

// Keeps every job it is given; refuses them all while `refusal` is set.
class FakePrintService final : public IPrintService {
public:
    std::optional<std::string> PrintPdf(const std::string& printer, const std::string& pdfPath,
                                        const std::string& title) override;
    std::vector<PrintJob> jobs;
    std::optional<std::string> refusal;
};

// The process's print service: the one installed, else the `lp` one.
IPrintService& PrintService();
// Installs a print service for the process (null: back to the `lp` one)
// and answers the one installed before.
IPrintService* SetPrintService(IPrintService* service);

// Installs a print service for as long as the guard lives.
class ScopedPrintService {
public:
    explicit ScopedPrintService(IPrintService* service) : previous_(SetPrintService(service)) {}
    ~ScopedPrintService() { SetPrintService(previous_); }
    ScopedPrintService(const ScopedPrintService&) = delete;
    ScopedPrintService& operator=(const ScopedPrintService&) = delete;

private:
    IPrintService* previous_;
};

}  // namespace platform
PLATFORM_API_END
