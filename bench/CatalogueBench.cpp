// Translating message lines through a catalogue of a few thousand entries
// (1,000,000 lines by default, BENCH_LINES to change), beside the floor: a
// hash lookup of the name and a hand-written fill of the entry's marks. A
// second floor also writes the line the catalogue adds for each parameter
// its entry has no mark for, so that it gives the catalogue's very output.
// Both floors are checked to give the catalogue's output before timing.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/SideBySide.h"
#include "control/base/DjVuMessageLite.h"

namespace {

constexpr int kEntries = 4000;

// Names as message files write them: long, sharing their start.
std::string EntryName(int i) { return "DjVuMessage.ByteStream.DataPool.Decoder.message_" + std::to_string(i); }

std::string EntryText(int i) {
    if (i % 3 == 0) return "Cannot open the file %1!s!: error %2!d! while reading page %3!d!.";
    if (i % 3 == 1) return "The stream ended early after %1!s! bytes.";
    return "A plain message with no marks.";
}

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Fills each "%N!x!" mark of text with parameter N, "d" marks as integers,
// the rest as text, and appends the result to out. Returns the numbers of
// the marks seen, one bit each.
std::uint64_t FillMarks(std::string_view text, const std::vector<std::string_view>& params, std::string& out) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t mark = text.find('%', i);
        if (mark == std::string_view::npos || mark + 1 >= text.size()) break;
        out.append(text, i, mark - i);
        const unsigned n = static_cast<unsigned>(text[mark + 1] - '0');
        seen |= std::uint64_t{1} << n;
        const std::size_t close = text.find('!', text.find('!', mark) + 1);
        const std::string_view value = n >= 1 && n <= params.size() ? params[n - 1] : std::string_view();
        if (text[close - 1] == 'd') {
            long long v = 0;
            std::from_chars(value.data(), value.data() + value.size(), v);
            char buffer[24];
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        } else {
            out += value;
        }
        i = close + 1;
    }
    out.append(text.substr(i));
    return seen;
}

// The floor's fill: the entry's marks filled.
std::string FloorFill(std::string_view text, const std::vector<std::string_view>& params) {
    std::string out;
    out.reserve(text.size() + 32);
    FillMarks(text, params, out);
    return out;
}

// The floor's fill, then a parameter line for each value without a mark.
std::string FloorFillWithParameterLines(std::string_view text, const std::vector<std::string_view>& params) {
    constexpr std::string_view kLineStart = "\n\t   Parameter: ";
    std::size_t size = text.size();
    for (const std::string_view param : params) size += param.size() + kLineStart.size() + 1;
    std::string out;
    out.reserve(size);
    const std::uint64_t seen = FillMarks(text, params, out);
    for (std::size_t n = 1; n <= params.size(); ++n) {
        if ((seen >> n & 1) != 0) continue;
        out += kLineStart;
        out += params[n - 1];
        out += '\n';
    }
    return out;
}

// Paired runs of the catalogue and a floor: medians on the clock and in the
// thread's CPU time, which a machine busy with other work disturbs less.
void PrintPairs(const std::string& what, int runs, const std::function<void()>& ours,
                const std::function<void()>& floor) {
    ours();
    floor();
    std::vector<double> oursWall, floorWall, oursCpu, floorCpu;
    for (int i = 0; i < runs; ++i) {
        double cpu = 0;
        oursWall.push_back(bench::Milliseconds([&] { cpu = bench::CpuMilliseconds(ours); }));
        oursCpu.push_back(cpu);
        floorWall.push_back(bench::Milliseconds([&] { cpu = bench::CpuMilliseconds(floor); }));
        floorCpu.push_back(cpu);
    }
    bench::PrintRow(what, {bench::Median(oursWall), bench::Median(floorWall)}, "<= 1.5x");
    bench::PrintRow("  in CPU time", {bench::Median(oursCpu), bench::Median(floorCpu)}, "<= 1.5x");
}

}  // namespace

int main() {
    const int lines = bench::EnvCount("BENCH_LINES", 1000000);
    const int runs = bench::EnvCount("BENCH_RUNS", 5);

    control::base::MessageMap entries;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> floorEntries;
    for (int i = 0; i < kEntries; ++i) {
        entries[EntryName(i)] = control::base::MessageEntry{EntryText(i), i % 5 == 0 ? std::to_string(i) : ""};
        floorEntries[EntryName(i)] = EntryText(i);
    }
    const control::base::DjVuMessageLite catalogue(std::move(entries));

    std::vector<std::string> input;
    for (int i = 0; i < 1000; ++i) {
        const int entry = (i * 37) % kEntries;
        input.push_back(EntryName(entry) + "\tC:\\Documents\\report " + std::to_string(i) + ".djvu\t" +
                        std::to_string(i * 13) + "\t" + std::to_string(i % 500));
    }

    std::size_t sink = 0;
    // The floors: the name looked up, the parameters split at tabs, the
    // entry filled by `fill`.
    const auto floor = [&](std::string (*fill)(std::string_view, const std::vector<std::string_view>&)) {
        std::vector<std::string_view> params;
        for (int i = 0; i < lines; ++i) {
            const std::string_view line = input[i % input.size()];
            const std::size_t nameEnd = line.find('\t');
            params.clear();
            for (std::size_t p = nameEnd; p < line.size();) {
                const std::size_t end = std::min(line.find('\t', p + 1), line.size());
                params.push_back(line.substr(p + 1, end - p - 1));
                p = end;
            }
            const auto it = floorEntries.find(line.substr(0, nameEnd));
            if (it != floorEntries.end()) sink += fill(it->second, params).size();
        }
    };
    const auto ours = [&] {
        for (int i = 0; i < lines; ++i) sink += catalogue.TranslateMessage(input[i % input.size()]).size();
    };
    // The floors must say what the catalogue says: the second always, the
    // first where the entry has a mark for every parameter.
    for (const std::string& line : input) {
        const std::size_t nameEnd = line.find('\t');
        std::vector<std::string_view> params;
        for (std::size_t p = nameEnd; p < line.size();) {
            const std::size_t end = std::min(line.find('\t', p + 1), line.size());
            params.push_back(std::string_view(line).substr(p + 1, end - p - 1));
            p = end;
        }
        const std::string& text = floorEntries.at(line.substr(0, nameEnd));
        std::string scratch;
        const bool everyParameterMarked = FillMarks(text, params, scratch) == ((std::uint64_t{1} << (params.size() + 1)) - 2);
        const std::string translated = catalogue.TranslateMessage(line);
        if (translated != FloorFillWithParameterLines(text, params) ||
            (everyParameterMarked && translated != FloorFill(text, params))) {
            std::printf("!! the catalogue and the floor differ on: %s\n", line.c_str());
            return 1;
        }
    }

    bench::PrintHeader();
    PrintPairs(std::to_string(lines) + " catalogue lines translated", runs, ours, [&] { floor(FloorFill); });
    PrintPairs("  the same beside a floor of the same output", runs, ours,
               [&] { floor(FloorFillWithParameterLines); });
    return sink == 0 ? 1 : 0;
}
