#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/TextRasterizer.h"
#include "platform/window/WindowBackend.h"

using namespace platform;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// The rows of a bitmap as characters: '.' white, '#' black, 'r' red, 'b' blue, '?' other.
std::vector<std::string> Rows(const Bitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x) {
            switch (bitmap.At(x, y)) {
            case kWhite: row += '.'; break;
            case kBlack: row += '#'; break;
            case kRed: row += 'r'; break;
            case kBlue: row += 'b'; break;
            default: row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Gdi, RectangleTakesPenOutlineAndBrushInsideWithoutRightAndBottom) {
    Bitmap bitmap(6, 5, kWhite);
    HDC dc = CreateBitmapDC(&bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(Rectangle(dc, 1, 0, 5, 4));
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{".####.", ".#rr#.", ".#rr#.", ".####.", "......"}));

    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Rectangle(dc, 0, 0, 6, 5));   // draws nothing at all
    EXPECT_EQ(bitmap.At(0, 0), kWhite);

    // The brush is deleted while selected: still usable there until replaced.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));
    RECT all{0, 0, 6, 5};
    EXPECT_EQ(FillRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOWTEXT + 1))), 1);
    EXPECT_EQ(bitmap.At(5, 4), kBlack);
    EXPECT_EQ(FillRect(dc, &all, red), 0);   // a deleted handle is refused
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));   // and so is a freed context
}

TEST(Gdi, TextAlignmentPlacesTheTextAroundItsPoint) {
    // The block rasteriser: height 8 gives cells 4 wide, ascent 6, blocks from row 2 to 5.
    HFONT font = CreateFontA(8, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Test");
    struct Case {
        UINT align;
        std::vector<std::string> rows;
    } cases[] = {
        {TA_LEFT | TA_TOP, {"..........", "..........", "...##..##.", "...##..##.", "...##..##.", "...##..##.",
                            "..........", "..........", "..........", ".........."}},
        {TA_CENTER | TA_BASELINE, {"..........", "..........", "..........", "..........", "...##..##.", "...##..##.",
                                   "...##..##.", "...##..##.", "..........", ".........."}},
        // The first character falls left of the bitmap and is clipped away.
        {TA_RIGHT | TA_BOTTOM, {"..........", "..........", "..........", "..........", "..##......", "..##......",
                                "..##......", "..##......", "..........", ".........."}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(10, 10, kBlue);
        HDC dc = CreateBitmapDC(&bitmap);
        SelectObject(dc, font);
        SetTextAlign(dc, c.align);
        // Left-top puts the text's corner at (2, 0); centre-baseline its middle
        // at (6, 8) with the baseline there; right-bottom its corner at (5, 10).
        POINT at = c.align == (TA_LEFT | TA_TOP) ? POINT{2, 0} : c.align == (TA_CENTER | TA_BASELINE) ? POINT{6, 8} : POINT{5, 10};
        SetBkMode(dc, TRANSPARENT);
        RECT all{0, 0, 10, 10};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(TextOutA(dc, at.x, at.y, "ab", 2));
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "ab", 2, &extent));
        EXPECT_EQ(extent.cx, 8);
        EXPECT_EQ(extent.cy, 8);
        EXPECT_EQ(Rows(bitmap), c.rows) << c.align;
        DeleteDC(dc);
    }
    // An opaque background fills the text's whole cell box.
    Bitmap bitmap(4, 8, kBlue);
    HDC dc = CreateBitmapDC(&bitmap);
    SelectObject(dc, font);
    SetBkColor(dc, RGB(255, 0, 0));
    TextOutW(dc, 0, 0, u"x", 1);
    EXPECT_EQ(bitmap.At(0, 0), kRed);
    EXPECT_EQ(bitmap.At(1, 3), kBlack);
    EXPECT_EQ(bitmap.At(3, 7), kRed);
    EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 3));
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(font));
}

// A 2 by 2 DIB, 24 bits: red, black on the top row, blue, white below.
struct SmallDib {
    BITMAPINFO info{};
    std::vector<BYTE> bits;
    explicit SmallDib(bool bottomUp) {
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, bottomUp ? 2 : -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        // Rows padded to 8 bytes; pixels are blue, green, red.
        std::vector<BYTE> top = {0, 0, 255, 0, 0, 0, 0, 0};
        std::vector<BYTE> bottom = {255, 0, 0, 255, 255, 255, 0, 0};
        bits = bottomUp ? bottom : top;
        auto& second = bottomUp ? top : bottom;
        bits.insert(bits.end(), second.begin(), second.end());
    }
};

TEST(Gdi, DeviceIndependentBitmapsInBothRowOrders) {
    for (bool bottomUp : {true, false}) {
        SmallDib dib(bottomUp);
        Bitmap bitmap(4, 4, kWhite);
        HDC dc = CreateBitmapDC(&bitmap);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY), 4);
        EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"rr##", "rr##", "bb..", "bb.."})) << bottomUp;
        Bitmap exact(3, 3, kWhite);
        HDC exactDc = CreateBitmapDC(&exact);
        EXPECT_EQ(SetDIBitsToDevice(exactDc, 1, 1, 2, 2, 0, 0, 0, 2, dib.bits.data(), &dib.info, DIB_RGB_COLORS), 2);
        EXPECT_EQ(Rows(exact), (std::vector<std::string>{"...", ".r#", ".b."})) << bottomUp;
        DeleteDC(exactDc);
        DeleteDC(dc);
    }
    // A source rectangle of one pixel: for a bottom-up bitmap its y counts from the bottom.
    SmallDib dib(true);
    Bitmap one(1, 1, kWhite);
    HDC dc = CreateBitmapDC(&one);
    StretchDIBits(dc, 0, 0, 1, 1, 1, 1, 1, 1, dib.bits.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(one.At(0, 0), kBlack);
    DeleteDC(dc);
}

// Placements of a 5 by 4 picture of distinct pixels reaching past every
// edge of the target and of the picture, in both bit depths and row orders,
// against the pixel-by-pixel meaning of the call.
TEST(Gdi, SetDIBitsToDeviceClipsToTheTargetThePictureAndItsScanLines) {
    struct Case {
        INT xDest, yDest;
        DWORD width, height;
        INT xSrc, ySrc;
        UINT startScan, lines;
    };
    const Case cases[] = {
        {0, 0, 5, 4, 0, 0, 0, 4},     // the whole picture
        {2, 1, 5, 4, 0, 0, 0, 4},     // past the target's right and bottom
        {-2, -1, 5, 4, 0, 0, 0, 4},   // past its left and top
        {0, 0, 5, 4, 2, 1, 0, 4},     // a source reaching past the picture
        {1, 1, 3, 2, -1, -1, 0, 4},   // a source starting before it
        {0, 0, 5, 4, 0, 0, 1, 2},     // only some scan lines given
        {0, 0, 9, 9, 0, 0, 0, 4},     // larger than both
        {7, 0, 5, 4, 0, 0, 0, 4},     // wholly beside the target
    };
    constexpr int kWidth = 5, kHeight = 4;
    for (int depth : {24, 32})
        for (bool bottomUp : {true, false})
            for (const Case& c : cases) {
                const int bytes = depth / 8;
                const int stride = (kWidth * depth + 31) / 32 * 4;
                // Scan line r of the buffer holds the picture's scan startScan + r.
                std::vector<BYTE> bits(static_cast<size_t>(stride) * kHeight, 0);
                auto colour = [](int x, int scan) {
                    return static_cast<std::uint32_t>(0x102030 + x * 0x010000 + scan * 0x000100);
                };
                for (int r = 0; r < kHeight; ++r)
                    for (int x = 0; x < kWidth; ++x) {
                        const std::uint32_t rgb = colour(x, static_cast<int>(c.startScan) + r);
                        BYTE* p = &bits[static_cast<size_t>(r) * stride + static_cast<size_t>(x) * bytes];
                        p[0] = static_cast<BYTE>(rgb);
                        p[1] = static_cast<BYTE>(rgb >> 8);
                        p[2] = static_cast<BYTE>(rgb >> 16);
                        if (bytes == 4) p[3] = 0x7F;   // never shown
                    }
                BITMAPINFO info{};
                info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, bottomUp ? kHeight : -kHeight, 1,
                                                  static_cast<WORD>(depth), BI_RGB, 0, 0, 0, 0, 0};
                Bitmap target(6, 5, kWhite);
                HDC dc = CreateBitmapDC(&target);
                SetDIBitsToDevice(dc, c.xDest, c.yDest, c.width, c.height, c.xSrc, c.ySrc, c.startScan, c.lines,
                                  bits.data(), &info, DIB_RGB_COLORS);
                DeleteDC(dc);
                Bitmap expected(6, 5, kWhite);
                const int lastScan = std::min<int>(static_cast<int>(c.startScan + c.lines), kHeight);
                for (int j = 0; j < static_cast<int>(c.height); ++j)
                    for (int i = 0; i < static_cast<int>(c.width); ++i) {
                        const int x = c.xDest + i, y = c.yDest + j, sx = c.xSrc + i;
                        const int scan = bottomUp ? c.ySrc + static_cast<int>(c.height) - 1 - j : c.ySrc + j;
                        if (sx < 0 || sx >= kWidth || scan < static_cast<int>(c.startScan) || scan >= lastScan) continue;
                        expected.Set(x, y, colour(sx, scan));
                    }
                EXPECT_EQ(target.pixels, expected.pixels) << depth << " bits, bottom-up " << bottomUp << ", at " << c.xDest
                                                          << "," << c.yDest << " from " << c.xSrc << "," << c.ySrc
                                                          << " scans " << c.startScan << "+" << c.lines;
            }
}

TEST(Gdi, BitmapHeadersItCannotReadDrawNothing) {
    SmallDib good(true);
    std::vector<BYTE> bits(64, 0x55);
    auto with = [&](auto change) {
        BITMAPINFO info = good.info;
        change(info.bmiHeader);
        return info;
    };
    BITMAPINFO cases[] = {
        with([](BITMAPINFOHEADER& h) { h.biBitCount = 8; }),
        with([](BITMAPINFOHEADER& h) { h.biCompression = 1; }),
        with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }),
        with([](BITMAPINFOHEADER& h) { h.biWidth = -2; }),
        with([](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }),
        with([](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF, h.biHeight = 0x7FFFFFFF; }),
    };
    for (const BITMAPINFO& info : cases) {
        Bitmap bitmap(2, 2, kWhite);
        HDC dc = CreateBitmapDC(&bitmap);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 0);
        EXPECT_EQ(bitmap.At(0, 0), kWhite);
        DeleteDC(dc);
    }
    // Source rectangles reaching outside the bitmap read only what is inside
    // it: two rows below a bottom-up picture's lower edge come out blank.
    Bitmap bitmap(4, 4, kWhite);
    HDC dc = CreateBitmapDC(&bitmap);
    StretchDIBits(dc, 0, 0, 4, 4, -2, -2, 4, 4, good.bits.data(), &good.info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"..r#", "..b.", "....", "...."}));
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 5, 10, good.bits.data(), &good.info, DIB_RGB_COLORS), 0);
    DeleteDC(dc);
}

// A window that paints a black frame: what its device context draws lands in
// its surface, and a capture shows children over their parent.
LRESULT Framed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    EndPaint(window, &paint);
    return 0;
}

TEST(Gdi, WindowsPaintIntoTheirSurfacesAndCaptureComposesChildren) {
    std::string name = GenerateClassName("Framed:");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &Framed;
    windowClass.lpszClassName = name.c_str();
    windowClass.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND parent = CreateWindowExA(0, name.c_str(), "", WS_VISIBLE, 0, 0, 6, 5, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, name.c_str(), "", WS_CHILD | WS_VISIBLE, 2, 1, 3, 3, parent, nullptr, nullptr, nullptr);
    PaintPendingWindows();
    EXPECT_EQ(Rows(CaptureWindow(parent)), (std::vector<std::string>{"######", "#.####", "#.#.##", "#.####", "######"}));

    // Drawing through GetDC outside a paint, then a repaint that erases it.
    HDC dc = GetDC(child);
    SetPixel(dc, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID);
    ReleaseDC(child, dc);
    EXPECT_EQ(CaptureWindow(parent).At(3, 2), kRed);
    InvalidateRect(child, nullptr, TRUE);
    PaintPendingWindows();
    EXPECT_EQ(CaptureWindow(parent).At(3, 2), kWhite);

    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(Rows(CaptureWindow(parent))[2], "#....#");
    DestroyWindow(parent);
    EXPECT_EQ(CaptureWindow(parent).width, 0);
    EXPECT_EQ(GetDC(parent), nullptr);
}

}  // namespace
