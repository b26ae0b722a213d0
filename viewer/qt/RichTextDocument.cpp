/*
 * Converts between the text pane's rich document model and a Qt text document, in both directions.
 * ShowRichDocument clears the target and writes one block per paragraph. Text runs go in with
 * their character formats, and pictures become image resources named rtf-picture:1, rtf-picture:2
 * and so on. RichDocumentOf walks the blocks and fragments back into paragraphs and runs, storing
 * pictures as PNG. Both directions use the same scale of 15 twips a pixel, but integer division
 * means 100 twips shows as 6 pixels and saves back as 90 twips.
 */
#include "viewer/qt/RichTextDocument.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace viewer::qt {
namespace {

using textpane::Alignment;

// Pictures are sized in twips; the pane draws 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;
// A document asking for a larger picture is shown at most this large.
constexpr int kLargestPictureSide = 8000;

// Left and any value outside the switch both end at the return below, so an unknown alignment
// shows as left.
Qt::Alignment ToQt(Alignment alignment) {
    switch (alignment) {
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Justify: return Qt::AlignJustify;
    case Alignment::Left: break;
    }
    return Qt::AlignLeft;
}

// The tests run in this order (center, right, justify), and a block with no horizontal flag set
// reads back as left.
Alignment FromQt(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter) return Alignment::Center;
    if (alignment & Qt::AlignRight) return Alignment::Right;
    if (alignment & Qt::AlignJustify) return Alignment::Justify;
    return Alignment::Left;
}

// Half-points become points, so 24 half-points give 12 pt; an empty font name leaves Qt's default
// family.
QTextCharFormat ToQt(const textpane::CharFormat& f) {
    QTextCharFormat format;
    if (!f.font.empty()) format.setFontFamilies({QString::fromStdString(f.font)});
    format.setFontPointSize(f.halfPoints / 2.0);
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    if (f.color) format.setForeground(QColor::fromRgb(static_cast<QRgb>(*f.color)));
    return format;
}

textpane::CharFormat FromQt(const QTextCharFormat& format) {
    textpane::CharFormat f;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) f.font = families.front().toStdString();
    // Rounds to the nearest half-point: 10.5 pt gives 21 and 12 pt gives 24. Without a size,
    // halfPoints keeps CharFormat's own default.
    if (format.fontPointSize() > 0) f.halfPoints = static_cast<int>(format.fontPointSize() * 2 + 0.5);
    // Weights heavier than bold also count as bold, so a round trip turns them into plain bold.
    f.bold = format.fontWeight() >= QFont::Bold;
    f.italic = format.fontItalic();
    f.underline = format.fontUnderline();
    // Only the 24 colour bits are kept and alpha is dropped; without a foreground brush the colour
    // stays unset.
    if (format.foreground().style() != Qt::NoBrush) f.color = format.foreground().color().rgb() & 0xFFFFFFu;
    return f;
}

}  // namespace

void ShowRichDocument(QTextDocument& target, const textpane::RichDocument& document) {
    target.clear();
    QTextCursor cursor(&target);
    int pictures = 0;
    bool first = true;
    for (const textpane::Paragraph& paragraph : document.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(ToQt(paragraph.alignment));
        // The cleared document already holds one empty block, which the first paragraph reuses so
        // that no blank paragraph is left at the top.
        if (first) cursor.setBlockFormat(block);
        else cursor.insertBlock(block);
        first = false;
        for (const textpane::Run& run : paragraph.runs) {
            if (run.picture) {
                QImage image = QImage::fromData(QByteArray::fromStdString(run.picture->bytes));
                if (image.isNull()) continue;
                const QUrl name(QStringLiteral("rtf-picture:%1").arg(++pictures));
                target.addResource(QTextDocument::ImageResource, name, image);
                QTextImageFormat format;
                format.setName(name.toString());
                // A stored size of 1500 × 750 twips gives 100 × 50 pixels, capped at 8000 a side.
                // A size of zero or less falls back to the decoded image's own size.
                const int w = run.picture->widthTwips / kTwipsPerPixel, h = run.picture->heightTwips / kTwipsPerPixel;
                format.setWidth(w > 0 ? std::min(w, kLargestPictureSide) : image.width());
                format.setHeight(h > 0 ? std::min(h, kLargestPictureSide) : image.height());
                cursor.insertImage(format);
                continue;
            }
            // A line break stays inside its paragraph.
            QString text = QString::fromStdString(run.text);
            // RichDocumentOf turns these separators back into newlines.
            text.replace(QChar('\n'), QChar::LineSeparator);
            cursor.insertText(text, ToQt(run.format));
        }
    }
}

textpane::RichDocument RichDocumentOf(const QTextDocument& document) {
    textpane::RichDocument result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        textpane::Paragraph paragraph;
        paragraph.alignment = FromQt(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                const QImage picture =
                    document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
                if (picture.isNull()) continue;
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // Whatever format the picture was read from, it is saved as PNG.
                picture.save(&buffer, "PNG");
                // The shown size wins over the image's own size and is multiplied back into twips.
                const int w = image.width() > 0 ? static_cast<int>(image.width()) : picture.width();
                const int h = image.height() > 0 ? static_cast<int>(image.height()) : picture.height();
                // One picture a fragment character.
                for (int n = 0; n < fragment.length(); ++n)
                    paragraph.runs.push_back({"", FromQt(format),
                                              textpane::Picture{"png", png.toStdString(), w * kTwipsPerPixel,
                                                                h * kTwipsPerPixel}});
                continue;
            }
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QChar('\n'));
            // Replacement characters left by objects that are not images carry no text and are
            // dropped.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty()) continue;
            paragraph.runs.push_back({text.toStdString(), FromQt(format), std::nullopt});
        }
        // Empty paragraphs are kept so that blank lines survive, and only the trailing ones are
        // trimmed after the loop.
        result.paragraphs.push_back(std::move(paragraph));
    }
    while (!result.paragraphs.empty() && result.paragraphs.back().runs.empty()) result.paragraphs.pop_back();
    return result;
}

}  // namespace viewer::qt
