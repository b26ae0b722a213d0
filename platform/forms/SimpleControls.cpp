/*
 * Implements the small controls. Each control keeps its own fields and reports a change through
 * Assign or Notify with a Property identifier. Each answers the text-named property interface by
 * handling its own names first and passing any other name on to Control. Auto-sized labels get
 * their size from MeasureText, which uses an installed measurer when one is set and a point-size
 * estimate otherwise.
 */
#include "platform/forms/SimpleControls.h"

#include <cmath>

#include "kernel/Utf8.h"

namespace platform::forms {
namespace {

// One measurer for the process, created empty on first use; while it is empty, MeasureText uses
// its built-in estimate, and installing an empty function brings that estimate back.
TextMeasurer& InstalledMeasurer() {
    static TextMeasurer measurer;
    return measurer;
}

// The extra names go in front of the base list, so a label lists Caption and AutoSize before the
// names Control gives.
std::vector<std::string> Join(std::vector<std::string> base, std::initializer_list<const char*> more) {
    base.insert(base.begin(), more.begin(), more.end());
    return base;
}

}  // namespace

void SetTextMeasurer(TextMeasurer measurer) { InstalledMeasurer() = std::move(measurer); }

TextExtent MeasureText(const Font& font, std::string_view text) {
    if (InstalledMeasurer()) return InstalledMeasurer()(font, text);
    // Points to pixels at 96 dots an inch; an average glyph is about half
    // as wide as the em, a line a quarter taller.
    const double em = font.size * 96.0 / 72.0;
    // Example: 12 points gives an em of 16 pixels and a glyph of 8 (8.8 when bold), so "Hello"
    // measures 40 by 20, or 44 by 20 in bold.
    const double glyph = em * (font.bold ? 0.55 : 0.5);
    // Characters are counted, not bytes, so a two-byte UTF-8 letter counts as wide as an ASCII
    // one.
    return {static_cast<int>(std::lround(glyph * static_cast<double>(kernel::CountUtf8Characters(text)))),
            static_cast<int>(std::lround(em * 1.25))};
}

// Label

void Label::SetCaption(std::string caption) {
    // The label is refitted only when Assign reports a change, so setting the same caption again
    // leaves the size alone.
    if (Assign(caption_, caption, Property::Caption)) FitToCaption();
}

void Label::SetAutoSize(bool autoSize) {
    // Turning AutoSize on fits the label to its present caption at once; turning it off keeps the
    // size the label has.
    if (Assign(autoSize_, autoSize, Property::AutoSize)) FitToCaption();
}

void Label::FitToCaption() {
    if (!autoSize_) return;
    TextExtent extent = MeasureText(font, caption_);
    SetWidth(extent.width);
    SetHeight(extent.height);
}

std::vector<std::string> Label::PropertyNames() const {
    return Join(Control::PropertyNames(), {"Caption", "AutoSize"});
}

std::optional<PropertyValue> Label::GetProperty(std::string_view name) const {
    if (name == "Caption") return caption_;
    if (name == "AutoSize") return autoSize_;
    return Control::GetProperty(name);
}

// Caption takes any text as it is; AutoSize must parse as a boolean, otherwise BadValue is
// returned and nothing changes.
SetResult Label::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Caption") {
        SetCaption(std::string(text));
        return SetResult::Ok;
    }
    if (name == "AutoSize") {
        auto value = ParseBool(text);
        if (!value) return SetResult::BadValue;
        SetAutoSize(*value);
        return SetResult::Ok;
    }
    return Control::SetProperty(name, text);
}

// CommandButton

std::vector<std::string> CommandButton::PropertyNames() const {
    return Join(Control::PropertyNames(), {"Caption"});
}

std::optional<PropertyValue> CommandButton::GetProperty(std::string_view name) const {
    if (name == "Caption") return caption_;
    return Control::GetProperty(name);
}

SetResult CommandButton::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Caption") {
        SetCaption(std::string(text));
        return SetResult::Ok;
    }
    return Control::SetProperty(name, text);
}

// TextBox

void TextBox::SetText(std::string text) {
    // OnChange runs only for a real change and only when a handler is set.
    if (Assign(text_, text, Property::Text) && OnChange) OnChange();
}

std::vector<std::string> TextBox::PropertyNames() const {
    return Join(Control::PropertyNames(), {"Text"});
}

std::optional<PropertyValue> TextBox::GetProperty(std::string_view name) const {
    if (name == "Text") return text_;
    return Control::GetProperty(name);
}

SetResult TextBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Text") {
        SetText(std::string(text));
        return SetResult::Ok;
    }
    return Control::SetProperty(name, text);
}

// Timer

bool Timer::Tick() {
    // A disabled timer, or one with interval 0, does not fire and reports false.
    if (!Enabled() || interval_ == 0) return false;
    if (OnTimer) OnTimer();
    // True even without an OnTimer handler: the timer fired, though nothing listened.
    return true;
}

std::vector<std::string> Timer::PropertyNames() const {
    // Only these two names are listed, yet GetProperty and SetProperty still pass other names on
    // to Control.
    return {"Enabled", "Interval"};
}

std::optional<PropertyValue> Timer::GetProperty(std::string_view name) const {
    if (name == "Interval") return std::int64_t{interval_};
    return Control::GetProperty(name);
}

SetResult Timer::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Interval") {
        auto value = ParseInt(text);
        // Intervals outside 0 to 65535 are refused, so the cast to int cannot overflow.
        if (!value || *value < 0 || *value > 65535) return SetResult::BadValue;
        SetInterval(static_cast<int>(*value));
        return SetResult::Ok;
    }
    return Control::SetProperty(name, text);
}

// ImageBox

void ImageBox::SetStretch(bool stretch) {
    // The resize below runs whenever stretching is off and a picture is loaded, even when the flag
    // did not change. Example: a 100 by 50 picture at 15 units per pixel makes the box 1500 by
    // 750.
    Assign(stretch_, stretch, Property::Stretch);
    if (!stretch_ && picture_) {
        SetWidth(picture_->width * unitsPerPixel_);
        SetHeight(picture_->height * unitsPerPixel_);
    }
}

void ImageBox::SetPicture(PictureInfo picture) {
    // The size is read before the move, so it never comes from the moved-from argument.
    const int width = picture.width, height = picture.height;
    picture_ = std::move(picture);
    // Picture is announced on every load, even a reload of the same file.
    Notify(Property::Picture);
    if (!stretch_) {
        SetWidth(width * unitsPerPixel_);
        SetHeight(height * unitsPerPixel_);
    }
}

void ImageBox::ClearPicture() {
    // Clearing an empty box announces nothing; the box keeps its size either way.
    if (!picture_) return;
    picture_.reset();
    Notify(Property::Picture);
}

std::vector<std::string> ImageBox::PropertyNames() const {
    return Join(Control::PropertyNames(), {"Picture", "Stretch", "PictureWidth", "PictureHeight"});
}

std::optional<PropertyValue> ImageBox::GetProperty(std::string_view name) const {
    // Without a picture the path reads as an empty string and both sizes as 0.
    if (name == "Picture") return picture_ ? picture_->path : std::string();
    if (name == "Stretch") return stretch_;
    if (name == "PictureWidth") return std::int64_t{picture_ ? picture_->width : 0};
    if (name == "PictureHeight") return std::int64_t{picture_ ? picture_->height : 0};
    return Control::GetProperty(name);
}

SetResult ImageBox::SetProperty(std::string_view name, std::string_view text) {
    if (name == "Stretch") {
        auto value = ParseBool(text);
        if (!value) return SetResult::BadValue;
        SetStretch(*value);
        return SetResult::Ok;
    }
    // These names are set only through SetPicture or ClearPicture, never from text.
    if (name == "Picture" || name == "PictureWidth" || name == "PictureHeight") return SetResult::ReadOnly;
    return Control::SetProperty(name, text);
}

// PictureBox

void PictureBox::SetPicture(std::optional<PictureInfo> picture) {
    // Passing nullopt removes the picture; Picture is announced either way.
    picture_ = std::move(picture);
    Notify(Property::Picture);
}

void PictureBox::PaintPicture(PictureInfo picture, int left, int top, int width, int height) {
    drawing_ = Painting{std::move(picture), left, top, width, height};
    Notify(Property::Picture);
}

void PictureBox::Cls() {
    // Nothing is announced when there is no drawing to clear.
    if (!drawing_) return;
    drawing_.reset();
    Notify(Property::Picture);
}

std::vector<std::string> PictureBox::PropertyNames() const {
    return Join(Control::PropertyNames(), {"Picture", "DrawnPicture", "DrawnWidth", "DrawnHeight"});
}

std::optional<PropertyValue> PictureBox::GetProperty(std::string_view name) const {
    if (name == "Picture") return picture_ ? picture_->path : std::string();
    // The Drawn names describe the latest PaintPicture and read as empty or 0 after Cls;
    // PictureBox does not override SetProperty, so a text set of any name goes to Control.
    if (name == "DrawnPicture") return drawing_ ? drawing_->picture.path : std::string();
    if (name == "DrawnWidth") return std::int64_t{drawing_ ? drawing_->width : 0};
    if (name == "DrawnHeight") return std::int64_t{drawing_ ? drawing_->height : 0};
    return Control::GetProperty(name);
}

}  // namespace platform::forms
