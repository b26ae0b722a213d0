#pragma once
// Runs a piece of work and its floor in alternation (so both see the same
// load on a shared machine) and prints their medians and the ratio on one
// line: "what  ours ms  floor ms  ratio  goal".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The CPU time the calling thread spends on the work, in ms: on a machine
// shared with other work this varies less than the time on the clock.
inline double CpuMilliseconds(const std::function<void()>& work) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Pair {
    double ours = 0;
    double floor = 0;
    double Ratio() const { return floor > 0 ? ours / floor : 0; }
};

inline void PrintHeader() {
    std::printf("%-58s %10s %10s %7s  %s\n", "what", "ours ms", "floor ms", "ratio", "goal");
}

inline void PrintRow(const std::string& what, const Pair& p, const std::string& goal) {
    std::printf("%-58s %10.2f %10.2f %7.2f  %s\n", what.c_str(), p.ours, p.floor, p.Ratio(), goal.c_str());
    std::fflush(stdout);
}

// `runs` paired runs after one warm-up of each; the medians.
inline Pair SideBySide(int runs, const std::function<void()>& ours, const std::function<void()>& floor) {
    ours();
    floor();
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(Milliseconds(ours));
        b.push_back(Milliseconds(floor));
    }
    return {Median(a), Median(b)};
}

// A count from the environment ("BENCH_FILES=20000"), or the default.
inline int EnvCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

}  // namespace bench
