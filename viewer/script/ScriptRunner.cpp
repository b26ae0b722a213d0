/*
 * Runs a scenario script against the viewer, one line at a time. RunText expands $SCRATCH,
 * $SCRIPTDIR and ${NAME} in each line, then RunLine dispatches it by its first word. Set-up
 * commands fill in drives, registry values, the environment, files and fake services; start then
 * builds the file systems, the DjVu host and the Application; later commands click, type, tick
 * timers and check what happened. Each check adds to passed_ or failed_, and each failure is
 * printed with its script line. Set-up commands that return early while root_ is set must come
 * before start, and most action commands need it.
 */
#include "viewer/script/ScriptRunner.h"

#include "viewer/panes/RichText.h"
#include "viewer/panes/TextPaneFile.h"

#include "viewer/script/Json.h"
#include "viewer/script/SampleFiles.h"
#include "viewer/shell/TextRules.h"

#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowBackend.h"
#include "viewer/panes/ControlRegistration.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <ostream>
#include <thread>
#include <tuple>

namespace viewer::script {
namespace fs = std::filesystem;
using forms::PropertyText;
using forms::SetResult;

namespace {

// Removes blanks and tabs from both ends, but a carriage return only from the end.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The first blank-separated word, and the rest with leading blanks removed
// (trailing blanks of the rest are kept: they may matter).
std::pair<std::string_view, std::string_view> Word(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // For example, "  click  Form1  " gives "click" and "Form1  ". A string with no blank is all
    // word, with an empty rest.
    std::size_t end = s.find_first_of(" \t");
    if (end == std::string_view::npos) return {s, {}};
    std::string_view rest = s.substr(end);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    return {s.substr(0, end), rest};
}

// Splits only at LF and drops one CR before it. For example, "a\r\nb\n" gives "a", "b" and a last
// empty line; empty text gives one empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return lines;
}

// Values outside plus or minus 10^9 are refused. That lets callers cast a result to int without
// overflow.
std::optional<long> ParseNumber(std::string_view s) {
    auto n = forms::ParseInt(Trim(s));
    if (!n || *n < -1000000000 || *n > 1000000000) return std::nullopt;
    return static_cast<long>(*n);
}

// A value that holds neither a bool nor an integer is read as a string.
std::string JsonValue(const forms::PropertyValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return JsonString(std::get<std::string>(v));
}

// Any value outside the four listed cases is named "?".
const char* ButtonsName(platform::ui::MsgBoxButtons b) {
    switch (b) {
    case platform::ui::MsgBoxButtons::Ok: return "OK";
    case platform::ui::MsgBoxButtons::OkCancel: return "OKCancel";
    case platform::ui::MsgBoxButtons::YesNo: return "YesNo";
    case platform::ui::MsgBoxButtons::YesNoCancel: return "YesNoCancel";
    }
    return "?";
}

const char* IconName(platform::ui::MsgBoxIcon i) {
    switch (i) {
    case platform::ui::MsgBoxIcon::None: return "none";
    case platform::ui::MsgBoxIcon::Critical: return "critical";
    case platform::ui::MsgBoxIcon::Question: return "question";
    case platform::ui::MsgBoxIcon::Exclamation: return "exclamation";
    case platform::ui::MsgBoxIcon::Information: return "information";
    }
    return "?";
}

// A list entry given as "#INDEX" or by its text; kNoEntry when there is
// none (the folder list has negative indexes of its own).
constexpr int kNoEntry = INT_MIN;

// "#3" picks index 3 only if first <= 3 < count. A lone "#" is matched as text. Otherwise the
// first entry whose text equals item exactly is taken, and entries with no text are skipped.
template <class GetText>
int FindEntry(std::string_view item, int first, int count, GetText text) {
    if (item.size() > 1 && item.front() == '#') {
        auto n = ParseNumber(item.substr(1));
        return n && *n >= first && *n < count ? static_cast<int>(*n) : kNoEntry;
    }
    for (int i = first; i < count; ++i) {
        if (auto t = text(i); t && *t == item) return i;
    }
    return kNoEntry;
}

}  // namespace

// CR, LF and CR LF each end one line. For example, "a\r\nb\rc" gives a, b, c; "a\n\nb" keeps an
// empty middle line; a closing break adds an empty last line.
std::vector<std::string> MessageLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        std::size_t end = text.find_first_of("\r\n", at);
        lines.emplace_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
        if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

ScriptRunner::ScriptRunner(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {}

// The Application and the DjVu host are released before the window the host was created in is
// destroyed. After that the process-wide message-box service is unset. The process file system is
// unset only if Start installed it.
ScriptRunner::~ScriptRunner() {
    root_.reset();
    djvu_.reset();
    if (formWindow_) platform::DestroyWindow(formWindow_);
    platform::SetMessageBoxService(nullptr);
    if (processFilesSet_) platform::SetFileSystem(nullptr);
}

// lineNumber_ is the script line being run, so each message points at its command.
void ScriptRunner::Fail(const std::string& message) {
    ++failed_;
    out_ << "line " << lineNumber_ << ": " << message << '\n';
}

void ScriptRunner::Check(bool ok, const std::string& what) {
    if (ok) ++passed_;
    else Fail(what);
}

// lineNumber_ is never reset here, so line numbers keep counting across calls.
void ScriptRunner::RunText(std::string_view text) {
    for (const std::string& raw : SplitLines(text)) {
        ++lineNumber_;
        // $SCRATCH and $SCRIPTDIR stand for the run's scratch folder and the
        // script's own folder.
        std::string line = raw;
        for (auto [name, value] : {std::pair{std::string("$SCRATCH"), options_.scratch.string()},
                                   std::pair{std::string("$SCRIPTDIR"), options_.scriptDir.string()}}) {
            // The search resumes after the inserted value, so a value that contains the name is
            // not expanded again. For example, "$SCRATCH/a" with scratch /tmp/s becomes /tmp/s/a.
            for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + value.size()))
                line.replace(at, name.size(), value);
        }
        // ${NAME} stands for the driver's own environment variable NAME.
        bool unset = false;
        // A "${" with no closing brace, and any text after it, is left as it is. The search
        // resumes past each inserted value.
        for (std::size_t at = line.find("${"); at != std::string::npos; at = line.find("${", at)) {
            std::size_t end = line.find('}', at + 2);
            if (end == std::string::npos) break;
            const std::string name = line.substr(at + 2, end - at - 2);
            const char* value = std::getenv(name.c_str());
            if (!value) {
                Fail("no environment variable " + name);
                unset = true;
                break;
            }
            line.replace(at, end + 1 - at, value);
            at += std::string_view(value).size();
        }
        // A line naming an unset variable is reported once and not run.
        if (unset) continue;
        // An exception from a command counts as a failure of its line, and the script goes on.
        try {
            RunLine(line);
        } catch (const std::exception& e) {
            Fail(std::string("error: ") + e.what());
        }
    }
}

void ScriptRunner::RunLine(std::string_view line) {
    std::string_view trimmed = Trim(line);
    // Blank lines and lines starting with # are skipped.
    if (trimmed.empty() || trimmed.front() == '#') return;
    // Everything after the command word, trailing blanks included (for expect).
    std::string_view body = line;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
    // body keeps its trailing blanks, because expect and set take their value from rest untrimmed.
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    auto [command, rest] = Word(body);
    const std::string_view args = Trim(rest);

    // Set-up before start.
    if (command == "drive") return Drive(args);
    if (command == "progdir") {
        programFolder_ = fs::path(std::string(args));
        return;
    }
    if (command == "env") {
        std::size_t eq = args.find('=');
        if (eq == std::string_view::npos || eq == 0) return Fail("env needs NAME=VALUE");
        env_.Set(args.substr(0, eq), std::string(args.substr(eq + 1)));
        return;
    }
    if (command == "mkdir") {
        std::error_code ec;
        fs::create_directories(fs::path(std::string(args)), ec);
        if (ec) Fail("cannot create " + std::string(args));
        return;
    }
    if (command == "append") {
        // One line ended by CR LF, as Windows programs write text files.
        auto [file, content] = Word(rest);
        // The text is everything after the file word, trailing blanks included. It is appended to
        // the file, which is created if it does not exist.
        std::ofstream o(fs::path(std::string(file)), std::ios::binary | std::ios::app);
        o << content << "\r\n";
        if (!o) Fail("cannot write " + std::string(file));
        return;
    }
    // write stores the text as given, fill writes N bytes of 'x', and picture builds a BMP, GIF or
    // WMF of 1 to 10000 pixels each way. Missing parent folders are created, and an existing file
    // is replaced.
    if (command == "write" || command == "fill" || command == "picture") {
        auto [file, content] = Word(rest);
        std::string bytes;
        if (command == "write") {
            bytes = std::string(content);
        } else if (command == "fill") {
            auto n = ParseNumber(content);
            if (!n || *n < 0) return Fail("fill needs a length");
            bytes.assign(static_cast<std::size_t>(*n), 'x');
        } else {
            auto [format, size] = Word(content);
            auto [w, h] = Word(size);
            auto width = ParseNumber(w), height = ParseNumber(h);
            if (!width || !height || *width <= 0 || *height <= 0 || *width > 10000 || *height > 10000)
                return Fail("picture needs a format, a width and a height");
            if (format == "bmp") bytes = MakeBmp(*width, *height);
            else if (format == "gif") bytes = MakeGif(*width, *height);
            else if (format == "wmf") bytes = MakeWmf(*width, *height);
            else return Fail("picture formats are bmp, gif and wmf");
        }
        fs::path path{std::string(file)};
        std::error_code ec;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        std::ofstream o(path, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!o) Fail("cannot write " + path.string());
        return;
    }
    if (command == "link") {
        // A symbolic link; its target need not exist.
        auto [link, target] = Word(args);
        std::error_code ec;
        // The argument order is link name, then target.
        fs::create_symlink(fs::path(std::string(Trim(target))), fs::path(std::string(link)), ec);
        if (ec) Fail("cannot link " + std::string(link) + ": " + ec.message());
        return;
    }
    if (command == "registry") {
        // registry HKEY_...\KEY\PATH = VALUE: the key's default value.
        std::size_t eq = args.find(" = ");
        if (eq == std::string_view::npos || eq == 0) return Fail("registry needs KEY = VALUE");
        if (root_) return Fail("registry values are set before start");
        registryValues_.emplace_back(std::string(args.substr(0, eq)), std::string(args.substr(eq + 3)));
        return;
    }
    if (command == "copy") {
        auto [from, to] = Word(args);
        std::error_code ec;
        fs::copy(fs::path(std::string(from)), fs::path(std::string(Trim(to))),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) Fail("cannot copy " + std::string(from) + ": " + ec.message());
        return;
    }
    if (command == "start") return Start();
    if (command == "screen") {
        // A screen that cannot be read, or the screen's size in pixels and
        // optionally its twips per pixel.
        if (args == "refuse") {
            screen_.refuse = true;
            return;
        }
        auto [w, rest2] = Word(args);
        auto [h, twips] = Word(rest2);
        auto width = ParseNumber(w), height = ParseNumber(h);
        // Without a third word the twips per pixel is 15, so "screen 1024 768" stores 1024, 768,
        // 15 and 15. The same per-pixel value fills both of the last two fields.
        auto perPixel = twips.empty() ? std::optional<long>(15) : ParseNumber(twips);
        if (!width || !height || !perPixel || *width <= 0 || *height <= 0 || *perPixel <= 0 || *width > 100000 ||
            *height > 100000 || *perPixel > 1440)
            return Fail("screen needs W H [TWIPS-PER-PIXEL] or refuse");
        screen_.metrics = {static_cast<int>(*width), static_cast<int>(*height), static_cast<int>(*perPixel),
                           static_cast<int>(*perPixel)};
        return;
    }

    // Scripted answers may come before start.
    if (command == "answer") return dialogs_.QueueAnswer(std::string(Trim(rest)));
    if (command == "answer-cancel") return dialogs_.QueueAnswer(std::nullopt);
    if (command == "reply") {
        using R = platform::ui::MsgBoxResult;
        // The words are matched exactly and case-sensitively.
        if (args == "OK") dialogs_.QueueReply(R::Ok);
        else if (args == "Cancel") dialogs_.QueueReply(R::Cancel);
        else if (args == "Yes") dialogs_.QueueReply(R::Yes);
        else if (args == "No") dialogs_.QueueReply(R::No);
        else Fail("reply takes OK, Cancel, Yes or No");
        return;
    }
    if (command == "clipboard") return clipboard_.SetText(std::string(Trim(rest)));
    if (command == "clipboard-empty") return clipboard_.Clear();
    if (command == "player") return Player(args);
    if (command == "power") {
        if (args == "refuse" || args == "accept") power_.refuse = args == "refuse";
        else Fail("power takes refuse or accept");
        return;
    }
    if (command == "clock") {
        // H:M:S, the day staying as it is.
        int h = 0, m = 0, sec = 0;
        char c1 = 0, c2 = 0;
        std::istringstream in{std::string(args)};
        // The stream accepts unpadded fields, so "9:5:0" is read as 09:05:00. Only the time of day
        // changes.
        if (!(in >> h >> c1 >> m >> c2 >> sec) || c1 != ':' || c2 != ':' || h < 0 || h > 23 || m < 0 || m > 59 ||
            sec < 0 || sec > 59)
            return Fail("clock takes H:M:S");
        regional_.now.hour = h;
        regional_.now.minute = m;
        regional_.now.second = sec;
        return;
    }
    // expect-file only looks at the host file system, so it works before start too.
    if (command == "expect-file") return ExpectFile(args);

    // Every command from here on needs a started program.
    if (!root_) return Fail(std::string(command) + ": the program has not been started");
    // Each answer is queued for the common dialog pane, and a host path is turned into its Windows
    // form first.
    if (command == "dialog") return panes_.CD1.answers.push_back(WindowsPathOf(args));
    if (command == "dialog-cancel") return panes_.CD1.answers.push_back(std::nullopt);
    if (command == "click") return Click(args, false);
    if (command == "dblclick") return Click(args, true);
    if (command == "set") return Set(rest);
    if (command == "mouse") return Mouse(args);
    if (command == "key") return Key(args, false);
    if (command == "keyup") return Key(args, true);
    if (command == "tick") return Tick(args);
    if (command == "expect") return Expect(rest);
    if (command == "expect-box") return ExpectBox(rest, true);
    if (command == "expect-line") return ExpectBox(rest, false);
    if (command == "expect-started") return ExpectStarted(rest);
    if (command == "expect-pixel") return ExpectPixel(args);
    if (command == "expect-ink") return ExpectInk(args);
    if (command == "expect-window") {
        auto [name, state] = Word(args);
        if (state != "open" && state != "closed") return Fail("expect-window needs NAME open|closed");
        return Check((FindWindow(name) != nullptr) == (state == "open"),
                     "expect-window " + std::string(name) + " " + std::string(state));
    }
    if (command == "dump") return Dump();
    Fail("unknown command " + std::string(command));
}

void ScriptRunner::Drive(std::string_view args) {
    auto [letter, rest] = Word(args);
    auto [folder, label] = Word(rest);
    // For example, "drive D: /tmp/d Data" maps D: to /tmp/d with the label "Data". The letter word
    // must be exactly two characters ending in a colon, and the label is optional.
    if (letter.size() != 2 || letter[1] != ':' || forms::DriveLetterOf(letter) == 0 || folder.empty())
        return Fail("drive needs X: HOSTDIR [LABEL]");
    if (root_) return Fail("drives are set before start");
    drives_.push_back({forms::DriveLetterOf(letter), fs::path(std::string(folder)), std::string(Trim(label))});
}

// A path that already starts with a drive letter is returned unchanged. So is a host path that no
// drive holds. fs_ exists only after start, which is the only time this is reached from dialog.
std::string ScriptRunner::WindowsPathOf(std::string_view path) const {
    if (forms::DriveLetterOf(path) != 0) return std::string(path);
    if (auto windows = fs_->ToWindows(fs::path(std::string(path)))) return *windows;
    return std::string(path);
}

void ScriptRunner::Start() {
    if (root_) return Fail("start: already started");
    // With no drive command, the default drive map is used. Either way the drives are sorted by
    // letter.
    std::vector<platform::DriveEntry> drives = drives_;
    if (drives.empty()) {
        const platform::DriveMap& map = platform::DefaultDriveMap();
        drives = map.drives;
    }
    std::sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a.letter < b.letter; });
    fs_ = std::make_unique<platform::HostFileSystem>(drives);
    // The control and the module loader reach files through the process's
    // file system: the run's drives, and under the letters the run leaves
    // free the machine's usual ones, so that the library beside the driver
    // can still be named.
    std::vector<platform::DriveEntry> processDrives = drives;
    // For example, if the run maps only D: and the default map holds C: and D:, the process sees
    // the default C: and the run's D:.
    for (const platform::DriveEntry& usual : platform::DefaultDriveMap().drives) {
        auto same = [&](const platform::DriveEntry& d) { return d.letter == usual.letter; };
        if (std::none_of(processDrives.begin(), processDrives.end(), same)) processDrives.push_back(usual);
    }
    std::sort(processDrives.begin(), processDrives.end(), [](const auto& a, const auto& b) { return a.letter < b.letter; });
    platform::SetFileSystem(std::make_shared<platform::HostFileSystem>(processDrives));
    processFilesSet_ = true;
    pictures_ = std::make_unique<platform::ui::QtPictureLoader>(*fs_);
    drawing_ = std::make_unique<platform::ui::QtPictureDrawing>(*fs_);
    panes_.UseFiles(*fs_, *pictures_);
    // The text pane shows what the real one shows: as much of the file,
    // converted the same way.
    panes_.RTF1.reader = [fs = fs_.get()](const std::string& path) -> std::optional<std::string> {
        std::optional<viewer::textpane::TextPaneFile> file = viewer::textpane::ReadTextPaneFile(*fs, path);
        if (!file) return std::nullopt;
        return std::move(file->text);
    };
    // The text pane saves rich text, as the real one does.
    panes_.RTF1.writer = [fs = fs_.get()](const std::string& path, const std::string& text) {
        return bool(fs->WriteAll(path, viewer::textpane::WriteRtf(viewer::textpane::PlainDocument(text))));
    };
    // The PDF pane maker is given the PDF fake pane's accepts value.
    paneMaker_.pdfAccepts = panes_.PDF1.accepts;

    const fs::path hostProgram = programFolder_.value_or(options_.defaultProgramFolder);
    // A folder that no drive holds is reported, but start goes on with an empty program folder.
    std::optional<std::string> programFolder = fs_->ToWindows(fs::absolute(hostProgram));
    if (!programFolder) Fail("start: no drive holds the program folder " + hostProgram.string());

    env_.SetProgramFolder(programFolder.value_or(std::string()));
    // This must run before the pane set is built, since DjVu1 is pointed at the real host only
    // when one was created.
    HostDjVuControl();
    platform::panes::PaneSet paneSet = panes_.Set();
    if (djvu_) paneSet.DjVu1 = djvu_.get();
    // The end callback sets ended_, which dump reports. The wait callback records each requested
    // wait in milliseconds, which is read back as Screen.Waits.
    ShellServices services{*fs_,    dialogs_, clipboard_, regional_, *pictures_,
                           env_,    cursor_,  starter_,   [this] { ended_ = true; },
                           {},      paneSet, &screen_, drawing_.get(), &paneMaker_, &power_, &systemVersion_,
                           [this](int milliseconds) { waits_.push_back(milliseconds); }};
    root_ = std::make_unique<Application>(std::move(services), options_.reduced ? Edition::Reduced : Edition::Full);
    Form1& form1 = root_->Main();
    // Let scripts read the components' own members through the window's controls.
    for (const platform::panes::PaneInfo& pane : platform::panes::kPaneTable) {
        auto* control = dynamic_cast<forms::OleControlBase*>(form1.Find(pane.name));
        platform::panes::FakePane* fake = &panes_.Of(pane.id);
        if (control == nullptr) continue;
        control->memberReader = [fake](std::string_view member) { return fake->Member(member); };
        control->memberNames = [fake] { return fake->MemberNames(); };
        if (pane.id == platform::panes::PaneId::DjVu1 && djvu_) {
            control->memberReader = [host = djvu_.get()](std::string_view member) -> std::optional<forms::PropertyValue> {
                if (auto value = host->Member(member)) return forms::PropertyValue(*value);
                return std::nullopt;
            };
            control->memberNames = [] { return std::vector<std::string>{"SRC"}; };
            // The control's window follows the pane's place and visibility.
            control->Subscribe([host = djvu_.get()](forms::Control& c, forms::Property) {
                host->Place(platform::RECT{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()});
                host->Show(c.Visible());
            });
        }
    }
    // The same for the components of the windows opened later.
    root_->onWindowCreated = [this](forms::Form& window) {
        for (forms::Control* control : window.Controls()) {
            auto* ole = dynamic_cast<forms::OleControlBase*>(control);
            platform::panes::FakePane* fake = nullptr;
            if (auto* pdf = dynamic_cast<forms::OleControl<platform::panes::IPdfControl>*>(control))
                fake = paneMaker_.FakeOf(pdf->Object());
            else if (auto* flash = dynamic_cast<forms::OleControl<platform::panes::IFlashPlayer>*>(control))
                fake = paneMaker_.FakeOf(flash->Object());
            if (ole == nullptr || fake == nullptr) continue;
            ole->memberReader = [fake](std::string_view member) { return fake->Member(member); };
            ole->memberNames = [fake] { return fake->MemberNames(); };
        }
    };
    // The form is loaded, then shown.
    form1.Load();
    form1.SetVisible(true);
}

void ScriptRunner::HostDjVuControl() {
    // The run has a registry of its own, in which the program registers the
    // control from beside itself as it does at a first start.
    setenv("VELLORA_REGISTRY", (options_.scratch / "registry.txt").c_str(), 1);
    for (const auto& [path, value] : registryValues_) {
        static const std::pair<std::string_view, platform::HKEY> kRoots[] = {
            {"HKEY_LOCAL_MACHINE\\", platform::HKEY_LOCAL_MACHINE},
            {"HKEY_CURRENT_USER\\", platform::HKEY_CURRENT_USER},
            {"HKEY_CLASSES_ROOT\\", platform::HKEY_CLASSES_ROOT},
        };
        platform::HKEY root = nullptr;
        std::string subKey;
        for (const auto& [prefix, key] : kRoots)
            if (path.rfind(prefix, 0) == 0) root = key, subKey = path.substr(prefix.size());
        platform::HKEY key = nullptr;
        if (!root || platform::RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, platform::KEY_WRITE, nullptr, &key,
                                               nullptr) != 0) {
            Fail("start: cannot write the registry key " + path);
            continue;
        }
        // The length counts the terminating NUL, so the stored string ends with one.
        platform::RegSetValueExA(key, "", 0, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(value.c_str()),
                                 static_cast<platform::DWORD>(value.size() + 1));
        platform::RegCloseKey(key);
    }
    platform::SetMessageBoxService(&dialogs_);
    std::error_code ec;
    // The control is registered from the folder of the running executable, read through
    // /proc/self/exe.
    fs::path programFolder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    platform::HRESULT hr = EnsureControlRegistered(programFolder.string());
    if (platform::FAILED(hr)) return Fail("start: the DjVu control cannot be registered");
    // The class is registered once per process because the name is held in a function-local
    // static. Later starts reuse it.
    static const std::string formClass = [] {
        std::string name = platform::GenerateClassName("ThunderRT6FormDC:");
        platform::WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &platform::DefWindowProcA;
        windowClass.lpszClassName = name.c_str();
        windowClass.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(platform::COLOR_BTNFACE + 1));
        platform::RegisterClassA(&windowClass);
        return name;
    }();
    formWindow_ = platform::CreateWindowExA(0, formClass.c_str(), "Form1", platform::WS_VISIBLE, 0, 0, 1280, 1024,
                                            nullptr, nullptr, nullptr, nullptr);
    // The host starts with an empty rectangle. Its place and visibility come later from the DjVu1
    // control's property changes.
    djvu_ = viewer::DjVuControlHost::Create(formWindow_, platform::RECT{0, 0, 0, 0}, &hr);
    if (!djvu_) Fail("start: the DjVu control cannot be created");
}

namespace {

// The DjVu pane's window as it shows now, after pending messages and paints.
std::optional<platform::Bitmap> Shown(viewer::DjVuControlHost* host) {
    if (!host || !host->Window()) return std::nullopt;
    platform::DrainPostedMessages();
    platform::PaintPendingWindows();
    return platform::CaptureWindow(host->Window());
}

// Exactly "#" and six hex digits, in either case, are accepted. For example, "#00ff80" gives
// 0x00FF80.
std::optional<std::uint32_t> ParseColour(std::string_view text) {
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text.substr(1)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Only the low 24 bits are printed, as six upper-case hex digits.
std::string ColourText(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

void ScriptRunner::ExpectPixel(std::string_view args) {
    auto [name, rest] = Word(args);
    auto [xs, rest2] = Word(rest);
    auto [ys, colourText] = Word(rest2);
    auto x = ParseNumber(xs), y = ParseNumber(ys);
    auto colour = ParseColour(Trim(colourText));
    if (name != "DjVu1" || !x || !y || !colour) return Fail("expect-pixel needs DjVu1 X Y #RRGGBB");
    std::uint32_t actual = 0;
    bool outside = false;
    // A point outside the bitmap makes the wait stop at once, and that case is reported on its own
    // below.
    const bool shown = LookAtPane([&](const platform::Bitmap& b) {
        outside = !b.Contains(static_cast<int>(*x), static_cast<int>(*y));
        if (outside) return true;
        actual = b.At(static_cast<int>(*x), static_cast<int>(*y));
        return actual == *colour;
    });
    if (!shown) return Fail("expect-pixel: DjVu1 has no window");
    if (outside) return Fail("expect-pixel: " + std::to_string(*x) + "," + std::to_string(*y) + " is outside DjVu1");
    Check(actual == *colour, "expect-pixel DjVu1 " + std::to_string(*x) + " " + std::to_string(*y) + " " +
                                 ColourText(*colour) + ", got " + ColourText(actual));
}

// Each matching pixel widens the box. For example, matches at (3,4) and (5,4) give "3 4 6 5".
void ScriptRunner::ExpectInk(std::string_view args) {
    // expect-ink DjVu1 #RRGGBB LEFT TOP RIGHT BOTTOM: the box the colour
    // covers one pixel in from the window's edges (its border), right and
    // bottom exclusive; "none" when the colour is not there.
    auto [name, rest] = Word(args);
    auto [colourText, box] = Word(rest);
    auto colour = ParseColour(colourText);
    if (name != "DjVu1" || !colour) return Fail("expect-ink needs DjVu1 #RRGGBB LEFT TOP RIGHT BOTTOM|none");
    std::string actual;
    const bool shown = LookAtPane([&](const platform::Bitmap& b) {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        // Row 0, column 0 and the last row and column are skipped, which keeps the one-pixel
        // border out of the box.
        for (int y = 1; y + 1 < b.height; ++y)
            for (int x = 1; x + 1 < b.width; ++x)
                if (b.At(x, y) == *colour)
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        actual = right < 0 ? "none"
                           : std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
                                 std::to_string(bottom);
        return actual == Trim(box);
    });
    if (!shown) return Fail("expect-ink: DjVu1 has no window");
    Check(actual == Trim(box), "expect-ink DjVu1 " + std::string(colourText) + " " + std::string(Trim(box)) + ", got " + actual);
}

// Returns false only when the pane has no window. Otherwise it returns true once holds succeeds or
// after 5 seconds, even if holds never succeeded, so callers check their result again. The pane is
// polled every 5 ms.
bool ScriptRunner::LookAtPane(const std::function<bool(const platform::Bitmap&)>& holds) {
    // A plug-in in the pane renders its pages on a thread of its own: the
    // pane is looked at again until it shows what is expected, for a few
    // seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::optional<platform::Bitmap> shown = Shown(djvu_.get());
        if (!shown) return false;
        if (holds(*shown) || std::chrono::steady_clock::now() >= deadline) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

forms::Form* ScriptRunner::FindWindow(std::string_view name) const {
    return root_ ? root_->Find(name) : nullptr;
}

// "Form2.Text1" looks only in Form2, and gives null if Form2 is not open. "Form2" gives the window
// itself, and any other bare name is looked up on the main window.
forms::Control* ScriptRunner::FindControl(std::string_view name) const {
    std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        forms::Form* window = FindWindow(name.substr(0, dot));
        return window ? window->Find(name.substr(dot + 1)) : nullptr;
    }
    if (forms::Form* window = FindWindow(name)) return window;
    // A name without a window is a control of the main window.
    return root_ ? root_->Main().Find(name) : nullptr;
}

// A window name wins over a control name. "Form1.Text1.Text" gives control Text1 and property Text
// when Form1 holds Text1; otherwise Form1 gets the property "Text1.Text". "Text1.Text" with no
// such window goes to the main window's Text1.
bool ScriptRunner::Resolve(std::string_view ref, forms::Control** control, std::string* property) const {
    std::size_t dot = ref.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view first = ref.substr(0, dot), rest = ref.substr(dot + 1);
    if (forms::Form* window = FindWindow(first)) {
        std::size_t second = rest.find('.');
        if (second != std::string_view::npos) {
            if (forms::Control* c = window->Find(rest.substr(0, second))) {
                *control = c;
                *property = std::string(rest.substr(second + 1));
                return true;
            }
        }
        *control = window;
        *property = std::string(rest);
        return true;
    }
    if (forms::Control* c = root_ ? root_->Main().Find(first) : nullptr) {
        *control = c;
        *property = std::string(rest);
        return true;
    }
    return false;
}

// Pseudo names are checked first. Clipboard.Picture gives "WxH" or an empty string, and
// Power.Requests lists PowerOff or Reboot for each call, in call order, separated by blanks.
std::optional<std::string> ScriptRunner::Read(std::string_view ref, std::string* error) const {
    if (ref == "Clipboard.Text") return clipboard_.GetText();
    if (ref == "Cursor.Visible") return std::string(cursor_.Visible() ? "true" : "false");
    if (ref == "Clipboard.Picture") {
        const auto& picture = clipboard_.HeldBitmap();
        return picture ? std::to_string(picture->width) + "x" + std::to_string(picture->height) : std::string();
    }
    if (ref == "Power.Requests") {
        std::string calls;
        for (platform::PowerAction a : power_.calls)
            calls += std::string(calls.empty() ? "" : " ") + (a == platform::PowerAction::PowerOff ? "PowerOff" : "Reboot");
        return calls;
    }
    if (ref == "Screen.Waits") {
        std::string waits;
        for (int ms : waits_) waits += (waits.empty() ? "" : " ") + std::to_string(ms);
        return waits;
    }
    forms::Control* control = nullptr;
    std::string property;
    if (!Resolve(ref, &control, &property)) {
        // The error names a window that is known but not open differently from a name that is no
        // window at all.
        const std::string_view first = ref.substr(0, ref.find('.'));
        const std::vector<std::string_view> windows = Application::WindowNames();
        const bool isWindow = std::find(windows.begin(), windows.end(), first) != windows.end();
        *error = (isWindow ? "window " : "no control ") + std::string(first) + (isWindow ? " is not open" : "");
        return std::nullopt;
    }
    std::optional<forms::PropertyValue> value = control->GetProperty(property);
    if (!value) {
        *error = control->Name() + " has no property " + property;
        return std::nullopt;
    }
    return PropertyText(*value);
}

void ScriptRunner::Click(std::string_view args, bool twice) {
    auto [name, item] = Word(args);
    forms::Control* c = FindControl(name);
    if (c == nullptr) return Fail("no control " + std::string(name));
    if (!item.empty()) {
        item = Trim(item);
        // After a file list or list box entry is selected, the click below is raised without the
        // enabled and visible check. Folder lists raise their own events and drive lists raise
        // none.
        if (auto* files = dynamic_cast<forms::FileListBox*>(c)) {
            int i = FindEntry(item, 0, files->ListCount(), [&](int k) { return files->List(k); });
            if (i == kNoEntry) return Fail(std::string(name) + " has no entry " + std::string(item));
            files->SetListIndex(i);
        } else if (auto* list = dynamic_cast<forms::ListBox*>(c)) {
            int i = FindEntry(item, 0, list->ListCount(), [&](int k) { return list->List(k); });
            if (i == kNoEntry) return Fail(std::string(name) + " has no entry " + std::string(item));
            list->SetListIndex(i);
        } else if (auto* dirs = dynamic_cast<forms::DirListBox*>(c)) {
            int i = FindEntry(item, dirs->FirstIndex(), dirs->ListCount(), [&](int k) { return dirs->EntryText(k); });
            // A folder entry is looked for by EntryText first, then by List.
            if (i == kNoEntry) i = FindEntry(item, dirs->FirstIndex(), dirs->ListCount(), [&](int k) { return dirs->List(k); });
            if (i == kNoEntry) return Fail(std::string(name) + " has no entry " + std::string(item));
            dirs->SetListIndex(i);
            c->RaiseClick();
            // A double click opens the folder.
            if (twice) {
                dirs->SetPath(*dirs->List(i));
                c->RaiseDblClick();
            }
            return;
        } else if (auto* drives = dynamic_cast<forms::DriveListBox*>(c)) {
            int i = FindEntry(item, 0, drives->ListCount(), [&](int k) { return drives->List(k); });
            if (i == kNoEntry) return Fail(std::string(name) + " has no entry " + std::string(item));
            drives->SetDrive(*drives->List(i));
            return;
        } else {
            return Fail(std::string(name) + " is not a list");
        }
    } else if (auto* menu = dynamic_cast<forms::MenuItem*>(c)) {
        // A menu item counts as disabled if it or any of its parents is disabled. Its visibility
        // is not checked.
        for (forms::MenuItem* m = menu; m != nullptr; m = m->Parent()) {
            if (!m->Enabled()) return Fail(std::string(name) + " is disabled");
        }
    } else if (!c->Enabled() || !c->Visible()) {
        return Fail(std::string(name) + (c->Enabled() ? " is hidden" : " is disabled"));
    }
    // The player raises its own double-click event, as the component does.
    if (twice && c == &root_->Main().MM1) return panes_.MM1.RaiseDoubleClick();
    c->RaiseClick();
    if (twice) c->RaiseDblClick();
}

void ScriptRunner::Set(std::string_view args) {
    auto [ref, value] = Word(args);
    forms::Control* control = nullptr;
    std::string property;
    // The value keeps its trailing blanks, since it comes from rest untrimmed.
    if (ref == "Clipboard.Text") return clipboard_.SetText(std::string(value));
    if (!Resolve(ref, &control, &property)) return Fail("no control " + std::string(ref));
    switch (control->SetProperty(property, value)) {
    case SetResult::Ok: return;
    case SetResult::UnknownProperty: return Fail(control->Name() + " has no property " + property);
    case SetResult::ReadOnly: return Fail(std::string(ref) + " is read-only");
    case SetResult::BadValue: return Fail(std::string(ref) + ": bad value " + std::string(value));
    case SetResult::Refused: return Fail(std::string(ref) + ": refused " + std::string(value));
    }
}

void ScriptRunner::Mouse(std::string_view args) {
    auto [name, rest] = Word(args);
    auto [action, button] = Word(rest);
    forms::Control* c = FindControl(name);
    if (c == nullptr) return Fail("no control " + std::string(name));
    // Any button word other than "right", including none, means the left button.
    forms::MouseButton b = Trim(button) == "right" ? forms::MouseButton::Right : forms::MouseButton::Left;
    if (action == "move") c->RaiseMouseMove(b);
    else if (action == "down") c->RaiseMouseDown(b);
    else if (action == "up") c->RaiseMouseUp(b);
    else Fail("mouse takes move, down or up");
}

void ScriptRunner::Key(std::string_view args, bool release) {
    auto [name, code] = Word(args);
    forms::Control* c = FindControl(name);
    auto n = ParseNumber(code);
    if (c == nullptr || !n) return Fail("key needs a control and a key code");
    if (release) c->RaiseKeyUp(static_cast<int>(*n));
    else c->RaiseKeyDown(static_cast<int>(*n));
}

void ScriptRunner::Tick(std::string_view args) {
    auto [name, count] = Word(args);
    auto* timer = dynamic_cast<forms::Timer*>(FindControl(name));
    if (timer == nullptr) return Fail("no timer " + std::string(name));
    // Without a count the timer ticks once. A count of 0 is accepted and ticks nothing.
    auto n = count.empty() ? std::optional<long>(1) : ParseNumber(count);
    if (!n || *n < 0 || *n > 100000) return Fail("tick count must be 0 to 100000");
    for (long i = 0; i < *n; ++i) timer->Tick();
}

void ScriptRunner::Player(std::string_view args) {
    auto [property, value] = Word(args);
    auto& player = panes_.MM1;
    if (property == "status") {
        player.status = std::string(value);
    } else if (property == "currentPosition" || property == "controls.currentPosition") {
        try {
            // stod reads a leading number, so "1.5s" sets 1.5. Text with no leading number is
            // reported.
            player.currentPosition = std::stod(std::string(value));
        } catch (const std::exception&) {
            Fail("player currentPosition needs a number");
        }
    } else if (property == "network.bitRate" || property == "bitRate") {
        auto n = ParseNumber(value);
        if (!n) return Fail("player network.bitRate needs a number");
        player.bitRate = static_cast<std::int32_t>(*n);
    } else if (property == "currentMedia.name") {
        player.mediaName = std::string(value);
    } else {
        Fail("player takes status, currentPosition, network.bitRate or currentMedia.name");
    }
}

void ScriptRunner::Expect(std::string_view args) {
    // NAME.PROPERTY, then " = " and the value (everything after it, trailing
    // blanks included), or a bare " =" for an empty value.
    std::size_t eq = args.find(" =");
    // The first " =" ends the reference. "Text1.Text = a " expects "a " and "Text1.Text =" expects
    // an empty value, but "Text1.Text =x" is refused.
    if (eq == std::string_view::npos) return Fail("expect needs NAME.PROPERTY = VALUE");
    std::string_view ref = Trim(args.substr(0, eq));
    std::string_view after = args.substr(eq + 2);
    std::string expected;
    if (!after.empty()) {
        if (after.front() != ' ') return Fail("expect needs NAME.PROPERTY = VALUE");
        expected = std::string(after.substr(1));
    }
    std::string error;
    std::optional<std::string> actual = Read(ref, &error);
    if (!actual) return Fail("expect " + std::string(ref) + ": " + error);
    Check(*actual == expected, "expect " + std::string(ref) + " = \"" + expected + "\", got \"" + *actual + "\"");
}

void ScriptRunner::ExpectBox(std::string_view text, bool firstLine) {
    const std::string wanted(text);
    if (firstLine) {
        // The oldest message box not yet expected.
        std::vector<std::string> boxes = dialogs_.MessageTexts();
        // Each expect-box takes the next message box in the order shown and compares its first
        // line; expect-line then takes the box's following lines. For example, "Error\r\nNot
        // found" matches expect-box Error, then expect-line Not found.
        if (boxesSeen_ >= boxes.size()) return Fail("expect-box \"" + wanted + "\": no message box left");
        boxLines_ = MessageLines(boxes[boxesSeen_++]);
        boxLine_ = 0;
    } else if (boxLines_.empty()) {
        return Fail("expect-line without expect-box");
    }
    if (boxLine_ >= boxLines_.size()) return Fail("expect-line \"" + wanted + "\": the box has no more lines");
    const std::string& actual = boxLines_[boxLine_++];
    Check(actual == wanted, std::string(firstLine ? "expect-box" : "expect-line") + " \"" + wanted + "\", got \"" +
                                actual + "\"");
}

void ScriptRunner::ExpectStarted(std::string_view text) {
    if (startedSeen_ >= starter_.calls.size())
        return Fail("expect-started \"" + std::string(text) + "\": nothing started");
    // The started command lines are checked in the order they were started, one per command.
    const std::string& actual = starter_.calls[startedSeen_++].commandLine;
    Check(actual == text, "expect-started \"" + std::string(text) + "\", got \"" + actual + "\"");
}

void ScriptRunner::ExpectFile(std::string_view args) {
    // "PATH exists|missing|empty", where the path may hold blanks, or
    // "PATH holds TEXT|bmp W H|picture W H".
    std::string_view state, size;
    std::string path;
    // A path containing blanks works only with exists, missing or empty as the last word. The
    // other forms take the path as the first word.
    const std::size_t last = args.find_last_of(' ');
    const std::string_view lastWord = last == std::string_view::npos ? args : args.substr(last + 1);
    if (last != std::string_view::npos && (lastWord == "exists" || lastWord == "missing" || lastWord == "empty")) {
        path = std::string(Trim(args.substr(0, last)));
        state = lastWord;
    } else {
        auto [pathWord, rest] = Word(args);
        path = std::string(pathWord);
        std::tie(state, size) = Word(rest);
    }
    std::error_code ec;
    // Folders also count as existing, because fs::exists accepts any entry.
    const bool exists = fs::is_regular_file(fs::path(path), ec) || fs::exists(fs::path(path), ec);
    if (state == "exists" || state == "missing") {
        return Check(exists == (state == "exists"), "expect-file " + path + " " + std::string(state));
    }
    // The file's bytes, for the checks of its content.
    std::string bytes;
    if (exists) {
        std::ifstream in(fs::path(path), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (state == "empty") return Check(exists && bytes.empty(), "expect-file " + path + " empty");
    if (state == "holds") {
        return Check(exists && bytes == std::string(size), "expect-file " + path + " holds \"" + std::string(size) +
                                                              "\", got \"" + bytes + "\"");
    }
    if (state == "bmp" || state == "picture") {
        auto [w, h] = Word(size);
        auto width = ParseNumber(w), height = ParseNumber(Trim(h));
        if (!width || !height) return Fail("expect-file " + path + " " + std::string(state) + " needs W H");
        std::optional<platform::ui::PictureProbe> probe;
        if (exists && pictures_) probe = pictures_->ProbeBytes(bytes);
        // bmp needs the loader to probe the file as "bmp" and the bytes to start with "BM".
        // picture takes any format the loader recognises, checking only the size.
        const bool formatOk = state == "picture" || (probe && probe->format == "bmp" && bytes.compare(0, 2, "BM") == 0);
        const std::string found = probe ? probe->format + " " + std::to_string(probe->width) + " x " +
                                              std::to_string(probe->height)
                                        : std::string(exists ? "no picture" : "no file");
        return Check(probe && formatOk && probe->width == *width && probe->height == *height,
                     "expect-file " + path + " " + std::string(state) + " " + std::to_string(*width) + " x " +
                         std::to_string(*height) + ", found " + found);
    }
    Fail("expect-file needs exists, missing, empty, holds TEXT, bmp W H or picture W H");
}

// The whole JSON text is built first and written to out_ in one piece. Before start the window
// list is empty. Menus are listed apart from the other controls, with their parent's name or null.
// An input box's answer is null when it was cancelled, and the clipboard is null when it holds no
// text.
void ScriptRunner::Dump() {
    std::string j = "{\n  \"windows\": [";
    auto controlJson = [](const forms::Control& c) {
        std::string s = "{\"name\": " + JsonString(c.Name()) + ", \"type\": " + JsonString(c.TypeName()) +
                        ", \"properties\": {";
        bool first = true;
        for (const std::string& p : c.PropertyNames()) {
            auto v = c.GetProperty(p);
            if (!v) continue;
            s += (first ? "" : ", ") + JsonString(p) + ": " + JsonValue(*v);
            first = false;
        }
        return s + "}}";
    };
    bool firstWindow = true;
    // A window is listed with its own properties, its non-menu controls, its menus and the popups
    // it logged.
    for (forms::Form* window : root_ ? root_->Windows() : std::vector<forms::Form*>{}) {
        j += std::string(firstWindow ? "" : ",") + "\n    {\"window\": " + controlJson(*window) + ",\n     \"controls\": [";
        firstWindow = false;
        bool first = true;
        for (forms::Control* c : window->Controls()) {
            if (dynamic_cast<forms::MenuItem*>(c) != nullptr) continue;
            j += std::string(first ? "" : ",") + "\n       " + controlJson(*c);
            first = false;
        }
        j += "],\n     \"menus\": [";
        first = true;
        for (forms::Control* c : window->Controls()) {
            auto* m = dynamic_cast<forms::MenuItem*>(c);
            if (m == nullptr) continue;
            j += std::string(first ? "" : ",") + "\n       {\"name\": " + JsonString(m->Name()) +
                 ", \"parent\": " + (m->Parent() ? JsonString(m->Parent()->Name()) : "null") +
                 ", \"caption\": " + JsonString(m->Caption()) + ", \"shortcut\": " + JsonString(m->Shortcut()) +
                 ", \"checked\": " + (m->Checked() ? "true" : "false") +
                 ", \"enabled\": " + (m->Enabled() ? "true" : "false") +
                 ", \"visible\": " + (m->Visible() ? "true" : "false") + "}";
            first = false;
        }
        j += "],\n     \"popups\": [";
        first = true;
        for (const std::string& p : window->PopupLog()) {
            j += std::string(first ? "" : ", ") + JsonString(p);
            first = false;
        }
        j += "]}";
    }
    j += "],\n  \"messageBoxes\": [";
    bool first = true;
    for (const auto& box : dialogs_.Log()) {
        if (box.kind != platform::ui::FakeDialogs::Shown::Kind::Message) continue;
        j += std::string(first ? "" : ",") + "\n    {\"text\": " + JsonString(box.text) + ", \"title\": " +
             JsonString(box.title) + ", \"buttons\": \"" + ButtonsName(box.buttons) + "\", \"icon\": \"" +
             IconName(box.icon) + "\", \"answer\": " + JsonString(box.answer) + "}";
        first = false;
    }
    j += "],\n  \"inputBoxes\": [";
    first = true;
    for (const auto& box : dialogs_.Log()) {
        if (box.kind != platform::ui::FakeDialogs::Shown::Kind::Input) continue;
        j += std::string(first ? "" : ",") + "\n    {\"prompt\": " + JsonString(box.text) + ", \"title\": " +
             JsonString(box.title) + ", \"default\": " + JsonString(box.defaultText) + ", \"answer\": " +
             (box.cancelled ? std::string("null") : JsonString(box.answer)) + "}";
        first = false;
    }
    j += "],\n  \"started\": [";
    first = true;
    for (const auto& call : starter_.calls) {
        j += std::string(first ? "" : ", ") + JsonString(call.commandLine);
        first = false;
    }
    j += "],\n  \"panes\": {";
    first = true;
    // Each pane lists its call log, then every member that currently has a value.
    for (const platform::panes::PaneInfo& pane : platform::panes::kPaneTable) {
        platform::panes::FakePane* fake = &panes_.Of(pane.id);
        j += std::string(first ? "" : ",") + "\n    " + JsonString(std::string(pane.name)) + ": {\"calls\": [";
        bool firstCall = true;
        for (const std::string& call : fake->calls) {
            j += std::string(firstCall ? "" : ", ") + JsonString(call);
            firstCall = false;
        }
        j += "]";
        for (const std::string& member : fake->MemberNames()) {
            if (auto v = fake->Member(member)) j += ", " + JsonString(member) + ": " + JsonValue(*v);
        }
        j += "}";
        first = false;
    }
    j += "},\n  \"clipboard\": " + (clipboard_.HasText() ? JsonString(clipboard_.GetText()) : std::string("null"));
    j += ",\n  \"mousePointerVisible\": " + std::string(cursor_.Visible() ? "true" : "false");
    j += ",\n  \"ended\": " + std::string(ended_ ? "true" : "false") + "\n}\n";
    out_ << j;
}

}  // namespace viewer::script
