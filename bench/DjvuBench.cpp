// Decoder benchmarks on generated documents. Every figure is also given as a
// ratio to libjpeg-turbo decoding, in the same run, a JPEG of the same pixel
// count (grey for the bilevel page, colour for the IW44 page).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <fstream>
#include <random>
#include <string>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/DocumentWriter.h"
#include "plugin/djvuenc/Iw44Encoder.h"
#include "plugin/djvuenc/JpegEncoder.h"

using namespace djvu;

namespace {

// Thread CPU time: the machine is shared, so wall time would mostly measure
// the neighbours.
struct Clock {
    using time_point = std::chrono::duration<double>;
    // Reads the CPU time this thread has used so far as seconds in a duration, so subtracting two
    // readings gives a duration that count() turns into seconds directly. For example, 1 s plus
    // 500000000 ns reads as 1.5.
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9);
    }
};

// A 300-dpi letter page of text: about 90 distinct glyphs, 70 lines.
PageSpec letterPage() {
    // The fixed seed makes every call build the same glyphs and layout. fixtures() calls this
    // three times and gets the same page each time.
    std::mt19937 rng(7);
    PageSpec p;
    p.width = 2550;
    p.height = 3300;
    Jb2EncodeInput in;
    in.width = p.width;
    in.height = p.height;
    for (int i = 0; i < 90; ++i) {
        // rng() % 16 gives 0 to 15, so glyphs are 14 to 29 pixels wide and 22 to 35 high, with
        // strokes 3 or 4 pixels thick.
        const int w = 14 + static_cast<int>(rng() % 16), h = 22 + static_cast<int>(rng() % 14);
        Bitmap b(w, h);
        const int stroke = 3 + static_cast<int>(rng() % 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each glyph is a hollow ring with a gap on every 11th diagonal. Glyphs with i % 3
                // == 0 get a 3-pixel horizontal bar and glyphs with i % 4 == 1 get a vertical one,
                // so glyph 9 gets both.
                const bool ring = (x < stroke || x >= w - stroke || y < stroke || y >= h - stroke);
                const bool bar = (i % 3 == 0 && y >= h / 2 - 1 && y <= h / 2 + 1) || (i % 4 == 1 && x >= w / 2 - 1 && x <= w / 2 + 1);
                b.at(x, y) = (ring && ((x + y + i) % 11 != 0)) || bar;
            }
        in.shapes.push_back(b);
    }
    for (int top = 3300 - 150; top > 200; top -= 44) {
        int x = 200;
        // Glyphs are placed left to right from x = 200 until the next one would pass 2350. The gap
        // is 3 pixels, widened by 18 about one time in five to make word breaks, and each baseline
        // is jittered by 0 to 2 pixels.
        while (true) {
            const int s = static_cast<int>(rng() % in.shapes.size());
            const Bitmap& b = in.shapes[s];
            if (x + b.width > 2350) break;
            in.blits.push_back({s, x, top - 36 + static_cast<int>(rng() % 3), false});
            x += b.width + 3 + (rng() % 5 == 0 ? 18 : 0);
        }
    }
    p.mask = in;
    return p;
}

// The seed is fixed at 5. Channel values stay within 27 to 234 (127 ± 100 plus noise of 0 to 7),
// so the casts need no clamp.
RgbImage photo(int w, int h) {
    RgbImage img(w, h);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            const double fx = x / double(w), fy = y / double(h);
            p[0] = static_cast<std::uint8_t>(127 + 100 * std::sin(fx * 9 + fy * 3) + rng() % 8);
            p[1] = static_cast<std::uint8_t>(127 + 100 * std::cos(fx * 5 - fy * 7) + rng() % 8);
            p[2] = static_cast<std::uint8_t>(127 + 90 * std::sin(fx * fy * 20) + rng() % 8);
        }
    return img;
}

// The same scene with fine texture and strong noise: most wavelet
// coefficients are coded, the hard case for the IW44 decoder.
RgbImage texturedPhoto(int w, int h) {
    RgbImage img(w, h);
    std::mt19937 rng(6);
    // Clamps to 0..255 before narrowing to a byte.
    auto level = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            const double fx = x / double(w), fy = y / double(h);
            // Texture term of amplitude up to 30. It varies per pixel rather than per fraction of
            // the image, which gives the fine detail. The red, green and blue channels take it
            // with weights 1, 0.8 and -0.6.
            const double t = 30 * std::sin(x * 0.21 + std::sin(y * 0.05) * 4) * std::cos(y * 0.17 + x * 0.013);
            // The cast to int comes before subtracting 12, so the noise is -12 to 11 instead of
            // wrapping as an unsigned value.
            p[0] = level(127 + 70 * std::sin(fx * 9 + fy * 3) + t + static_cast<int>(rng() % 24) - 12);
            p[1] = level(127 + 70 * std::cos(fx * 5 - fy * 7) + 0.8 * t + static_cast<int>(rng() % 24) - 12);
            p[2] = level(127 + 60 * std::sin(fx * fy * 20) - 0.6 * t + static_cast<int>(rng() % 24) - 12);
        }
    return img;
}

// Encoded documents and their JPEG baselines, built once and shared by every benchmark.
struct Fixtures {
    std::vector<std::uint8_t> letter;
    std::vector<std::uint8_t> colourPage;
    std::vector<std::uint8_t> texturedPage;
    std::vector<std::uint8_t> compoundLetter;  // the letter over a background at 1/3 and a foreground at 1/12
    std::vector<std::uint8_t> book;  // 500 pages
    std::vector<std::uint8_t> colour600;  // a 600-dpi photo page, its layer at the page's size
    std::vector<unsigned char> jpegGrey;
    std::vector<unsigned char> jpegColour;
    std::vector<unsigned char> jpegTextured;
    // Each baseline is the median of 15 decodes in thread CPU time, measured in the same process
    // as the benchmarks.
    double jpegGreySeconds = 0;
    double jpegColourSeconds = 0;
    double jpegTexturedSeconds = 0;
    double jpegLetterColourSeconds = 0;  // a colour JPEG of the letter's pixel count
};

// The header is read first only to size the output buffer: one byte per pixel for grey, three for
// RGB. Only tjDecompress2 is timed, not handle creation, the header read or the allocation. A
// pitch of 0 asks TurboJPEG for tightly packed rows.
double decodeJpeg(const std::vector<unsigned char>& jpeg, bool grey) {
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, sub = 0, cs = 0;
    tjDecompressHeader3(h, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &ht, &sub, &cs);
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * ht * (grey ? 1 : 3));
    const auto t0 = Clock::now();
    tjDecompress2(h, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out.data(), w, 0, ht, grey ? TJPF_GRAY : TJPF_RGB, 0);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    tjDestroy(h);
    benchmark::DoNotOptimize(out.data());
    return s;
}

double medianJpeg(const std::vector<unsigned char>& jpeg, bool grey) {
    std::vector<double> t;
    // The median of 15 is element 7 after sorting.
    for (int i = 0; i < 15; ++i) t.push_back(decodeJpeg(jpeg, grey));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

const Fixtures& fixtures() {
    // A function-local static, so everything is built on the first call only, inside whichever
    // benchmark runs first and before its timing loop.
    static const Fixtures f = [] {
        Fixtures f;
        const PageSpec letter = letterPage();
        f.letter = encodePage(letter);
        // JPEG of the same page, grey.
        RgbImage greyPage(letter.width, letter.height);
        const Bitmap mask = renderJb2Input(*letter.mask);
        // Mask pixel i maps to bytes 3i to 3i+2 of the RGB page. Set pixels are painted black in
        // all three channels.
        for (std::size_t i = 0; i < mask.pixels.size(); ++i)
            if (mask.pixels[i]) std::fill_n(&greyPage.pixels[3 * i], 3, 0);
        f.jpegGrey = encodeJpeg(greyPage, 85, true);
        // A 2-megapixel colour photo page.
        const RgbImage pic = photo(1732, 1155);
        PageSpec colour;
        colour.width = pic.width;
        colour.height = pic.height;
        colour.background = pic;
        colour.backgroundSlices = {74, 15, 10};
        f.colourPage = encodePage(colour);
        f.jpegColour = encodeJpeg(pic);
        // Only the background changes, so the textured page keeps the plain photo page's size and
        // slices.
        const RgbImage textured = texturedPhoto(pic.width, pic.height);
        colour.background = textured;
        f.texturedPage = encodePage(colour);
        f.jpegTextured = encodeJpeg(textured);
        // 500 bilevel pages of 150 dpi (one coded page repeated under 500 ids).
        PageSpec small = letterPage();
        small.width = 1275;
        small.height = 1650;
        small.dpi = 150;
        small.mask->width = 1275;
        small.mask->height = 1650;
        small.mask->blits.erase(std::remove_if(small.mask->blits.begin(), small.mask->blits.end(),
                                               [](const Jb2EncodeBlit& b) { return b.left > 1200 || b.bottom > 1580; }),
                                small.mask->blits.end());
        const auto form = encodePage(small, false);
        std::vector<BundleEntry> entries;
        // The same encoded page bytes go in under ids p1.djvu to p500.djvu.
        for (int i = 0; i < 500; ++i) entries.push_back({"p" + std::to_string(i + 1) + ".djvu", ComponentInfo::Kind::Page, form, ""});
        f.book = encodeBundle(entries);
        // The letter as a compound page: its colour layers are enlarged
        // smoothly when shown at full size.
        PageSpec compound = letterPage();
        // 850 x 1100 is a third of 2550 x 3300, and 213 x 275 is a twelfth, rounded.
        compound.background = photo(850, 1100);
        compound.foreground = photo(213, 275);
        f.compoundLetter = encodePage(compound);
        // A 4 x 5 inch photo scanned at 600 dpi.
        PageSpec scan;
        scan.width = 2400;
        scan.height = 3000;
        scan.dpi = 600;
        scan.background = photo(scan.width, scan.height);
        f.colour600 = encodePage(scan);
        // This colour baseline serves both the compound letter and the 600-dpi page benchmarks.
        f.jpegLetterColourSeconds = medianJpeg(encodeJpeg(photo(2550, 3300)), false);
        f.jpegGreySeconds = medianJpeg(f.jpegGrey, true);
        f.jpegColourSeconds = medianJpeg(f.jpegColour, false);
        f.jpegTexturedSeconds = medianJpeg(f.jpegTextured, false);
        return f;
    }();
    return f;
}

// Heap bytes in use, in KiB (freed memory the allocator keeps does not count).
long residentKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// The timed span covers opening the document and finding the page as well as rendering, so each
// figure is the whole path from bytes to image. It is measured with Clock rather than the
// framework's timer. For example, a mean of 30 ms against a 20 ms JPEG gives ratio_vs_jpeg 1.5.
void renderPage(benchmark::State& state, const std::vector<std::uint8_t>& file, double scale, double baseline) {
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto doc = Document::open(file);
        auto page = doc->page(0);
        RenderOptions o;
        o.scale = scale;
        auto image = (*page)->render(o);
        total += std::chrono::duration<double>(Clock::now() - t0).count();
        // The check comes after the time is taken, so a failed render's time is still added to
        // total.
        if (!image.ok()) state.SkipWithError(image.error().describe().c_str());
        benchmark::DoNotOptimize(image);
    }
    state.counters["ratio_vs_jpeg"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["cpu_ms"] = total / static_cast<double>(state.iterations()) * 1000;
    state.counters["jpeg_ms"] = baseline * 1000;
    state.counters["file_KiB"] = static_cast<double>(file.size()) / 1024;
}

// The framework's time here includes handle creation, the header read and buffer allocation, which
// decodeJpeg's own timer leaves out of the baseline figures.
void BM_JpegGreyLetter(benchmark::State& state) {
    const Fixtures& f = fixtures();
    for (auto _ : state) decodeJpeg(f.jpegGrey, true);
    state.counters["file_KiB"] = static_cast<double>(f.jpegGrey.size()) / 1024;
}
BENCHMARK(BM_JpegGreyLetter)->Unit(benchmark::kMillisecond);

void BM_BilevelLetterFull(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.letter, 1.0, f.jpegGreySeconds);
}
BENCHMARK(BM_BilevelLetterFull)->Unit(benchmark::kMillisecond);

void BM_BilevelLetterThird(benchmark::State& state) {
    const Fixtures& f = fixtures();
    // At a third of the size in each direction, the rendered image has about a ninth of the
    // pixels.
    renderPage(state, f.letter, 1.0 / 3, f.jpegGreySeconds);
}
BENCHMARK(BM_BilevelLetterThird)->Unit(benchmark::kMillisecond);

void BM_JpegColour2MP(benchmark::State& state) {
    const Fixtures& f = fixtures();
    for (auto _ : state) decodeJpeg(f.jpegColour, false);
    state.counters["file_KiB"] = static_cast<double>(f.jpegColour.size()) / 1024;
}
BENCHMARK(BM_JpegColour2MP)->Unit(benchmark::kMillisecond);

void BM_Iw44Colour2MP(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.colourPage, 1.0, f.jpegColourSeconds);
}
BENCHMARK(BM_Iw44Colour2MP)->Unit(benchmark::kMillisecond);

void BM_JpegTextured2MP(benchmark::State& state) {
    const Fixtures& f = fixtures();
    for (auto _ : state) decodeJpeg(f.jpegTextured, false);
    state.counters["file_KiB"] = static_cast<double>(f.jpegTextured.size()) / 1024;
}
BENCHMARK(BM_JpegTextured2MP)->Unit(benchmark::kMillisecond);

void BM_Iw44Textured2MP(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.texturedPage, 1.0, f.jpegTexturedSeconds);
}
BENCHMARK(BM_Iw44Textured2MP)->Unit(benchmark::kMillisecond);

void BM_CompoundLetterFull(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.compoundLetter, 1.0, f.jpegLetterColourSeconds);
}
BENCHMARK(BM_CompoundLetterFull)->Unit(benchmark::kMillisecond);

void BM_CompoundLetterThird(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.compoundLetter, 1.0 / 3, f.jpegLetterColourSeconds);
}
BENCHMARK(BM_CompoundLetterThird)->Unit(benchmark::kMillisecond);

// A 600-dpi colour page at a quarter of its size against its full-size
// render, in the same run: zoomed out, only the coarser wavelet levels are
// reconstructed. ratio_vs_full is the quarter's time over the full one's
// (goal: at most 0.5).
double renderSeconds(const std::vector<std::uint8_t>& file, double scale) {
    // Times the same span as renderPage: open, page lookup and render. With 5 runs the median is
    // t[2].
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        auto doc = Document::open(file);
        auto page = doc->page(0);
        RenderOptions o;
        o.scale = scale;
        auto image = (*page)->render(o);
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(image);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void BM_Colour600dpiFull(benchmark::State& state) {
    const Fixtures& f = fixtures();
    renderPage(state, f.colour600, 1.0, f.jpegLetterColourSeconds);
}
BENCHMARK(BM_Colour600dpiFull)->Unit(benchmark::kMillisecond);

void BM_Colour600dpiQuarter(benchmark::State& state) {
    const Fixtures& f = fixtures();
    // The full-size time is taken first, outside the benchmark loop. renderPage must run before
    // the ratio is computed because it sets cpu_ms. For example, 40 ms at a quarter against 100 ms
    // full gives 0.4.
    const double full = renderSeconds(f.colour600, 1.0);
    renderPage(state, f.colour600, 0.25, f.jpegLetterColourSeconds);
    state.counters["full_ms"] = full * 1000;
    state.counters["ratio_vs_full"] = state.counters["cpu_ms"] / 1000 / full;
}
BENCHMARK(BM_Colour600dpiQuarter)->Unit(benchmark::kMillisecond);

void BM_Open500PagesRenderPage250(benchmark::State& state) {
    const Fixtures& f = fixtures();
    double openSeconds = 0;
    long growth = 0;
    for (auto _ : state) {
        // Each iteration copies the bytes before the heap is read, so the copy is already in
        // `before`, and moving it into open leaves heap_growth to what opening and rendering add.
        std::vector<std::uint8_t> bytes = f.book;  // the document as the stream delivered it
        const long before = residentKiB();
        const auto t0 = Clock::now();
        auto doc = Document::open(std::move(bytes));
        openSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        // Index 249 is the 250th page, the one stored as p250.djvu.
        auto page = doc->page(249);
        RenderOptions o;
        o.scale = 1.0 / 3;
        auto image = (*page)->render(o);
        if (!image.ok()) state.SkipWithError(image.error().describe().c_str());
        growth += residentKiB() - before;
        benchmark::DoNotOptimize(image);
    }
    state.counters["open_ms"] = openSeconds / static_cast<double>(state.iterations()) * 1000;
    state.counters["heap_growth_KiB"] = static_cast<double>(growth) / static_cast<double>(state.iterations());
    state.counters["document_KiB"] = static_cast<double>(f.book.size()) / 1024;
}
BENCHMARK(BM_Open500PagesRenderPage250)->Unit(benchmark::kMillisecond);

// Memory against pages rendered: resident growth after rendering n pages.
void BM_MemoryGrowsWithPagesRendered(benchmark::State& state) {
    const Fixtures& f = fixtures();
    for (auto _ : state) {
        const long before = residentKiB();
        auto doc = Document::open(f.book);
        for (int i = 0; i < state.range(0); ++i) {
            auto page = doc->page(i * 7);
            RenderOptions o;
            o.scale = 1.0 / 3;
            benchmark::DoNotOptimize((*page)->render(o));
        }
        state.counters["heap_growth_KiB"] = static_cast<double>(residentKiB() - before);
    }
}
BENCHMARK(BM_MemoryGrowsWithPagesRendered)->Arg(1)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main. The fixtures are built lazily inside the first benchmark that runs.
BENCHMARK_MAIN();
