#pragma once

#include <QByteArray>
#include <QString>

#include "brenk_common/documents/zip_archive.h"

namespace brenk::documents {

// The plain text of a Word document: the texts ("w:t") of every paragraph ("w:p") of
// "word/document.xml", table cells included, in document order, paragraphs joined by line
// breaks; the empty text when no paragraph holds any text. Fails with DocumentError
// "Document.xml not found in DOCX file", or the container's or the XML's failure.
QString extractDocxText(const QByteArray& bytes, qint64 entryLimit = kDefaultEntryLimit);

}  // namespace brenk::documents
