#pragma once
// Drawing on device contexts, the subset a control and a plug-in use: pens,
// brushes, fonts, rectangles, text with alignment, and device-independent
// bitmaps. A window's device context draws into the window's surface
// (platform/window); CreateBitmapDC draws into a caller's bitmap, as a
// container's IViewObject::Draw target would.
//
// Coordinates are device pixels with the origin at the top left; every
// drawing is clipped to the target. Handles of objects that were deleted,
// or never existed, are refused the way Windows refuses them (a zero or
// FALSE result), never dereferenced.

#include <string>

#include "platform/PlatformApi.h"
#include "platform/gdi/Bitmap.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform {

struct DeviceContext;
struct GdiObject;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;   // positive: rows bottom to top; negative: top to bottom
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}
// A COLORREF as the bitmap's 0x00RRGGBB pixel.
constexpr std::uint32_t PixelOf(COLORREF color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// Stock objects.
constexpr INT WHITE_BRUSH = 0;
constexpr INT LTGRAY_BRUSH = 1;
constexpr INT GRAY_BRUSH = 2;
constexpr INT BLACK_BRUSH = 4;
constexpr INT NULL_BRUSH = 5;
constexpr INT WHITE_PEN = 6;
constexpr INT BLACK_PEN = 7;
constexpr INT NULL_PEN = 8;
constexpr INT SYSTEM_FONT = 13;
constexpr INT DEFAULT_GUI_FONT = 17;
// System colours (GetSysColor; a class background may be one plus one).
constexpr INT COLOR_WINDOW = 5;
constexpr INT COLOR_WINDOWTEXT = 8;
constexpr INT COLOR_BTNFACE = 15;

constexpr INT PS_SOLID = 0;
constexpr INT PS_NULL = 5;

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

constexpr INT TRANSPARENT = 1;
constexpr INT OPAQUE = 2;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

HDC GetDC(HWND window);
INT ReleaseDC(HWND window, HDC dc);
// Starts painting: the update region goes into paint->rcPaint, the
// background is erased (WM_ERASEBKGND) when the invalidation asked for it,
// and the window counts as painted.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A context drawing into bitmap, which must outlive it; freed by DeleteDC.
HDC CreateBitmapDC(Bitmap* bitmap);
BOOL DeleteDC(HDC dc);

HPEN CreatePen(INT style, INT width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(INT height, INT width, INT escapement, INT orientation, INT weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);
HGDIOBJ GetStockObject(INT which);
HBRUSH GetSysColorBrush(INT index);
COLORREF GetSysColor(INT index);
// Selects a pen, brush or font; returns the one it replaces.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Stock objects are never deleted; an object still selected stays usable
// until it is replaced (the deletion then takes effect).
BOOL DeleteObject(HGDIOBJ object);

// Outline with the pen, inside with the brush; right and bottom excluded.
BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom);
// brush: a brush, or a system colour index plus one.
INT FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, INT x, INT y, POINT* previous);
BOOL LineTo(HDC dc, INT x, INT y);
COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color);
// CLR_INVALID outside the target.
COLORREF GetPixel(HDC dc, INT x, INT y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
INT SetBkMode(HDC dc, INT mode);
// Text in the thread's ANSI code page, and in UTF-16.
BOOL TextOutA(HDC dc, INT x, INT y, const char* text, INT length);
BOOL TextOutW(HDC dc, INT x, INT y, const WCHAR* text, INT length);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, INT length, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, INT length, SIZE* size);

// Device-independent bitmaps, uncompressed 24 or 32 bits a pixel. Source
// coordinates count from the bitmap's lower left for bottom-up bitmaps, as
// on Windows. Return the lines drawn, 0 for a bitmap they cannot read.
INT StretchDIBits(HDC dc, INT xDest, INT yDest, INT destWidth, INT destHeight, INT xSrc, INT ySrc, INT srcWidth,
                  INT srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
INT SetDIBitsToDevice(HDC dc, INT xDest, INT yDest, DWORD width, DWORD height, INT xSrc, INT ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

}  // namespace platform
PLATFORM_API_END
