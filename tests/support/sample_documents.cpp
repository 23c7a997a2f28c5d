/*
 * Reads sample files from the Qt resources built into the program, registering them on the first
 * call.
 */
#include "tests/support/sample_documents.h"

#include <QFile>

// Q_INIT_RESOURCE does not work inside a namespace.
static void initSampleDocuments() { Q_INIT_RESOURCE(sample_documents); }

namespace testsupport {

QByteArray sampleDocument(const QString& name) {
  static const bool initialised = (initSampleDocuments(), true);
  (void)initialised;
  QFile file(QStringLiteral(":/sample_documents/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace testsupport
