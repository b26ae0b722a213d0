#pragma once
// The small controls of the form model: label, command button, text box,
// timer, image box and picture box.

#include "platform/PlatformApi.h"
#include "platform/forms/Control.h"

PLATFORM_API_BEGIN
namespace platform::forms {

// Measures a text in a font, in pixels. The front end installs one that asks
// the real font; the default estimates from the point size so that headless
// layouts come out plausible.
struct TextExtent {
    int width = 0;
    int height = 0;
};
using TextMeasurer = std::function<TextExtent(const Font&, std::string_view text)>;
void SetTextMeasurer(TextMeasurer measurer);
TextExtent MeasureText(const Font& font, std::string_view text);

enum class Alignment { Left = 0, Right = 1, Center = 2 };

class Label : public Control {
public:
    explicit Label(std::string name) : Control(std::move(name), "Label") {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    Alignment alignment = Alignment::Left;
    bool border = false;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    void FitToCaption();
    std::string caption_;
    bool autoSize_ = false;
};

class CommandButton : public Control {
public:
    explicit CommandButton(std::string name) : Control(std::move(name), "CommandButton") {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, caption, Property::Caption); }
    // Enter clicks the window's default button, Escape its cancel button.
    bool isDefault = false;
    bool isCancel = false;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    std::string caption_;
};

class TextBox : public Control {
public:
    explicit TextBox(std::string name) : Control(std::move(name), "TextBox") {}

    const std::string& Text() const { return text_; }
    // Raises the change event when the text differs.
    void SetText(std::string text);
    std::function<void()> OnChange;

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    std::string text_;
};

// A timer ticks every Interval milliseconds while enabled. The front end (or
// a script) drives it by calling Tick(); the model itself keeps no clock.
class Timer : public Control {
public:
    explicit Timer(std::string name) : Control(std::move(name), "Timer") { SetVisible(false); }

    int Interval() const { return interval_; }
    void SetInterval(int ms) { Assign(interval_, ms < 0 ? 0 : ms, Property::Interval); }
    std::function<void()> OnTimer;
    // Raises the tick event when the timer is enabled with a non-zero
    // interval, as a real timer would fire; returns whether it did.
    bool Tick();

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    int interval_ = 0;
};

// What the picture loader found in a file: enough for the model; the front
// end loads the pixels itself from the path.
struct PictureInfo {
    std::string path;    // Windows path it was loaded from
    std::string format;  // "bmp", "jpeg", "gif", "wmf", ...
    int width = 0;       // natural size in pixels
    int height = 0;
};

// An image box shows a picture at its natural size, or stretched to the box.
class ImageBox : public Control {
public:
    explicit ImageBox(std::string name) : Control(std::move(name), "Image") {}

    bool Stretch() const { return stretch_; }
    // Turning stretching off gives the box its picture's natural size again.
    void SetStretch(bool stretch);
    const std::optional<PictureInfo>& Picture() const { return picture_; }
    // Loading gives an unstretched box the picture's natural size.
    void SetPicture(PictureInfo picture);
    void ClearPicture();
    // Units of the window per pixel of the picture: 1 in a window that
    // measures in pixels, the screen's twips per pixel in one measuring in
    // twips, so that the natural size is given in the window's units.
    int UnitsPerPixel() const { return unitsPerPixel_; }
    void SetUnitsPerPixel(int units) { unitsPerPixel_ = units < 1 ? 1 : units; }

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;
    SetResult SetProperty(std::string_view name, std::string_view text) override;

private:
    bool stretch_ = false;
    int unitsPerPixel_ = 1;
    std::optional<PictureInfo> picture_;
};

// What a drawing box has drawn: a picture file stretched to a rectangle of
// the box, in pixels.
struct Painting {
    PictureInfo picture;
    int left = 0, top = 0, width = 0, height = 0;
};

// A drawing box: keeps a picture and draws into a bitmap of its own size.
class PictureBox : public Control {
public:
    explicit PictureBox(std::string name) : Control(std::move(name), "PictureBox") {}

    bool autoRedraw = false;
    bool autoSize = false;
    bool border = true;
    const std::optional<PictureInfo>& Picture() const { return picture_; }
    void SetPicture(std::optional<PictureInfo> picture);

    // Draws a picture scaled into the rectangle; the drawing replaces the
    // previous one (the box keeps one drawing). Announced as Picture.
    void PaintPicture(PictureInfo picture, int left, int top, int width, int height);
    // Clears the drawing.
    void Cls();
    const std::optional<Painting>& Drawing() const { return drawing_; }

    std::vector<std::string> PropertyNames() const override;
    std::optional<PropertyValue> GetProperty(std::string_view name) const override;

private:
    std::optional<PictureInfo> picture_;
    std::optional<Painting> drawing_;
};

}  // namespace platform::forms
PLATFORM_API_END
