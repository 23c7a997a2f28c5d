#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace testsupport {

// A PDF of `pageCount` pages of exactly `pointSize` (fractions kept), each with a few lines and
// the text `label` followed by its page number.
QByteArray samplePlanPdf(QSizeF pointSize, int pageCount = 1, const QString& label = QStringLiteral("PAGE"));

// A sheet size in millimetres as points.
QSizeF millimetresToPoints(double widthMm, double heightMm);

}  // namespace testsupport
