#pragma once

#include <QString>

class QTextDocument;
class frmStartup;

// The popup as assistive technology sees it: an alert whose description is
// the page's text, and a viewer whose text has no separators of the editor's
// own in it.
namespace popupaccessible {

// Registers the interfaces for the popup and its viewer. Call once the
// controls exist.
void install(frmStartup *popup);

// The document's text as a reader should hear it: one line per paragraph or
// table cell, blank lines left out.
QString readableText(const QTextDocument *document);

} // namespace popupaccessible
