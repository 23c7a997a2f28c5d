/*
 * Builds a small PDF by hand in two passes: first the object bodies are gathered in a list, then
 * they are written in order while the byte offset of each is noted for the cross-reference table.
 * An object's number is its list index plus one, so the order of the list must match the
 * references inside the bodies.
 */
#include "tests/support/pdf_samples.h"

#include <vector>

namespace testsupport {

QSizeF millimetresToPoints(double widthMm, double heightMm) { return QSizeF(widthMm, heightMm) * (72.0 / 25.4); }

QByteArray samplePlanPdf(QSizeF pointSize, int pageCount, const QString& label) {
  const QByteArray width = QByteArray::number(pointSize.width(), 'f', 2);
  const QByteArray height = QByteArray::number(pointSize.height(), 'f', 2);
  // Objects: 1 catalog, 2 pages, 3 font, then a page and its content for each page.
  std::vector<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray kids;
  for (int page = 0; page < pageCount; ++page) {
    // Each page takes two numbers after the three fixed objects: the first page is object 4 with
    // its content in 5, the second 6 and 7.
    const int pageObject = 4 + page * 2;
    kids += QByteArray::number(pageObject) + " 0 R ";
    const QByteArray content = "2 w 40 40 m " + QByteArray::number(pointSize.width() - 40, 'f', 2) + " 40 l S\n" +
                               "BT /F1 24 Tf 60 80 Td (" + label.toLatin1() + " " + QByteArray::number(page + 1) +
                               ") Tj ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                      "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + QByteArray::number(pageObject + 1) +
                      " 0 R >>");
    objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  // Fills the place held empty at index 1, since the list of pages is complete only now.
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>";
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
  // An entry must be exactly 20 bytes, as readers find it by position. The first object starts
  // right after the 9-byte header line, so its offset is written as 0000000009.
  for (qsizetype offset : offsets) pdf += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
  return pdf;
}

}  // namespace testsupport
