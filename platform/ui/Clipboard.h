#pragma once
// The clipboard: text and pictures (a picture file by its path, or a
// picture held in memory).

#include <optional>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/ui/Bitmap.h"

PLATFORM_API_BEGIN
namespace platform::ui {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void Clear() = 0;
    virtual void SetText(const std::string& text) = 0;
    // "" when the clipboard holds no text.
    virtual std::string GetText() const = 0;
    // Puts a picture file's image on the clipboard; false when it cannot.
    virtual bool SetPicture(const std::string& hostPath) = 0;
    // Puts a picture held in memory on the clipboard; false when it cannot.
    virtual bool SetBitmap(const Bitmap& bitmap) = 0;
};

class FakeClipboard final : public IClipboard {
public:
    void Clear() override {
        text_.reset();
        picture_.reset();
        bitmap_.reset();
    }
    void SetText(const std::string& text) override {
        Clear();
        text_ = text;
    }
    std::string GetText() const override { return text_.value_or(std::string()); }
    bool SetPicture(const std::string& hostPath) override {
        Clear();
        picture_ = hostPath;
        return true;
    }
    bool SetBitmap(const Bitmap& bitmap) override {
        if (!bitmap.Valid()) return false;
        Clear();
        bitmap_ = bitmap;
        return true;
    }
    bool HasText() const { return text_.has_value(); }
    const std::optional<std::string>& Picture() const { return picture_; }
    const std::optional<Bitmap>& HeldBitmap() const { return bitmap_; }

private:
    std::optional<std::string> text_;
    std::optional<std::string> picture_;
    std::optional<Bitmap> bitmap_;
};

}  // namespace platform::ui
PLATFORM_API_END
