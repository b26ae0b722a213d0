// Plug-in benchmarks: the plug-in's instance is fed a 500-page bundle
// through its stream entry points in 4096-byte chunks (as the control reads
// a local file) and draws into an in-memory bitmap, or into a window of the
// window layer (headless) that it takes over as it does the control's. Each
// figure is given beside its baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/DocumentWriter.h"
#include "control/host/PluginEnvironment.h"
#include "control/host/PluginLibrary.h"
#include "control/object/CDjVuCtl.h"
#include "plugin/npdjvu/Instance.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "platform/window/WindowBackend.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace djvu;

namespace {

struct Clock {
    using time_point = std::chrono::duration<double>;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9);
    }
};
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Processor time of every thread of the process, rendering threads included.
double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

constexpr int kViewWidth = 900, kViewHeight = 1100;
// A row of the window well inside page 1's top part, below the toolbar and
// the margin above the page.
constexpr int kProbeY = npdjvu::kToolbarHeight + 60;
constexpr std::size_t kChunk = 4096;

// A 300-dpi letter page of text lines over a light background at 1/3;
// eight different pages repeat through the book under their own ids.
std::vector<std::uint8_t> TextPage(int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    PageSpec p;
    p.width = 2550;
    p.height = 3300;
    Jb2EncodeInput mask;
    mask.width = p.width;
    mask.height = p.height;
    for (int i = 0; i < 60; ++i) {
        Bitmap b(12 + static_cast<int>(rng() % 18), 20 + static_cast<int>(rng() % 14));
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) b.at(x, y) = (x < 3 || y < 3 || (x + y + i) % 7 == 0);
        mask.shapes.push_back(b);
    }
    for (int top = 3150; top > 200; top -= 44)
        for (int x = 200; x < 2300;) {
            const int s = static_cast<int>(rng() % mask.shapes.size());
            mask.blits.push_back({s, x, top - 36, false});
            x += mask.shapes[static_cast<std::size_t>(s)].width + 4 + (rng() % 6 == 0 ? 18 : 0);
        }
    p.mask = mask;
    RgbImage bg(850, 1100);
    for (int y = 0; y < bg.height; ++y)
        for (int x = 0; x < bg.width; ++x) {
            std::uint8_t* px = bg.at(x, y);
            px[0] = static_cast<std::uint8_t>(235 + (x + seed * 7) % 20);
            px[1] = static_cast<std::uint8_t>(230 + y % 25);
            px[2] = 215;
        }
    p.background = bg;
    p.backgroundSlices = {40};
    return encodePage(p, false);
}

// A bundle of `count` pages, the eight text pages over and over.
std::vector<std::uint8_t> BookOf(int count) {
    static const std::vector<std::vector<std::uint8_t>> pages = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (int i = 0; i < 8; ++i) made.push_back(TextPage(i));
        return made;
    }();
    std::vector<BundleEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({"p" + std::to_string(i + 1) + ".djvu", ComponentInfo::Kind::Page, pages[static_cast<std::size_t>(i % 8)], ""});
    return encodeBundle(entries);
}

const std::vector<std::uint8_t>& Book() {
    static const std::vector<std::uint8_t> book = BookOf(500);
    return book;
}

// Heap in use, large blocks the allocator maps on their own included.
long HeapKiB() {
    const auto m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

npdjvu::HostCallbacks g_callbacks = [] {
    npdjvu::HostCallbacks c;
    c.error = [](NPP, const char* m) { std::fprintf(stderr, "plug-in error: %s\n", m); };
    return c;
}();
using Parameters = std::vector<std::pair<const char*, const char*>>;

struct Reader {
    NPP_t record{};
    NPStream stream{};
    npdjvu::Instance instance{&record, g_callbacks};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
    npdjvu::Surface surface{kViewWidth, kViewHeight, 4, kViewWidth * 4, pixels.data()};

    explicit Reader(const Parameters& parameters) {
        std::vector<const char*> names, values;
        for (auto& [n, v] : parameters) names.push_back(n), values.push_back(v);
        instance.ApplyParameters(static_cast<int>(names.size()), names.data(), values.data());
        instance.SetWindow(nullptr, kViewWidth, kViewHeight);
        instance.NewStream(&stream);
    }
    // Feeds chunks until `done` says so or the file ends; answers the offset reached.
    template <class Done>
    std::size_t Feed(const std::vector<std::uint8_t>& file, std::size_t from, Done done) {
        std::size_t at = from;
        while (at < file.size()) {
            const auto n = static_cast<std::int32_t>(std::min(kChunk, file.size() - at));
            instance.Write(&stream, static_cast<std::int32_t>(at), n, file.data() + at);
            at += static_cast<std::size_t>(n);
            if (done()) break;
        }
        return at;
    }
};

// The scale the plug-in shows the first page at (fit width in this window).
double FirstPageScale() {
    Reader reader(Parameters{{"ZOOM", "width"}});
    reader.Feed(Book(), 0, [] { return false; });
    reader.instance.DestroyStream(&reader.stream, NPRES_DONE);
    return reader.instance.View().KeyOf(reader.instance.View().Placed().pages.front()).scale;
}

// The decoder alone: the whole file in memory, page 1 rendered at the same scale.
double DecoderFirstPageSeconds(double scale) {
    std::vector<double> t;
    for (int i = 0; i < 7; ++i) {
        std::vector<std::uint8_t> bytes = Book();
        const auto t0 = Clock::now();
        auto doc = Document::open(std::move(bytes));
        RenderOptions o;
        o.scale = scale;
        auto image = (*doc->page(0))->render(o);
        t.push_back(Seconds(t0));
        benchmark::DoNotOptimize(image);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// From the stream's start to page 1 drawn in the window, the rest of the
// document still to come; ratio_vs_decoder is the goal's figure (at most 1.2).
// One page at a time (continuous:0) or all pages one below the other
// (continuous:1); rest_of_stream_ms is what the 499 pages after the first
// cost as they arrive, which must not grow with the square of their number.
void BM_PluginFirstPageOf500(benchmark::State& state) {
    const auto& book = Book();
    const double scale = FirstPageScale();
    const double baseline = DecoderFirstPageSeconds(scale);
    const Parameters parameters = state.range(0) ? Parameters{{"ZOOM", "width"}, {"LAYOUT", "continuous"}}
                                                 : Parameters{{"ZOOM", "width"}};
    double total = 0, whole = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Reader reader(parameters);
        const std::size_t at = reader.Feed(book, 0, [&] { return reader.instance.Document()->PageReady(0); });
        reader.instance.Draw(reader.surface);
        total += Seconds(t0);
        if (reader.instance.Cache().Count() == 0) state.SkipWithError("page 1 was not drawn");
        // The rest of the document, for the record.
        reader.Feed(book, at, [] { return false; });
        reader.instance.DestroyStream(&reader.stream, NPRES_DONE);
        whole += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_page_ms"] = total / n * 1000;
    state.counters["decoder_ms"] = baseline * 1000;
    state.counters["ratio_vs_decoder"] = total / n / baseline;
    state.counters["whole_stream_ms"] = whole / n * 1000;
    state.counters["rest_of_stream_ms"] = (whole - total) / n * 1000;
    state.counters["document_KiB"] = static_cast<double>(book.size()) / 1024;
}
BENCHMARK(BM_PluginFirstPageOf500)->ArgName("continuous")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The control's own view of the same: a control with its window (900 x
// 1100) and the real npdjvu.dll beside it, the book in a local file; from
// the SRC put (the control pushes the file in 4096-byte chunks) until the
// window shows page 1, against the decoder alone opening the file and
// rendering page 1 at the same scale. Wall time, both in the same run;
// ratio_vs_decoder is the goal's figure (at most 1.2). The processor time
// the whole process spent meanwhile is given beside it (cpu_*), since on a
// shared machine the wall clock mostly follows that total.
class BesidePlugin : public vellora::SystemPluginEnvironment {
public:
    BesidePlugin() : SystemPluginEnvironment(nullptr) {}
    std::optional<std::string> OwnModulePath() override {
        std::string path = "Z:" + std::filesystem::path(NPDJVU_FILE).parent_path().string() + "/Vellora.dll";
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
};

void BM_ControlFirstPageOf500(benchmark::State& state) {
    using namespace platform;
    using Wall = std::chrono::steady_clock;
    // The host's root as drive Z:, where the control finds the plug-in and
    // the file.
    setenv("VIEWER_DRIVES", "Z=/", 1);
    char folder[] = "/tmp/npdjvu-bench-XXXXXX";
    if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string file = std::string(folder) + "/book.djvu";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(Book().data()), static_cast<std::streamsize>(Book().size()));
    const std::u16string src = [&] {
        const std::string url = "file:///Z:" + file;
        return std::u16string(url.begin(), url.end());
    }();
    const double scale = FirstPageScale();
    BesidePlugin environment;
    vellora::PluginLibrary library(environment);
    std::vector<double> shown, decoder, shownCpu, decoderCpu;
    for (auto _ : state) {
        auto* control = new vellora::CDjVuCtl(library);
        HWND window = control->CreateControlWindow(nullptr, RECT{0, 0, kViewWidth, kViewHeight});
        if (!library.Ready()) {
            state.SkipWithError(library.LoadErrorText());
            control->Release();
            break;
        }
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(src.c_str());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put{&value, &named, 1, 1};
        const auto t0 = Wall::now();
        const double c0 = ProcessSeconds();
        control->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr);
        // Page 1's paper, neither the desk nor a placeholder, in the middle
        // of the window's top part below the toolbar. A page that never
        // shows ends the benchmark instead of holding it forever.
        bool seen = false;
        // As a message loop: what was posted is handled, the window painted,
        // then the thread sleeps until the next message.
        while (Wall::now() - t0 < std::chrono::seconds(20)) {
            DrainPostedMessages();
            PaintPendingWindows();
            std::uint32_t pixel = 0;
            WithWindowSurface(window, [&](platform::Bitmap& b) { pixel = b.At(kViewWidth / 2, kProbeY); });
            if (pixel != 0x808080 && pixel != 0xE8E8E8 && pixel != 0) {
                seen = true;
                break;
            }
            WaitForPostedMessage(100);
        }
        shown.push_back(std::chrono::duration<double>(Wall::now() - t0).count());
        shownCpu.push_back(ProcessSeconds() - c0);
        if (!seen) {
            VariantClear(&value);
            DestroyWindow(window);
            control->Release();
            state.SkipWithError("page 1 did not show within 20 s");
            break;
        }
        VariantClear(&value);
        DestroyWindow(window);
        control->Release();
        // The decoder alone, right after, on the same machine's load.
        std::vector<std::uint8_t> bytes = Book();
        const auto t1 = Wall::now();
        const double c1 = ProcessSeconds();
        auto doc = Document::open(std::move(bytes));
        RenderOptions o;
        o.scale = scale;
        auto image = (*doc->page(0))->render(o);
        benchmark::DoNotOptimize(image);
        decoder.push_back(std::chrono::duration<double>(Wall::now() - t1).count());
        decoderCpu.push_back(ProcessSeconds() - c1);
    }
    library.Release(true, true);
    std::filesystem::remove_all(folder);
    if (shown.empty()) return;
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ours = median(shown), floor = median(decoder);
    state.counters["first_page_ms"] = ours * 1000;
    state.counters["decoder_ms"] = floor * 1000;
    state.counters["ratio_vs_decoder"] = ours / floor;
    if (!shownCpu.empty() && !decoderCpu.empty()) {
        const double oursCpu = median(shownCpu), floorCpu = median(decoderCpu);
        state.counters["cpu_first_page_ms"] = oursCpu * 1000;
        state.counters["cpu_decoder_ms"] = floorCpu * 1000;
        state.counters["cpu_ratio"] = oursCpu / floorCpu;
    }
}
BENCHMARK(BM_ControlFirstPageOf500)->Iterations(15)->Unit(benchmark::kMillisecond);

// Reading forward at fit width with decoding on its own thread: between
// pages the reader reads (the prefetch finishes), then the next page is
// asked for and drawn. Against a plain copy of that page's bitmap into the
// window's bitmap (ratio_vs_copy, goal under 1.2).
void BM_PluginNextPageFromPrefetch(benchmark::State& state) {
    const auto& book = Book();
    // One page at a time (continuous:0), or all pages one below the other
    // (continuous:1), where the drawing must not look at all 500 of them.
    Reader reader(state.range(0) ? Parameters{{"ZOOM", "width"}, {"PREFETCH", "1"}, {"LAYOUT", "continuous"}}
                                 : Parameters{{"ZOOM", "width"}, {"PREFETCH", "1"}});
    reader.Feed(book, 0, [] { return false; });
    reader.instance.DestroyStream(&reader.stream, NPRES_DONE);
    reader.instance.UseBackgroundDecoding();
    reader.instance.Draw(reader.surface);
    reader.instance.WaitForRenderings();
    double shown = 0, copied = 0;
    int page = 0, placeholders = 0;
    for (auto _ : state) {
        if (++page >= 500) {
            state.PauseTiming();
            reader.instance.Navigate(static_cast<std::int32_t>(npdjvu::NavStep::First));
            reader.instance.Draw(reader.surface);
            reader.instance.WaitForRenderings();
            page = 0;
            state.ResumeTiming();
            continue;
        }
        const auto t0 = Clock::now();
        reader.instance.Navigate(static_cast<std::int32_t>(npdjvu::NavStep::Next));
        reader.instance.Draw(reader.surface);
        shown += Seconds(t0);
        // The baseline: the same page's bitmap copied into the window's.
        const auto key = reader.instance.View().VisibleKeys().front();
        npdjvu::PageCache& cache = const_cast<npdjvu::PageCache&>(reader.instance.Cache());
        auto image = cache.Find(key);
        if (!image) {
            ++placeholders;
        } else {
            const auto t1 = Clock::now();
            const int w = std::min(image->width, kViewWidth), h = std::min(image->height, kViewHeight);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* in = image->at(0, y);
                std::uint8_t* out = reader.pixels.data() + static_cast<std::size_t>(y) * kViewWidth * 4;
                for (int x = 0; x < w; ++x, in += 3, out += 4) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 0xFF;
                }
            }
            copied += Seconds(t1);
            benchmark::DoNotOptimize(reader.pixels.data());
        }
        // The reader reads the page while the next one is prefetched.
        state.PauseTiming();
        reader.instance.WaitForRenderings();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["key_to_paint_ms"] = shown / n * 1000;
    state.counters["copy_ms"] = copied / n * 1000;
    state.counters["ratio_vs_copy"] = shown / std::max(copied, 1e-9);
    state.counters["placeholders"] = placeholders;
}
BENCHMARK(BM_PluginNextPageFromPrefetch)
    ->ArgName("continuous")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// Reading forward at fit width in a window: the page-down key sent to the
// window the instance shows in, then the window painted, until the new
// page is on it. Against the floor of showing that page at all: its bitmap
// turned into the window's pixel format and put into the window
// (SetDIBitsToDevice). ratio_vs_copy is the goal's figure (under 1.2), in
// the window thread's processor time, which a shared machine's load does
// not blur; "placeholders" counts pages that were not prefetched in time
// (the thread would have waited for them). Wall times are given too.
void BM_PluginNextPageInWindow(benchmark::State& state) {
    using namespace platform;
    using Wall = std::chrono::steady_clock;
    constexpr UINT kPageDown = 0x22;
    static const std::string className = [] {
        std::string name = GenerateClassName("BenchWindow");
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcA;
        windowClass.lpszClassName = name.c_str();
        RegisterClassA(&windowClass);
        return name;
    }();
    HWND window = CreateWindowExA(0, className.c_str(), "", WS_VISIBLE, 0, 0, kViewWidth, kViewHeight, nullptr,
                                  nullptr, nullptr, nullptr);
    const auto& book = Book();
    auto reader = std::make_unique<Reader>(Parameters{{"ZOOM", "width"}, {"PREFETCH", "1"}});
    npdjvu::Instance& instance = reader->instance;
    instance.SetWindow(window, 0, 0);
    if (!instance.ShowsInWindow()) state.SkipWithError("the instance does not show in the window");
    reader->Feed(book, 0, [] { return false; });
    instance.DestroyStream(&reader->stream, NPRES_DONE);
    // Shows the window until the current page is drawn from a rendering.
    int placeholders = 0;
    auto showCurrent = [&] {
        UpdateWindow(window);
        const auto key = instance.View().VisibleKeys().front();
        bool waited = false;
        while (!instance.Cache().Contains(key)) {
            waited = true;
            instance.WaitForRenderings();
            DrainPostedMessages();
            UpdateWindow(window);
        }
        return waited;
    };
    // The reader reads: the work a paint left for later starts, and the
    // neighbours it renders are taken in.
    auto settle = [&] {
        DrainPostedMessages();
        instance.WaitForRenderings();
        DrainPostedMessages();
    };
    showCurrent();
    settle();

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kViewWidth;
    info.bmiHeader.biHeight = -kViewHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kViewWidth) * kViewHeight * 4);
    double shown = 0, copied = 0, shownWall = 0, copiedWall = 0;
    int page = 0;
    for (auto _ : state) {
        if (++page >= 500) {
            state.PauseTiming();
            instance.Navigate(static_cast<std::int32_t>(npdjvu::NavStep::First));
            showCurrent();
            settle();
            page = 0;
            state.ResumeTiming();
            continue;
        }
        const auto t0 = Clock::now();
        const auto w0 = Wall::now();
        SendMessageA(window, WM_KEYDOWN, kPageDown, 1);
        if (showCurrent()) ++placeholders;
        shown += Seconds(t0);
        shownWall += std::chrono::duration<double>(Wall::now() - w0).count();

        // The reader reads the page while the next one is prefetched; the
        // floor is measured after that, so the rendering thread does not
        // compete with it for the processor.
        npdjvu::PageCache& cache = const_cast<npdjvu::PageCache&>(instance.Cache());
        auto image = cache.Find(instance.View().VisibleKeys().front());
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        // The floor: the page's bitmap into the window.
        if (image) {
            const auto t1 = Clock::now();
            const auto w1 = Wall::now();
            const int w = std::min(image->width, kViewWidth), h = std::min(image->height, kViewHeight);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* in = image->at(0, y);
                std::uint8_t* out = bgra.data() + static_cast<std::size_t>(y) * kViewWidth * 4;
                for (int x = 0; x < w; ++x, in += 3, out += 4) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 0xFF;
                }
            }
            HDC dc = GetDC(window);
            SetDIBitsToDevice(dc, 0, 0, kViewWidth, kViewHeight, 0, 0, 0, kViewHeight, bgra.data(), &info,
                              DIB_RGB_COLORS);
            ReleaseDC(window, dc);
            copied += Seconds(t1);
            copiedWall += std::chrono::duration<double>(Wall::now() - w1).count();
        }
    }
    reader.reset();
    DestroyWindow(window);
    const double n = static_cast<double>(state.iterations());
    state.counters["key_to_paint_ms"] = shown / n * 1000;
    state.counters["copy_to_window_ms"] = copied / n * 1000;
    state.counters["ratio_vs_copy"] = shown / std::max(copied, 1e-9);
    state.counters["wall_key_to_paint_ms"] = shownWall / n * 1000;
    state.counters["wall_copy_ms"] = copiedWall / n * 1000;
    state.counters["placeholders"] = placeholders;
}
BENCHMARK(BM_PluginNextPageInWindow)->Iterations(200)->Unit(benchmark::kMillisecond);

// Paging through every page of a bundle at fit-width with an 8 MiB cache,
// for 500 pages and for 2,000: the heap the plug-in holds beyond the
// document's own bytes (which it must keep) and the bench's drawing
// surface, at its peak while the stream arrives (peak_stream_KiB) and over
// the stream and the paging together (peak_heap_KiB), against the cache's
// budget plus one rendered page (ratio_vs_bound, goal <= 1 whatever the
// length). The heap is measured from before the plug-in's instance is made,
// so whatever it keeps per page shows as growth.
void BM_PluginPagingThrough(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> book = count == 500 ? Book() : BookOf(count);
    const long documentKiB = static_cast<long>(book.size() / 1024);
    for (auto _ : state) {
        const long before = HeapKiB();
        auto reader = std::make_unique<Reader>(Parameters{{"ZOOM", "width"}, {"MaxCacheSize", "8"}, {"PREFETCH", "1"}});
        const long surfaceKiB = static_cast<long>(reader->pixels.size() / 1024);
        long peak = 0;
        // Beyond the surface and the whole document: the plug-in takes room
        // for all of the document's bytes as soon as its header tells their
        // length.
        auto sample = [&] { peak = std::max(peak, HeapKiB() - before - surfaceKiB - documentKiB); };
        reader->Feed(book, 0, [&] {
            sample();
            return false;
        });
        reader->instance.DestroyStream(&reader->stream, NPRES_DONE);
        sample();
        const long afterStream = peak;
        const auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) {
            if (i > 0) reader->instance.Navigate(static_cast<std::int32_t>(npdjvu::NavStep::Next));
            reader->instance.Draw(reader->surface);
            sample();
        }
        const double seconds = Seconds(t0);
        const auto& view = reader->instance.View();
        const auto [w, h] = npdjvu::ShownSize(npdjvu::PageSize{2550, 3300, 300, 0, true}, view.KeyOf(view.Placed().pages.front()).scale, 0);
        const double pageKiB = static_cast<double>(w) * h * 3 / 1024;
        const double boundKiB = 8 * 1024 + pageKiB;
        reader.reset();
        state.counters["document_KiB"] = static_cast<double>(documentKiB);
        state.counters["peak_stream_KiB"] = static_cast<double>(afterStream);
        state.counters["peak_heap_KiB"] = static_cast<double>(peak);
        state.counters["bound_KiB"] = boundKiB;
        state.counters["ratio_vs_bound"] = static_cast<double>(peak) / boundKiB;
        state.counters["ms_per_page"] = seconds / count * 1000;
    }
}
BENCHMARK(BM_PluginPagingThrough)->Arg(500)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
