#pragma once

#include <QByteArray>
#include <QString>

#include "brenk_common/documents/zip_archive.h"

namespace brenk::documents {

// The plain text of a Word document: the texts ("w:t") of every paragraph ("w:p") of
// "word/document.xml", table cells and text boxes included, in document order, tabs as tab
// characters and breaks as line breaks, paragraphs joined by line breaks; the empty text when no
// paragraph holds any text. Elements are matched by namespace, whatever their prefix. Of
// alternate content only the first choice is read; deleted text and the old place of moved text
// are left out. Fails with DocumentError "Document.xml not found in DOCX file", or the
// container's or the XML's failure.
QString extractDocxText(const QByteArray& bytes, qint64 entryLimit = kDefaultEntryLimit);

}  // namespace brenk::documents
