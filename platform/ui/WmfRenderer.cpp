/*
 * Draws Windows metafile bytes into a QImage of a requested size with QPainter. RenderWmf rejects
 * bad sizes and anything ProbeWmf refuses. It maps the image as the viewport, uses a placeable
 * header's box as the first window and starts a Player past the header. Player::Play cuts out each
 * record's parameters and hands the function number to Record, which updates painter state, the
 * object table or the current position, or draws. Any saves the file leaves open are undone before
 * the painter ends.
 */
#include "platform/ui/WmfRenderer.h"

#include "platform/ui/PictureLoader.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <optional>
#include <variant>
#include <vector>

namespace platform::ui {
namespace {

constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
// Enough for any real file; keeps hostile ones short.
constexpr int kMaxRecords = 1 << 20;
// A creation that finds no free slot and the table full is dropped, so a later select of that
// index does nothing.
constexpr int kMaxObjects = 4096;
// SaveDc past this depth is ignored.
constexpr int kMaxSavedStates = 64;
constexpr int kLargestSide = 16384;

// Record numbers Record acts on; any other function is skipped without effect.
enum Function : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetPolyFillMode = 0x0106,
    kSelectObject = 0x012D,
    kRestoreDc = 0x0127,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kCreateRegion = 0x06FF,
    kExtTextOut = 0x0A32,
};

struct Pen {
    QPen pen;
};
struct Brush {
    QBrush brush;
};
struct Font {
    int height = 0;
};
using Object = std::variant<std::monostate, Pen, Brush, Font>;

// Red is the low byte, then green, then blue; the top byte is dropped. 0x00FF0000 gives pure blue.
QColor ColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Holds only a view of the bytes and a reference to the painter, so both must outlive it.
class Player {
public:
    Player(std::string_view bytes, QPainter& painter) : b_(bytes), p_(painter) {}

    // Undoes the saves the file left open.
    void RestoreAll() {
        for (; saved_ > 0; --saved_) p_.restore();
    }

    void Play(std::size_t at) {
        p_.setPen(QPen(Qt::black));
        p_.setBrush(Qt::white);
        // Every record starts with the default black pen and white brush before the first select
        // changes them.
        for (int n = 0; n < kMaxRecords && at + 6 <= b_.size(); ++n) {
            const std::uint64_t words = U32(at);
            const std::uint16_t function = U16(at + 4);
            // A record must hold its 6-byte head and fit in what remains; the size is 64-bit so
            // doubling cannot wrap.
            if (function == kEof || words < 3 || words * 2 > b_.size() - at) return;
            // The record's parameters, without its head; P and Count read only this view.
            params_ = b_.substr(at + 6, static_cast<std::size_t>(words * 2 - 6));
            Record(function);
            at += static_cast<std::size_t>(words * 2);
        }
    }

private:
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(b_[at]) |
                                          static_cast<unsigned char>(b_[at + 1]) << 8);
    }
    std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }
    // The i-th 16-bit parameter of the record; 0 past its end.
    int P(std::size_t i) const {
        // Short or truncated records read zeros here instead of reading past the record.
        if (2 * i + 2 > params_.size()) return 0;
        return static_cast<std::int16_t>(static_cast<unsigned char>(params_[2 * i]) |
                                         static_cast<unsigned char>(params_[2 * i + 1]) << 8);
    }
    std::uint32_t P32(std::size_t i) const {
        // Low word first: P(i) = 0x00FF and P(i+1) = 0x0012 give 0x001200FF. The uint16 casts stop
        // P's sign extension.
        return static_cast<std::uint16_t>(P(i)) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(P(i + 1))) << 16;
    }
    // A trailing odd byte is not counted.
    std::size_t Count() const { return params_.size() / 2; }

    // Fills the first free slot before appending, so indices freed by DeleteObject are taken again
    // in order.
    void AddObject(Object object) {
        for (auto& slot : objects_) {
            if (std::holds_alternative<std::monostate>(slot)) {
                slot = std::move(object);
                return;
            }
        }
        if (objects_.size() < kMaxObjects) objects_.push_back(std::move(object));
    }

    QPolygon Points(std::size_t first, int count) const {
        QPolygon polygon;
        // Pairs are x then y. A count past the record's end or a negative count gives fewer or no
        // points.
        for (int i = 0; i < count && first + 2 * i + 1 < Count(); ++i)
            polygon << QPoint(P(first + 2 * i), P(first + 2 * i + 1));
        return polygon;
    }

    // Parameters are stored bottom, right, top, left; normalized() swaps corners given in reverse.
    QRect Box() const { return QRect(QPoint(P(3), P(2)), QPoint(P(1), P(0))).normalized(); }

    void Text(int x, int y, std::string_view text) {
        // Fonts need the application object; without one text is left out.
        if (QGuiApplication::instance() == nullptr) return;
        p_.save();
        p_.setPen(textColor_);
        QFont font = p_.font();
        // A zero height keeps the painter's font; a negative one uses its magnitude, at least 1
        // pixel.
        if (fontHeight_ != 0) font.setPixelSize(std::max(1, std::abs(fontHeight_)));
        p_.setFont(font);
        // The ascent moves the baseline down, so (x, y) is the text's top-left corner. Bytes are
        // read as Latin-1.
        p_.drawText(QPoint(x, y + QFontMetrics(font).ascent()), QString::fromLatin1(text.data(), text.size()));
        // Saving and restoring keeps the text pen and font from leaking into later drawing.
        p_.restore();
    }

    void Record(std::uint16_t function) {
        switch (function) {
        // Points are stored y then x in all position records here.
        case kSetWindowOrg: windowOrg_ = QPoint(P(1), P(0)); UpdateWindow(); break;
        case kSetWindowExt: windowExt_ = QSize(P(1), P(0)); UpdateWindow(); break;
        case kSetBkColor: p_.setBackground(ColorRef(P32(0))); break;
        case kSetBkMode: p_.setBackgroundMode(P(0) == 2 ? Qt::OpaqueMode : Qt::TransparentMode); break;
        case kSetTextColor: textColor_ = ColorRef(P32(0)); break;
        case kSetPolyFillMode: fillRule_ = P(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case kCreatePenIndirect: {
            // Only the low 4 bits pick the style; the colour sits at parameter 3, past the unused
            // second width word. Style 5 is no pen, 1 dashed, 2 dotted, and any other style solid.
            // A negative width becomes 0.
            const int style = P(0) & 0x0F;
            QPen pen(ColorRef(P32(3)));
            pen.setWidth(std::max(0, P(1)));
            if (style == 5) pen = QPen(Qt::NoPen);
            else if (style == 1) pen.setStyle(Qt::DashLine);
            else if (style == 2) pen.setStyle(Qt::DotLine);
            AddObject(Pen{pen});
            break;
        }
        case kCreateBrushIndirect: {
            const int style = P(0);
            // Style 1 is no brush, 2 a cross-hatch in the colour, and anything else a solid
            // colour.
            QBrush brush(ColorRef(P32(1)));
            if (style == 1) brush = QBrush(Qt::NoBrush);
            else if (style == 2) brush.setStyle(Qt::DiagCrossPattern);
            AddObject(Brush{brush});
            break;
        }
        case kCreateFontIndirect: AddObject(Font{P(0)}); break;
        case kCreatePalette:
        case kCreatePatternBrush:
        case kDibCreatePatternBrush:
        // Objects the player cannot draw still take a slot, so later object indices match the
        // file's; selecting one gives a grey brush.
        case kCreateRegion: AddObject(Brush{QBrush(Qt::gray)}); break;
        case kSelectObject: {
            // Read unsigned, so a negative parameter such as -1 becomes 65535 and fails the size
            // check.
            const int index = static_cast<std::uint16_t>(P(0));
            if (index >= static_cast<int>(objects_.size())) break;
            const Object& object = objects_[static_cast<std::size_t>(index)];
            if (auto* pen = std::get_if<Pen>(&object)) p_.setPen(pen->pen);
            else if (auto* brush = std::get_if<Brush>(&object)) p_.setBrush(brush->brush);
            else if (auto* font = std::get_if<Font>(&object)) fontHeight_ = font->height;
            break;
        }
        case kDeleteObject: {
            const int index = static_cast<std::uint16_t>(P(0));
            // Only frees the slot; whatever the painter has selected stays in use.
            if (index < static_cast<int>(objects_.size())) objects_[static_cast<std::size_t>(index)] = std::monostate{};
            break;
        }
        case kSaveDc:
            if (saved_ < kMaxSavedStates) {
                p_.save();
                ++saved_;
            }
            break;
        case kRestoreDc:
            // Pops exactly one state, whatever level the record asks for, and only states this
            // player pushed.
            if (saved_ > 0) {
                p_.restore();
                --saved_;
            }
            break;
        case kMoveTo: position_ = QPoint(P(1), P(0)); break;
        case kLineTo: {
            const QPoint to(P(1), P(0));
            p_.drawLine(position_, to);
            position_ = to;
            break;
        }
        case kRectangle: p_.drawRect(Box()); break;
        case kEllipse: p_.drawEllipse(Box()); break;
        case kRoundRect: {
            const QRect box = QRect(QPoint(P(5), P(4)), QPoint(P(3), P(2))).normalized();
            // The record holds the corner ellipse's width and height; Qt wants radii, so 20 by 10
            // becomes 10 and 5.
            p_.drawRoundedRect(box, std::abs(P(1)) / 2.0, std::abs(P(0)) / 2.0);
            break;
        }
        case kPolygon: p_.drawPolygon(Points(1, P(0)), fillRule_); break;
        case kPolyline: p_.drawPolyline(Points(1, P(0))); break;
        // Layout: the polygon count, one point count per polygon, then all points in a row. With 2
        // polygons of 3 and 4 points, the counts sit at 1 and 2 and the points start at 3 and at
        // 9.
        case kPolyPolygon: {
            const int polygons = std::max(0, P(0));
            std::size_t at = 1 + static_cast<std::size_t>(polygons);
            QPainterPath path;
            path.setFillRule(fillRule_);
            for (int i = 0; i < polygons && at < Count(); ++i) {
                const int count = std::max(0, P(1 + static_cast<std::size_t>(i)));
                path.addPolygon(Points(at, count));
                path.closeSubpath();
                // Each polygon is closed, and all are filled as one path under the current fill
                // rule.
                at += 2 * static_cast<std::size_t>(count);
            }
            p_.drawPath(path);
            break;
        }
        case kTextOut: {
            // Layout: the length, the string padded to whole words, then y and x. For length 5,
            // the string fills bytes 2 to 6, y is P(4) and x is P(5).
            const int length = std::max(0, P(0));
            const std::size_t stringWords = (static_cast<std::size_t>(length) + 1) / 2;
            if (2 + 2 * stringWords > params_.size()) break;
            Text(P(2 + stringWords), P(1 + stringWords), params_.substr(2, static_cast<std::size_t>(length)));
            break;
        }
        case kExtTextOut: {
            const int length = std::max(0, P(2));
            // ExtTextOut stores y and x first. If either option bit is set, a 4-word clip
            // rectangle moves the string from byte 8 to byte 16.
            const bool rect = (P(3) & 0x0006) != 0;
            const std::size_t start = 8 + (rect ? 8 : 0);
            if (start + static_cast<std::size_t>(length) > params_.size()) break;
            Text(P(1), P(0), params_.substr(start, static_cast<std::size_t>(length)));
            break;
        }
        default: break;
        }
    }

    void UpdateWindow() {
        // The window is applied only once both extents are non-zero, so an origin alone waits for
        // its extent.
        if (windowExt_.width() == 0 || windowExt_.height() == 0) return;
        p_.setWindow(QRect(windowOrg_, windowExt_));
    }

    std::string_view b_;
    QPainter& p_;
    std::string_view params_;
    std::vector<Object> objects_;
    QPoint position_;
    QColor textColor_ = Qt::black;
    int fontHeight_ = 0;
    Qt::FillRule fillRule_ = Qt::OddEvenFill;
    int saved_ = 0;
    QPoint windowOrg_;
    QSize windowExt_;
};

}  // namespace

QImage RenderWmf(std::string_view bytes, int width, int height) {
    // kLargestSide caps each side; ProbeWmf must also accept the bytes, so the header checks there
    // hold.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return {};
    if (!ProbeWmf(bytes)) return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The viewport is the whole image, so whatever window the file sets is stretched to it.
    painter.setViewport(0, 0, width, height);
    Player player(bytes, painter);
    std::size_t at = 0;
    // Same key as ProbeWmf's placeable check, compared byte by byte in little-endian order.
    if (bytes.size() >= kPlaceableSize && static_cast<unsigned char>(bytes[0]) == 0xD7 &&
        static_cast<unsigned char>(bytes[1]) == 0xCD && static_cast<unsigned char>(bytes[2]) == 0xC6 &&
        static_cast<unsigned char>(bytes[3]) == 0x9A) {
        // Until the file sets its own window, the placeable header's box is it.
        auto s16 = [&](std::size_t i) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8);
        };
        const QRect box = QRect(QPoint(s16(6), s16(8)), QPoint(s16(10), s16(12)));
        // The width and height come from corner differences; a box with a zero side leaves the
        // window in image pixels.
        if (box.width() != 0 && box.height() != 0) painter.setWindow(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top());
        at = kPlaceableSize;
    }
    // The header's size in words; 9 when the bytes are too short to hold it.
    const std::size_t headerWords = bytes.size() >= at + 4
                                        ? static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2]) |
                                                                   static_cast<unsigned char>(bytes[at + 3]) << 8)
                                        : 9;
    // Records start after the header, never sooner than 18 bytes, whatever size it claims.
    player.Play(at + std::max<std::size_t>(headerWords * 2, kHeaderSize));
    // Must come before end(), so the painter's save stack is empty when it finishes.
    player.RestoreAll();
    painter.end();
    return image;
}

}  // namespace platform::ui
