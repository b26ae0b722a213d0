// An RGB image, three bytes a pixel, rows from the top.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace djvu {

// Growing a pixel buffer leaves the new bytes as they come: the decoders
// write every pixel anyway, and clearing megabytes first costs real time.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct RgbImage {
    int width = 0;
    int height = 0;
    PixelBytes pixels;  // R, G, B per pixel; resize() leaves new bytes unset

    RgbImage() = default;
    RgbImage(int w, int h, std::uint8_t fill = 255)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3, fill) {}
    // Copies move the bytes in one block (a vector with its own allocator
    // would copy them one by one).
    RgbImage(const RgbImage& other) : width(other.width), height(other.height) { copyPixels(other); }
    RgbImage& operator=(const RgbImage& other) {
        if (this != &other) {
            width = other.width;
            height = other.height;
            copyPixels(other);
        }
        return *this;
    }
    RgbImage(RgbImage&&) noexcept = default;
    RgbImage& operator=(RgbImage&&) noexcept = default;
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 3]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 3]; }
    bool operator==(const RgbImage&) const = default;

private:
    void copyPixels(const RgbImage& other) {
        pixels.resize(other.pixels.size());
        if (!pixels.empty()) std::memcpy(pixels.data(), other.pixels.data(), pixels.size());
    }
};

}  // namespace djvu
