/*
 * Implements a subset of GDI drawing over in-memory bitmaps. Device contexts target either a
 * window's surface or a caller's Bitmap, and non-stock pens, brushes and fonts are heap objects
 * tracked in global sets. All bookkeeping for contexts and objects runs under one recursive mutex,
 * and each drawing call goes through Draw, which checks the context and runs the work on its
 * target. An object deleted while selected stays alive until its last context lets it go, as
 * counted by selections. Text is measured and drawn by the current text rasterizer, and the DIB
 * calls read uncompressed 24- or 32-bit pixels.
 */
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/TextRasterizer.h"
#include "platform/text/CodePages.h"
#include "platform/window/WindowBackend.h"

namespace platform {

// One pen, brush or font: color and none are read for pens and brushes, width for pens in
// Rectangle, and font for fonts. Stock objects skip selection counting and deletion.
struct GdiObject {
    enum class Kind { Pen, Brush, Font } kind;
    COLORREF color = 0;
    int width = 1;
    bool none = false;   // the null pen or brush
    FontSpec font;
    bool stock = false;
    // Set by DeleteObject while the object is still selected somewhere; ValidObject then refuses
    // it, and it is freed when selections drops to zero.
    bool deleted = false;
    int selections = 0;   // contexts holding it selected
};

// GetDC sets window and CreateBitmapDC sets bitmap, and Draw prefers bitmap when it is set. The
// pen, brush and font start as stock objects and are replaced only through SelectObject.
struct DeviceContext {
    HWND window = nullptr;   // draws into the window's surface, or
    Bitmap* bitmap = nullptr;   // into a caller's bitmap
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    UINT align = TA_LEFT | TA_TOP;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    INT bkMode = OPAQUE;
    POINT position{};
};

namespace {

// Guards both sets and the fields of contexts and non-stock objects; drawing callbacks run while
// it is held.
std::recursive_mutex g_mutex;
// Registries of live contexts and of non-stock objects; a context handle is used only after it is
// found in g_contexts.
std::set<DeviceContext*> g_contexts;
std::set<GdiObject*> g_objects;

// The table is indexed by stock object number, brushes first and then pens; the two fonts are
// separate statics, and other numbers give nullptr.
GdiObject* Stock(INT which) {
    static GdiObject* table[] = {
        // Allocated once for the process and never freed, as stock objects are.
        new GdiObject{GdiObject::Kind::Brush, RGB(255, 255, 255), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Brush, RGB(192, 192, 192), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Brush, RGB(128, 128, 128), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Brush, RGB(64, 64, 64), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Brush, RGB(0, 0, 0), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Brush, 0, 1, true, {}, true},
        new GdiObject{GdiObject::Kind::Pen, RGB(255, 255, 255), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Pen, RGB(0, 0, 0), 1, false, {}, true},
        new GdiObject{GdiObject::Kind::Pen, 0, 1, true, {}, true},
    };
    static GdiObject* systemFont = new GdiObject{GdiObject::Kind::Font, 0, 1, false, FontSpec{"System", 16, FW_BOLD}, true};
    static GdiObject* guiFont = new GdiObject{GdiObject::Kind::Font, 0, 1, false, FontSpec{"Sans", 16, FW_NORMAL}, true};
    if (which >= 0 && which < static_cast<INT>(std::size(table))) return which == 3 ? nullptr : table[which];
    if (which == SYSTEM_FONT) return systemFont;
    if (which == DEFAULT_GUI_FONT) return guiFont;
    return nullptr;
}

// Stock objects are valid without being registered; any other object must be in g_objects and not
// yet marked deleted.
bool ValidObject(HGDIOBJ object) {
    return object && (object->stock || (g_objects.count(object) && !object->deleted));
}

// Drops one selection; a non-stock object already marked deleted is freed when its last selection
// goes.
void Unselect(HGDIOBJ object) {
    if (!object || object->stock) return;
    if (--object->selections <= 0 && object->deleted) {
        g_objects.erase(object);
        delete object;
    }
}

void Select(HGDIOBJ object) {
    if (object && !object->stock) ++object->selections;
}

// A new context starts with the black pen, white brush and system font, all stock, so no selection
// counts change. The caller holds g_mutex.
HDC NewContext(HWND window, Bitmap* bitmap) {
    auto* dc = new DeviceContext;
    dc->window = window;
    dc->bitmap = bitmap;
    dc->pen = Stock(BLACK_PEN);
    dc->brush = Stock(WHITE_BRUSH);
    dc->font = Stock(SYSTEM_FONT);
    g_contexts.insert(dc);
    return dc;
}

// Releases the three selections before freeing the context, which frees any of them that were
// deleted while selected. The caller holds g_mutex.
void FreeContext(HDC dc) {
    g_contexts.erase(dc);
    Unselect(dc->pen);
    Unselect(dc->brush);
    Unselect(dc->font);
    delete dc;
}

// Runs f on the context's target; false for an unknown context or a window that is gone.
template <class F>
bool Draw(HDC dc, F&& f) {
    // The lock is held across f, so the context and its selected objects cannot be freed by
    // another thread while drawing.
    std::lock_guard lock(g_mutex);
    if (!dc || !g_contexts.count(dc)) return false;
    if (dc->bitmap) {
        f(*dc, *dc->bitmap);
        return true;
    }
    // Window contexts draw only inside WithWindowSurface, and a FALSE result from it makes Draw
    // fail.
    return WithWindowSurface(dc->window, [&](Bitmap& surface) { f(*dc, surface); }) != FALSE;
}

// Clips the half-open rectangle [left,right) x [top,bottom) to the bitmap; an empty or inverted
// rectangle fills nothing, e.g. left 10 and right 5 give a run of max(-5,0) = 0 pixels.
void Fill(Bitmap& target, int left, int top, int right, int bottom, std::uint32_t rgb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.width);
    bottom = std::min(bottom, target.height);
    for (int y = top; y < bottom; ++y)
        std::fill_n(target.pixels.begin() + static_cast<size_t>(y) * target.width + left, std::max(right - left, 0), rgb);
}

// Three indices have fixed colours and every other index gets light grey.
std::uint32_t SystemColour(INT index) {
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    default: return RGB(192, 192, 192);
    }
}

// A brush handle, or a system colour index plus one, as FillRect takes it.
bool BrushColour(HBRUSH brush, COLORREF* color) {
    // Values 1 to 64 are read as a colour index plus one, e.g. (HBRUSH)6 means index 5; any other
    // value must be a valid brush object that is not the null brush.
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value > 0 && value <= 64) {
        *color = SystemColour(static_cast<INT>(value) - 1);
        return true;
    }
    if (!ValidObject(brush) || brush->kind != GdiObject::Kind::Brush || brush->none) return false;
    *color = brush->color;
    return true;
}

// Measures the text once to place its box by the alignment flags, fills that box with the
// background colour in OPAQUE mode, then draws the glyphs clipped to the whole target.
void DrawText(DeviceContext& dc, Bitmap& target, int x, int y, std::u16string_view text) {
    ITextRasterizer& raster = CurrentTextRasterizer();
    const FontSpec& font = dc.font->font;
    TextMetrics m = raster.Measure(font, text);
    int left = x;
    // TA_CENTER overlaps TA_RIGHT's bit, so it is tested as a whole mask first; e.g. width 40 at x
    // 100 starts at 80 when centred and at 60 when right-aligned.
    if ((dc.align & TA_CENTER) == TA_CENTER)
        left = x - m.width / 2;
    else if (dc.align & TA_RIGHT)
        left = x - m.width;
    int top = y;
    // TA_BASELINE likewise overlaps TA_BOTTOM: baseline alignment puts the ascent above y, bottom
    // alignment the full height.
    if ((dc.align & TA_BASELINE) == TA_BASELINE)
        top = y - m.ascent;
    else if (dc.align & TA_BOTTOM)
        top = y - m.height;
    if (dc.bkMode == OPAQUE) Fill(target, left, top, left + m.width, top + m.height, PixelOf(dc.bkColor));
    raster.Draw(target, RECT{0, 0, target.width, target.height}, left, top, font, text, PixelOf(dc.textColor));
}

// Reads pixel (x, row) of an uncompressed DIB; the caller checked the bounds.
std::uint32_t DibPixel(const BYTE* bits, size_t stride, int bytesPerPixel, int x, int row) {
    // Rows are stride bytes apart and each pixel is stored as blue, green, red; a fourth byte is
    // ignored.
    const BYTE* p = bits + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytesPerPixel;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// height is the absolute row count, and bottomUp records whether biHeight was positive.
struct DibShape {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bytesPerPixel = 0;
    size_t stride = 0;
};

// The layout of a DIB we can read, or nothing: uncompressed 24 or 32 bits,
// sizes a 32-bit size field can describe.
std::optional<DibShape> ShapeOf(const BITMAPINFO* info, const void* bits) {
    if (!info || !bits) return std::nullopt;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32)) return std::nullopt;
    // INT32_MIN is refused because negating it overflows.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return std::nullopt;
    DibShape shape;
    shape.width = h.biWidth;
    shape.height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    shape.bottomUp = h.biHeight > 0;
    shape.bytesPerPixel = h.biBitCount / 8;
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, so (72 + 31) / 32 * 4
    // = 12 bytes.
    std::uint64_t stride = (static_cast<std::uint64_t>(shape.width) * h.biBitCount + 31) / 32 * 4;
    // The product is computed in 64 bits, so the size check cannot overflow itself.
    if (stride * static_cast<std::uint64_t>(shape.height) > 0xFFFFFFFFull) return std::nullopt;
    shape.stride = static_cast<size_t>(stride);
    return shape;
}

}  // namespace

// ---- contexts ----

HDC GetDC(HWND window) {
    // The window is checked before locking; the context keeps only the handle, and each draw goes
    // back through WithWindowSurface.
    if (!IsWindow(window)) return nullptr;
    std::lock_guard lock(g_mutex);
    return NewContext(window, nullptr);
}

// The window argument is ignored: any registered context, including a bitmap context, is released,
// and an unknown handle returns 0 without being dereferenced.
INT ReleaseDC(HWND, HDC dc) {
    std::lock_guard lock(g_mutex);
    if (!dc || !g_contexts.count(dc)) return 0;
    FreeContext(dc);
    return 1;
}

// The update rectangle is read and the erase flag taken before ValidateRect clears the update
// region. WM_ERASEBKGND is then sent with the new context, and a nonzero reply leaves fErase
// FALSE.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint || !IsWindow(window)) return nullptr;
    *paint = PAINTSTRUCT{};
    GetUpdateRect(window, &paint->rcPaint, FALSE);
    bool erase = TakeEraseFlag(window);
    ValidateRect(window, nullptr);
    HDC dc = GetDC(window);
    paint->hdc = dc;
    if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Releases the context from BeginPaint and returns TRUE for any non-null paint, even when that
// context was already released.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC CreateBitmapDC(Bitmap* bitmap) {
    if (!bitmap) return nullptr;
    std::lock_guard lock(g_mutex);
    return NewContext(nullptr, bitmap);
}

// Takes the ReleaseDC path, so it frees window contexts as well as bitmap contexts.
BOOL DeleteDC(HDC dc) { return ReleaseDC(nullptr, dc) ? TRUE : FALSE; }

// ---- objects ----

namespace {

// Registers a new non-stock object, which starts with no selections.
HGDIOBJ NewObject(GdiObject object) {
    std::lock_guard lock(g_mutex);
    auto* made = new GdiObject(std::move(object));
    g_objects.insert(made);
    return made;
}

}  // namespace

HPEN CreatePen(INT style, INT width, COLORREF color) {
    GdiObject pen{GdiObject::Kind::Pen, 0, 1, false, {}, false, false, 0};
    pen.color = color;
    // Widths below 1 become 1; only PS_NULL changes drawing, and every other style is drawn solid.
    pen.width = std::max(width, 1);
    pen.none = style == PS_NULL;
    return NewObject(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject brush{GdiObject::Kind::Brush, 0, 1, false, {}, false, false, 0};
    brush.color = color;
    return NewObject(std::move(brush));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    FontSpec spec;
    // A zero height asks for the default size; negative heights name the
    // character height, which this layer treats like the cell height.
    spec.height = font->lfHeight == 0 ? 16 : std::clamp<LONG>(font->lfHeight < 0 ? -font->lfHeight : font->lfHeight, 1, 1000);
    spec.weight = font->lfWeight == 0 ? FW_NORMAL : font->lfWeight;
    spec.italic = font->lfItalic != 0;
    spec.underline = font->lfUnderline != 0;
    // strnlen keeps the copy within the array, so a face name with no terminator yields at most
    // the array's full length.
    spec.face.assign(font->lfFaceName, strnlen(font->lfFaceName, sizeof font->lfFaceName));
    GdiObject object{GdiObject::Kind::Font, 0, 1, false, {}, false, false, 0};
    object.font = std::move(spec);
    return NewObject(std::move(object));
}

HFONT CreateFontA(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName) {
    LOGFONTA font{height, width, escapement, orientation, weight, static_cast<BYTE>(italic), static_cast<BYTE>(underline),
                  static_cast<BYTE>(strikeOut), static_cast<BYTE>(charSet), static_cast<BYTE>(outPrecision),
                  static_cast<BYTE>(clipPrecision), static_cast<BYTE>(quality), static_cast<BYTE>(pitchAndFamily), {}};
    // Copies at most one byte less than the array, so the zeroed last byte stays as the
    // terminator.
    if (faceName) std::strncpy(font.lfFaceName, faceName, sizeof font.lfFaceName - 1);
    return CreateFontIndirectA(&font);
}

HGDIOBJ GetStockObject(INT which) { return Stock(which); }

// Each index from 0 to 31 gets one brush, made on first request and kept for the process. These
// brushes are marked stock, so DeleteObject and selection counting leave them alone.
HBRUSH GetSysColorBrush(INT index) {
    static std::mutex once;
    static GdiObject* brushes[32] = {};
    if (index < 0 || index >= 32) return nullptr;
    std::lock_guard lock(once);
    if (!brushes[index]) brushes[index] = new GdiObject{GdiObject::Kind::Brush, SystemColour(index), 1, false, {}, true, false, 0};
    return brushes[index];
}

COLORREF GetSysColor(INT index) { return SystemColour(index); }

// The slot is chosen by the object's kind. The new object's count is raised before the old one is
// released, so reselecting the same object keeps its count unchanged.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    std::lock_guard lock(g_mutex);
    if (!dc || !g_contexts.count(dc) || !ValidObject(object)) return nullptr;
    HGDIOBJ* slot = object->kind == GdiObject::Kind::Pen     ? &dc->pen
                    : object->kind == GdiObject::Kind::Brush ? &dc->brush
                                                             : &dc->font;
    HGDIOBJ previous = *slot;
    Select(object);
    *slot = object;
    // The caller gets the previous object back to restore it; a deleted one
    // that nothing holds any more is freed only once it left every context.
    if (previous && !previous->stock && previous->deleted && previous->selections == 1) {
        --previous->selections;
        g_objects.erase(previous);
        delete previous;
        // Returning nullptr instead of the freed pointer keeps the caller from restoring a
        // dangling handle.
        return nullptr;
    }
    Unselect(previous);
    return previous;
}

// A stock object reports success and stays, while an unknown or already deleted object fails. A
// selected object is only marked here and is freed later by Unselect or SelectObject.
BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(g_mutex);
    if (!object || object->stock) return object ? TRUE : FALSE;
    if (!g_objects.count(object) || object->deleted) return FALSE;
    object->deleted = true;
    if (object->selections <= 0) {
        g_objects.erase(object);
        delete object;
    }
    return TRUE;
}

// ---- shapes ----

BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom) {
    // Corners are put in order first, so (10,10,0,0) draws like (0,0,10,10); the right and bottom
    // edges are exclusive, as in Fill.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return Draw(dc, [&](DeviceContext& c, Bitmap& target) {
        // The interior is inset by the pen width, then four bands of that width form the border,
        // each clamped to the box. E.g. a box 5 high with pen 3 gets a top band on rows 0-2 and a
        // bottom band on rows 2-4.
        int pen = c.pen->none ? 0 : c.pen->width;
        if (!c.brush->none) Fill(target, left + pen, top + pen, right - pen, bottom - pen, PixelOf(c.brush->color));
        if (pen == 0) return;
        std::uint32_t rgb = PixelOf(c.pen->color);
        Fill(target, left, top, right, std::min(top + pen, bottom), rgb);
        Fill(target, left, std::max(bottom - pen, top), right, bottom, rgb);
        Fill(target, left, top, std::min(left + pen, right), bottom, rgb);
        Fill(target, std::max(right - pen, left), top, right, bottom, rgb);
    }) ? TRUE : FALSE;
}

// The brush colour is resolved under the lock first, so a bad brush returns 0 before the context
// is looked at.
INT FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    COLORREF color = 0;
    {
        std::lock_guard lock(g_mutex);
        if (!BrushColour(brush, &color)) return 0;
    }
    return Draw(dc, [&](DeviceContext&, Bitmap& target) {
        Fill(target, rect->left, rect->top, rect->right, rect->bottom, PixelOf(color));
    }) ? 1 : 0;
}

BOOL MoveToEx(HDC dc, INT x, INT y, POINT* previous) {
    // Goes through Draw only to check the context and hold the lock; nothing is painted.
    return Draw(dc, [&](DeviceContext& c, Bitmap&) {
        if (previous) *previous = c.position;
        c.position = POINT{x, y};
    }) ? TRUE : FALSE;
}

// Pixels are set until the current point reaches (x,y), so a line from (0,0) to (3,0) sets x 0, 1
// and 2. With a null pen nothing is drawn, but the position still moves.
BOOL LineTo(HDC dc, INT x, INT y) {
    return Draw(dc, [&](DeviceContext& c, Bitmap& target) {
        // Bresenham's line, the end point excluded as on Windows.
        int x0 = c.position.x, y0 = c.position.y;
        // dy is kept negative so that err = dx + dy balances both axes; each step moves x when
        // 2*err >= dy and moves y when 2*err <= dx.
        int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy;
        std::uint32_t rgb = PixelOf(c.pen->color);
        while (!c.pen->none && (x0 != x || y0 != y)) {
            target.Set(x0, y0, rgb);
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
        c.position = POINT{x, y};
    }) ? TRUE : FALSE;
}

// Returns the colour with its top byte cleared once it is set, and CLR_INVALID for a point off the
// target or a rejected context.
COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color) {
    COLORREF result = CLR_INVALID;
    Draw(dc, [&](DeviceContext&, Bitmap& target) {
        if (!target.Contains(x, y)) return;
        target.Set(x, y, PixelOf(color));
        result = color & 0xFFFFFF;
    });
    return result;
}

COLORREF GetPixel(HDC dc, INT x, INT y) {
    COLORREF result = CLR_INVALID;
    Draw(dc, [&](DeviceContext&, Bitmap& target) {
        if (target.Contains(x, y)) result = PixelOf(target.At(x, y));   // the swap is its own inverse
    });
    return result;
}

// ---- text ----

UINT SetTextAlign(HDC dc, UINT align) {
    // GDI_ERROR is returned when Draw rejects the context.
    UINT previous = GDI_ERROR;
    Draw(dc, [&](DeviceContext& c, Bitmap&) {
        previous = c.align;
        c.align = align;
    });
    return previous;
}

UINT GetTextAlign(HDC dc) {
    UINT align = GDI_ERROR;
    Draw(dc, [&](DeviceContext& c, Bitmap&) { align = c.align; });
    return align;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    COLORREF previous = CLR_INVALID;
    Draw(dc, [&](DeviceContext& c, Bitmap&) { previous = std::exchange(c.textColor, color); });
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    COLORREF previous = CLR_INVALID;
    Draw(dc, [&](DeviceContext& c, Bitmap&) { previous = std::exchange(c.bkColor, color); });
    return previous;
}

INT SetBkMode(HDC dc, INT mode) {
    INT previous = 0;
    // A mode other than OPAQUE or TRANSPARENT fails with 0 before the context is checked; a bad
    // context also yields 0.
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    Draw(dc, [&](DeviceContext& c, Bitmap&) { previous = std::exchange(c.bkMode, mode); });
    return previous;
}

BOOL TextOutW(HDC dc, INT x, INT y, const WCHAR* text, INT length) {
    // Null text is accepted only with length 0, which draws an empty string.
    if (length < 0 || (!text && length > 0)) return FALSE;
    std::u16string_view view(text ? text : u"", static_cast<size_t>(length));
    return Draw(dc, [&](DeviceContext& c, Bitmap& target) { DrawText(c, target, x, y, view); }) ? TRUE : FALSE;
}

BOOL TextOutA(HDC dc, INT x, INT y, const char* text, INT length) {
    if (length < 0 || (!text && length > 0)) return FALSE;
    // Converts through the thread's ANSI code page; a failed conversion fails the call, and the
    // wide length passed on may differ from the byte count.
    auto wide = ToWide(CP_THREAD_ACP, std::string_view(text ? text : "", static_cast<size_t>(length)));
    if (!wide) return FALSE;
    return TextOutW(dc, x, y, wide->data(), static_cast<INT>(wide->size()));
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, INT length, SIZE* size) {
    if (!size || length < 0 || (!text && length > 0)) return FALSE;
    std::u16string_view view(text ? text : u"", static_cast<size_t>(length));
    return Draw(dc, [&](DeviceContext& c, Bitmap&) {
        // Measured with the context's selected font; nothing is drawn.
        TextMetrics m = CurrentTextRasterizer().Measure(c.font->font, view);
        *size = SIZE{m.width, m.height};
    }) ? TRUE : FALSE;
}

// A null size is caught by the wide function after conversion.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, INT length, SIZE* size) {
    if (length < 0 || (!text && length > 0)) return FALSE;
    auto wide = ToWide(CP_THREAD_ACP, std::string_view(text ? text : "", static_cast<size_t>(length)));
    if (!wide) return FALSE;
    return GetTextExtentPoint32W(dc, wide->data(), static_cast<INT>(wide->size()), size);
}

// ---- device-independent bitmaps ----

INT StretchDIBits(HDC dc, INT xDest, INT yDest, INT destWidth, INT destHeight, INT xSrc, INT ySrc, INT srcWidth,
                  INT srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    // Scales by nearest neighbour: each destination pixel maps back to the source by integer
    // division, and pixels that fall outside the source are left unchanged.
    auto shape = ShapeOf(info, bits);
    if (!shape || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
    // The source rectangle's top row, counted from the top of the picture.
    std::int64_t srcTop = shape->bottomUp ? static_cast<std::int64_t>(shape->height) - ySrc - srcHeight : ySrc;
    const BYTE* data = static_cast<const BYTE*>(bits);
    bool drawn = Draw(dc, [&](DeviceContext&, Bitmap& target) {
        int y0 = std::max(yDest, 0), y1 = std::min<std::int64_t>(static_cast<std::int64_t>(yDest) + destHeight, target.height);
        int x0 = std::max(xDest, 0), x1 = std::min<std::int64_t>(static_cast<std::int64_t>(xDest) + destWidth, target.width);
        for (int y = y0; y < y1; ++y) {
            // E.g. with destHeight 40 and srcHeight 20, destination rows 0 and 1 both read source
            // row srcTop.
            std::int64_t sy = srcTop + static_cast<std::int64_t>(y - yDest) * srcHeight / destHeight;
            if (sy < 0 || sy >= shape->height) continue;
            // Converts the row counted from the top into the stored row, since bottom-up DIBs
            // store the picture's last row first.
            int row = shape->bottomUp ? shape->height - 1 - static_cast<int>(sy) : static_cast<int>(sy);
            for (int x = x0; x < x1; ++x) {
                std::int64_t sx = xSrc + static_cast<std::int64_t>(x - xDest) * srcWidth / destWidth;
                if (sx < 0 || sx >= shape->width) continue;
                target.Set(x, y, DibPixel(data, shape->stride, shape->bytesPerPixel, static_cast<int>(sx), row));
            }
        }
    });
    // Reports destHeight whenever the context was usable, even when everything was clipped.
    return drawn ? destHeight : 0;
}

// Copies without scaling and reads only the scan lines held in bits; rows outside that band or
// outside the target are skipped.
INT SetDIBitsToDevice(HDC dc, INT xDest, INT yDest, DWORD width, DWORD height, INT xSrc, INT ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    auto shape = ShapeOf(info, bits);
    // Sizes above 0x7FFFFFFF are refused so they stay positive in the 64-bit sums below.
    if (!shape || usage != DIB_RGB_COLORS || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
    // The bits hold only the scan lines [startScan, startScan + lines),
    // counted from the bottom for bottom-up bitmaps, from the top otherwise.
    std::int64_t firstScan = startScan;
    std::int64_t lastScan = std::min<std::int64_t>(firstScan + lines, shape->height);
    if (firstScan >= lastScan) return 0;
    const BYTE* data = static_cast<const BYTE*>(bits);
    bool drawn = Draw(dc, [&](DeviceContext&, Bitmap& target) {
        // The columns that land on the target and come from the picture,
        // the same for every row.
        const std::int64_t from =
            std::max<std::int64_t>({0, -static_cast<std::int64_t>(xDest), -static_cast<std::int64_t>(xSrc)});
        const std::int64_t to = std::min<std::int64_t>({static_cast<std::int64_t>(width),
                                                        static_cast<std::int64_t>(target.width) - xDest,
                                                        static_cast<std::int64_t>(shape->width) - xSrc});
        if (from >= to) return;
        // E.g. xDest -3, xSrc 0 and width 10 on a target 64 wide over a picture 100 wide give from
        // 3 and to 10, so 7 pixels go to target columns 0 to 6.
        const size_t count = static_cast<size_t>(to - from);
        for (std::int64_t j = 0; j < static_cast<std::int64_t>(height); ++j) {
            std::int64_t y = yDest + j;
            if (y < 0 || y >= target.height) continue;
            // Destination row j counts down from the top, so in a bottom-up picture it reads scan
            // ySrc + height - 1 - j; with height 4 and ySrc 0, row 0 reads scan 3.
            std::int64_t scan = shape->bottomUp ? static_cast<std::int64_t>(ySrc) + height - 1 - j : ySrc + j;
            if (scan < firstScan || scan >= lastScan) continue;
            // Scans are counted from firstScan because bits begins at that scan line.
            const BYTE* in = data + static_cast<size_t>(scan - firstScan) * shape->stride +
                             static_cast<size_t>(xSrc + from) * static_cast<size_t>(shape->bytesPerPixel);
            std::uint32_t* out = target.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(target.width) +
                                 static_cast<size_t>(xDest + from);
            // A whole row at a time: this is how every painted window gets
            // its pixels, so it runs once per pixel of each paint.
            if (shape->bytesPerPixel == 4 && std::endian::native == std::endian::little) {
                for (size_t i = 0; i < count; ++i, in += 4) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, in, 4);
                    out[i] = pixel & 0xFFFFFFu;
                }
            } else {
                const size_t step = static_cast<size_t>(shape->bytesPerPixel);
                for (size_t i = 0; i < count; ++i, in += step)
                    out[i] = static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[1]) << 8 | in[0];
            }
        }
    });
    // Returns the number of scan lines held in bits, not the number of rows painted.
    return drawn ? static_cast<INT>(lastScan - firstScan) : 0;
}

}  // namespace platform
