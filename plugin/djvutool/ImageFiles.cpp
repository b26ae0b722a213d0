/*
 * Writes an RGB image to disk, choosing PNG or binary PPM by the file's ending. PNG goes through
 * libpng, whose errors jump back to a setjmp point and return false with a message. PPM is a text
 * header followed by the raw pixel bytes. Both writers report failure through the error string
 * instead of throwing.
 */
#include "plugin/djvutool/ImageFiles.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "kernel/AsciiCase.h"

namespace djvu {

namespace {

// The comparison ignores ASCII case, so "OUT.PNG" counts as a PNG name.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() &&
           kernel::EqualsIgnoreAsciiCase(std::string_view(s).substr(s.size() - tail.size()), tail);
}

bool writePng(const RgbImage& image, const std::string& path, std::string& error) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    // libpng jumps back here on any error during the writes below. The structs are freed, and the
    // file closes when the function returns.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Writes rows from the top, each taken as width*3 contiguous bytes. The cast is needed only
    // because png_write_row takes a non-const pointer.
    for (int y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePpm(const RgbImage& image, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    // The stream is checked once, after all writes, so a file that never opened also ends up here.
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool writeImageFile(const RgbImage& image, const std::string& path, std::string& error) {
    // Any other ending is refused rather than guessed.
    if (endsWith(path, ".ppm")) return writePpm(image, path, error);
    if (endsWith(path, ".png")) return writePng(image, path, error);
    error = "the output name must end in .png or .ppm";
    return false;
}

}  // namespace djvu
