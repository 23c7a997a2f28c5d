#pragma once

#include <QString>
#include <optional>

#include "brenk_common/platform/cognito/shared_operation.h"
#include "kestrova/services/api/pdf_pages_api.h"
#include "kestrova/services/measurement/drawing_scale.h"
#include "kestrova/services/measurement/measurement_subject.h"

namespace kestrova {

// The measurements and the drawing scale of one page of an assessment file, kept on the page's
// record ("pdf-pages"). Pages of a PDF are numbered from 1 (rendered at 150 DPI); an image file
// is its own page 0. The record is made on the first save that needs it.
class PdfPageMeasurementSubject : public MeasurementSubject {
 public:
  PdfPageMeasurementSubject(QString assessmentId, QString fileId, qint64 pageNumber, int dpi);

  const QString& assessmentId() const { return assessmentId_; }
  const QString& fileId() const { return fileId_; }
  qint64 pageNumber() const { return pageNumber_; }
  // The record's id once known (looked up or created).
  const std::optional<QString>& pageId() const { return pageId_; }

  QString cacheKey() const override;
  // Looks the record up by file and page number and keeps its id.
  QCoro::Task<std::optional<PdfPageSummary>> lookUp(std::shared_ptr<brenk::HttpClientWrapper> http);
  QCoro::Task<QList<brenk::ImageMeasurementResult>> fetchResults(std::shared_ptr<brenk::HttpClientWrapper> http) override;
  // {"pdfPageId": id}, after making the record when there is none and writing a scale that
  // waits for it.
  QCoro::Task<brenk::Json> ownerFields(std::shared_ptr<brenk::HttpClientWrapper> http) override;

  // Keeps `scale` as the page's: written at once when the record exists, else once the first
  // save makes it. `confidence` is the scale's certainty in percent, when known.
  QCoro::Task<> saveScale(std::shared_ptr<brenk::HttpClientWrapper> http, DrawingScale scale,
                          std::optional<int> confidence);
  // The same in two steps: `holdScale` keeps it at once (a save starting now writes it), and
  // `writeHeldScale` writes what is held when the record is known.
  void holdScale(DrawingScale scale, std::optional<int> confidence);
  QCoro::Task<> writeHeldScale(std::shared_ptr<brenk::HttpClientWrapper> http);
  bool hasUnsavedScale() const { return unsavedScale_.has_value(); }

  // The body a page's record is created with.
  brenk::Json recordCreateBody() const;

 private:
  struct PendingScale {
    DrawingScale scale;
    std::optional<int> confidence;
    bool operator==(const PendingScale&) const = default;
  };
  QCoro::Task<QString> ensureRecord(std::shared_ptr<brenk::HttpClientWrapper> http);
  QCoro::Task<QString> createRecord(std::shared_ptr<brenk::HttpClientWrapper> http);
  QCoro::Task<> writeScale(std::shared_ptr<brenk::HttpClientWrapper> http, QString pageId, PendingScale scale);

  QString assessmentId_;
  QString fileId_;
  qint64 pageNumber_;
  int dpi_;
  std::optional<QString> pageId_;
  std::optional<PendingScale> unsavedScale_;
  bool writingScale_ = false;
  brenk::SharedOperation<QString> creating_;
};

}  // namespace kestrova
