#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

class Annotation;
class PDFPage;

// Gives every measurement result read without an id its own id: the current time in
// milliseconds as decimal text, raised past the last one given so two results never share it.
QString nextMeasurementResultId();

// One measured quantity. Read in the plain form, or in the named form when the object has both
// "name" and "explanation" (kind, value and unit then come from volume, area or width).
class MeasurementResult : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  QString type = QStringLiteral("linear");
  QString description;
  double value = 0.0;
  QString unit = QStringLiteral("cm");
  std::optional<qint64> confidence;
  std::optional<QString> name;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> depth;
  std::optional<double> area;
  std::optional<double> volume;
  std::optional<double> perimeter;
  std::optional<QList<double>> edgeLengths;
  std::optional<QString> explanation;

  static MeasurementResult fromJson(const Json& json);
  // Never holds "id"; the date-times are written as held.
  Json toJson() const override;
  FieldMap toMap() const override;
};

// The outcome of one measuring pass on a photo or a PDF page. Reads camelCase keys and their
// snake_case twins (scale reference nested under "scale_reference"); writes camelCase only.
class ImageMeasurementResult : public BaseModelWithStatus {
 public:
  using BaseModelWithStatus::BaseModelWithStatus;

  QString method = QStringLiteral("AI analysis");
  std::optional<qint64> overallConfidence;
  std::optional<qint64> totalMeasurements;
  std::optional<QString> analysisSummary;
  std::optional<bool> scaleReferenceDetected;
  std::optional<QString> scaleReferenceType;
  std::optional<QString> scaleReferenceValue;
  std::optional<qint64> scaleReferenceConfidence;
  std::optional<QString> scaleReferenceDescription;
  QList<std::shared_ptr<MeasurementResult>> measurements;
  QList<std::shared_ptr<Annotation>> annotations;
  std::optional<QString> rawAIResponse;
  std::optional<QString> pdfPageId;
  std::shared_ptr<PDFPage> pdfPage;
  std::optional<QString> source;

  static ImageMeasurementResult fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::MeasurementResult>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::MeasurementResult>>)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::ImageMeasurementResult>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::ImageMeasurementResult>>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::Annotation>>)
