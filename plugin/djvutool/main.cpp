// vellora-djvu: looks into documents with the decoding library.
//
//   vellora-djvu info FILE                 structure, pages, outline
//   vellora-djvu text FILE [PAGE]          hidden text of one page or all
//   vellora-djvu annotations FILE PAGE     annotations of a page
//   vellora-djvu search FILE WORDS [--case] [--whole]
//   vellora-djvu render FILE PAGE OUT.png|OUT.ppm [--scale S] [--mode COLOR|BW|BACK|FORE]
//                 [--rotate DEG] [--region X0,Y0,X1,Y1] [--gamma G] [--partial]
//   vellora-djvu sample OUT.djvu           writes a small generated document
//
// Pages are numbered from 1. Component files of an indirect document are
// looked up beside the index file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "plugin/djvu/Document.h"
#include "plugin/djvuenc/DocumentWriter.h"
#include "plugin/djvutool/ImageFiles.h"

using namespace djvu;

namespace {

// Exit status 2 marks a usage error, while 1 marks a failed operation.
int usage() {
    std::cerr << "usage:\n"
                 "  vellora-djvu info FILE\n"
                 "  vellora-djvu text FILE [PAGE]\n"
                 "  vellora-djvu annotations FILE PAGE\n"
                 "  vellora-djvu search FILE WORDS [--case] [--whole]\n"
                 "  vellora-djvu render FILE PAGE OUT.png|OUT.ppm [--scale S] [--mode COLOR|BW|BACK|FORE]\n"
                 "               [--rotate DEG] [--region X0,Y0,X1,Y1] [--gamma G] [--partial]\n"
                 "  vellora-djvu sample OUT.djvu\n";
    return 2;
}

// Reads the whole file as bytes, or returns nullopt if it cannot be opened.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<Document> openDocument(const std::string& file) {
    auto bytes = readFile(file);
    if (!bytes) {
        std::cerr << "cannot read " << file << "\n";
        return nullptr;
    }
    // Component names are resolved against the index file's directory.
    const std::filesystem::path dir = std::filesystem::path(file).parent_path();
    // Component names come from the file: only plain names beside the index are opened.
    auto resolver = [dir](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
        // Names that are empty, that contain either path separator, or that equal "." or ".." are
        // refused. Only plain files in that directory can be opened.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..")
            return std::nullopt;
        return readFile(dir / name);
    };
    auto doc = Document::open(std::move(*bytes), resolver);
    // A document-level error ends the command; page errors are handled later, per page.
    if (doc->error()) {
        std::cerr << file << ": " << doc->error()->describe() << "\n";
        return nullptr;
    }
    return doc;
}

bool parsePage(const std::string& s, const Document& doc, int& index) {
    char* end = nullptr;
    // Any character left after the number, as in "3x", is rejected. An empty string parses as 0
    // and fails the v < 1 test.
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < 1 || v > doc.pageCount()) {
        std::cerr << "no page " << s << " (the document has " << doc.pageCount() << ")\n";
        return false;
    }
    // User pages start at 1, so "3" becomes index 2.
    index = static_cast<int>(v - 1);
    return true;
}

void printOutline(const std::vector<Bookmark>& list, int depth) {
    for (const auto& b : list) {
        // Indents two spaces per level, plus two, so top-level entries get 2 spaces and their
        // children 4.
        std::cout << std::string(2 * depth + 2, ' ') << b.title << (b.url.empty() ? "" : "  -> " + b.url) << "\n";
        printOutline(b.children, depth + 1);
    }
}

const char* kindName(Document::Kind k) {
    switch (k) {
        case Document::Kind::SinglePage: return "single page";
        case Document::Kind::Bundled: return "bundled";
        case Document::Kind::Indirect: return "indirect";
        default: return "unknown";
    }
}

const char* componentKindName(ComponentInfo::Kind k) {
    switch (k) {
        case ComponentInfo::Kind::Page: return "page";
        case ComponentInfo::Kind::Thumbnails: return "thumbnails";
        case ComponentInfo::Kind::SharedAnnotations: return "shared annotations";
        default: return "shared";
    }
}

int info(const std::string& file) {
    auto doc = openDocument(file);
    if (!doc) return 1;
    std::cout << "document: " << kindName(doc->kind()) << ", " << doc->pageCount() << " page(s)\n";
    if (!doc->components().empty()) {
        std::cout << "components:\n";
        for (const auto& c : doc->components()) {
            const char* kind = componentKindName(c.kind);
            std::cout << "  " << kind << " " << c.id;
            if (c.title != c.id) std::cout << " \"" << c.title << "\"";
            // Offsets and sizes are printed only for bundled documents.
            if (doc->kind() == Document::Kind::Bundled) std::cout << " at " << c.offset << ", " << c.size << " bytes";
            std::cout << "\n";
        }
    }
    if (!doc->outline().empty()) {
        std::cout << "outline:\n";
        printOutline(doc->outline(), 0);
    }
    if (doc->outlineError()) std::cout << "outline error: " << doc->outlineError()->describe() << "\n";
    int status = 0;
    for (int i = 0; i < doc->pageCount(); ++i) {
        auto page = doc->page(i);
        // A broken page is reported and the listing continues, but the exit status becomes 1.
        if (!page.ok()) {
            std::cerr << "page " << i + 1 << ": " << page.error().describe() << "\n";
            status = 1;
            continue;
        }
        const PageInfo& pi = (*page)->info();
        std::cout << "page " << i + 1 << ": " << pi.width << "x" << pi.height << ", " << pi.dpi << " dpi, version "
                  << pi.versionMajor << "." << pi.versionMinor << ", gamma " << pi.gamma10 / 10.0 << ", rotation "
                  << pi.rotation << "\n";
        for (const auto& c : (*page)->chunks())
            std::cout << "    " << c.path << "  " << c.chunk.length << " bytes at " << c.base + c.chunk.offset << "\n";
        for (const auto& p : (*page)->problems()) std::cout << "    problem: " << p.describe() << "\n";
    }
    return status;
}

int text(const std::string& file, const std::string* pageArg) {
    auto doc = openDocument(file);
    if (!doc) return 1;
    // With no page argument, every page is printed, each under a separator line.
    int first = 0, last = doc->pageCount() - 1;
    if (pageArg) {
        if (!parsePage(*pageArg, *doc, first)) return 1;
        last = first;
    }
    for (int i = first; i <= last; ++i) {
        auto page = doc->page(i);
        // Failed pages go to stderr, and the command still exits with 0.
        if (!page.ok()) {
            std::cerr << "page " << i + 1 << ": " << page.error().describe() << "\n";
            continue;
        }
        auto t = (*page)->text();
        if (!t.ok()) {
            std::cerr << "page " << i + 1 << ": " << t.error().describe() << "\n";
            continue;
        }
        if (!pageArg) std::cout << "--- page " << i + 1 << "\n";
        std::cout << t->text;
        // Adds a final newline only when the text lacks one.
        if (!t->text.empty() && t->text.back() != '\n') std::cout << "\n";
    }
    return 0;
}

int annotations(const std::string& file, const std::string& pageArg) {
    auto doc = openDocument(file);
    int index = 0;
    if (!doc || !parsePage(pageArg, *doc, index)) return 1;
    auto page = doc->page(index);
    if (!page.ok()) {
        std::cerr << page.error().describe() << "\n";
        return 1;
    }
    auto a = (*page)->annotations();
    if (!a.ok()) {
        std::cerr << a.error().describe() << "\n";
        return 1;
    }
    // Prints the background colour as six hex digits.
    if (a->background) std::printf("background #%02X%02X%02X\n", a->background->r, a->background->g, a->background->b);
    if (!a->zoom.empty()) std::cout << "zoom " << a->zoom << "\n";
    if (!a->mode.empty()) std::cout << "mode " << a->mode << "\n";
    if (!a->alignH.empty() || !a->alignV.empty()) std::cout << "align " << a->alignH << " " << a->alignV << "\n";
    for (const auto& area : a->areas) {
        std::cout << "area";
        for (int c : area.coords) std::cout << " " << c;
        std::cout << " url \"" << area.url << "\"";
        if (!area.target.empty()) std::cout << " target \"" << area.target << "\"";
        std::cout << " comment \"" << area.comment << "\"";
        // A negative result means the link does not resolve to a page. Otherwise it is shown
        // numbered from 1.
        const int target = doc->resolveLink(area.url, index);
        if (target >= 0) std::cout << " (page " << target + 1 << ")";
        std::cout << "\n";
    }
    return 0;
}

int search(const std::string& file, const std::string& words, bool matchCase, bool whole) {
    auto doc = openDocument(file);
    if (!doc) return 1;
    int found = 0;
    for (int i = 0; i < doc->pageCount(); ++i) {
        auto page = doc->page(i);
        // Pages that fail to open or have no readable text are skipped silently.
        if (!page.ok()) continue;
        auto t = (*page)->text();
        if (!t.ok()) continue;
        for (const auto& m : t->search(words, matchCase, whole)) {
            ++found;
            std::cout << "page " << i + 1 << ":";
            for (const auto& r : m.rects) std::cout << " [" << r.xmin << "," << r.ymin << " " << r.xmax << "," << r.ymax << "]";
            std::cout << "\n";
        }
    }
    std::cout << found << " match(es)\n";
    // Exits with 1 when nothing matched, so scripts can test the result.
    return found ? 0 : 1;
}

int render(const std::vector<std::string>& args) {
    // The arguments are the file, the page and the output name; the options start at index 3.
    if (args.size() < 3) return usage();
    auto doc = openDocument(args[0]);
    int index = 0;
    if (!doc || !parsePage(args[1], *doc, index)) return 1;
    RenderOptions o;
    for (std::size_t i = 3; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last falls through to the usage branch.
        const bool hasValue = i + 1 < args.size();
        if (a == "--scale" && hasValue) {
            // atof and atoi give 0 for text they cannot parse.
            o.scale = std::atof(args[++i].c_str());
        } else if (a == "--mode" && hasValue) {
            auto m = displayModeFromName(args[++i]);
            if (!m) return usage();
            o.mode = *m;
        } else if (a == "--rotate" && hasValue) {
            o.rotation = std::atoi(args[++i].c_str());
        } else if (a == "--gamma" && hasValue) {
            o.displayGamma = std::atof(args[++i].c_str());
        } else if (a == "--region" && hasValue) {
            PageRect r;
            // All four integers must parse, or the command prints the usage text.
            if (std::sscanf(args[++i].c_str(), "%d,%d,%d,%d", &r.xmin, &r.ymin, &r.xmax, &r.ymax) != 4) return usage();
            o.region = r;
        } else if (a == "--partial") {
            o.partial = true;
        } else {
            return usage();
        }
    }
    auto page = doc->page(index);
    if (!page.ok()) {
        std::cerr << page.error().describe() << "\n";
        return 1;
    }
    auto image = (*page)->render(o);
    if (!image.ok()) {
        std::cerr << image.error().describe() << "\n";
        return 1;
    }
    // Problems collected while rendering are printed as warnings and do not fail the command.
    for (const auto& p : (*page)->problems()) std::cerr << "warning: " << p.describe() << "\n";
    std::string error;
    if (!writeImageFile(*image, args[2], error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::cout << "wrote " << args[2] << " (" << image->width << "x" << image->height << ")\n";
    return 0;
}

// A two-page sample: a text page with hidden text and a link, and a colour page.
int sample(const std::string& out) {
    // A fixed seed makes the generated document identical on every run.
    std::mt19937 rng(1);
    PageSpec text;
    text.width = 850;
    text.height = 1100;
    text.dpi = 100;
    Jb2EncodeInput mask;
    mask.width = text.width;
    mask.height = text.height;
    std::vector<std::vector<std::pair<std::string, PageRect>>> lines;
    for (int i = 0; i < 8; ++i) {
        // Eight shapes from 10 to 17 pixels wide and 14 to 16 high. Each has a 3-pixel frame plus
        // diagonal dots where (x+y) is a multiple of 7.
        Bitmap b(10 + i, 14 + i % 3);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) b.at(x, y) = (x < 3 || y < 3 || x >= b.width - 3 || (y + x) % 7 == 0);
        mask.shapes.push_back(b);
    }
    for (int line = 0; line < 30; ++line) {
        // Thirty lines spaced 30 rows apart, with bottoms running from 1000 down to 130.
        const int bottom = 1000 - line * 30;
        int x = 60;
        std::vector<std::pair<std::string, PageRect>> words;
        for (int w = 0; w < 9; ++w) {
            // Each word has 2 to 7 letters with a 2-pixel gap between letters. The word text names
            // each letter's shape as 'a' plus its index.
            const int letters = 2 + static_cast<int>(rng() % 6);
            const int start = x;
            std::string word;
            for (int k = 0; k < letters; ++k) {
                const int s = static_cast<int>(rng() % mask.shapes.size());
                mask.blits.push_back({s, x, bottom, false});
                x += mask.shapes[s].width + 2;
                word.push_back(static_cast<char>('a' + s));
            }
            // The word's box runs from its first letter's left edge to its last letter's right
            // side, spanning 16 rows above the line's bottom.
            words.push_back({word, PageRect{start, bottom, x - 2, bottom + 16}});
            x += 14;
        }
        lines.push_back(words);
    }
    text.mask = mask;
    text.text = buildTextLayer(lines, text.width, text.height);
    // A map area linking to the second page.
    text.annotations = "(maparea \"#2\" \"to the colour page\" (rect 60 1000 200 20) (xor))";
    PageSpec colour;
    colour.width = 600;
    colour.height = 400;
    colour.dpi = 100;
    // The background is a third of the page size, rounded up: 600/3 = 200 and 400/3 gives 134.
    RgbImage bg(200, 134);
    for (int y = 0; y < bg.height; ++y)
        for (int x = 0; x < bg.width; ++x) {
            std::uint8_t* p = bg.at(x, y);
            // Red rises across the image, green rises with the row, and blue falls across.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y * 255 / bg.height);
            p[2] = static_cast<std::uint8_t>(255 - x);
        }
    colour.background = bg;
    // The background is coded as two chunks, of 60 and 40 slices.
    colour.backgroundSlices = {60, 40};
    const std::vector<BundleEntry> entries = {{"p1.djvu", ComponentInfo::Kind::Page, encodePage(text, false), ""},
                                              {"p2.djvu", ComponentInfo::Kind::Page, encodePage(colour, false), ""}};
    // The outline has two entries, one pointing to each page.
    const auto bytes = encodeBundle(entries, {{"Text", "#1", {}}, {"Colour", "#2", {}}});
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so an open failure is caught here too.
    if (!f) {
        std::cerr << "cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << out << " (" << bytes.size() << " bytes)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Every command needs at least one argument after its name.
    if (args.size() < 2) return usage();
    const std::string cmd = args[0];
    // Drops the command name, so args[0] is the first operand.
    args.erase(args.begin());
    if (cmd == "info") return info(args[0]);
    if (cmd == "text") return text(args[0], args.size() > 1 ? &args[1] : nullptr);
    // annotations needs exactly a file and a page.
    if (cmd == "annotations" && args.size() == 2) return annotations(args[0], args[1]);
    if (cmd == "search" && args.size() >= 2) {
        bool matchCase = false, whole = false;
        // Flags start after the file and the words; any other argument prints the usage text.
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--case") matchCase = true;
            else if (args[i] == "--whole") whole = true;
            else return usage();
        }
        return search(args[0], args[1], matchCase, whole);
    }
    if (cmd == "render") return render(args);
    if (cmd == "sample") return sample(args[0]);
    return usage();
}
