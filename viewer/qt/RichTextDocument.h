#pragma once
// A rich text document in a Qt text document and back: what the text pane
// shows of a rich text file, and what it saves.

#include "viewer/panes/RichText.h"

class QTextDocument;

namespace viewer::qt {

// Replaces the text document's content with the rich document's paragraphs,
// runs and pictures. A picture Qt cannot read is left out.
void ShowRichDocument(QTextDocument& target, const textpane::RichDocument& document);

// The text document's paragraphs, formats and pictures (as PNG).
textpane::RichDocument RichDocumentOf(const QTextDocument& document);

}  // namespace viewer::qt
