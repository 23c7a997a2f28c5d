/*
 * Shows one page with its scale bar and measurement editor, and settles which drawing scale
 * applies. It first looks up the page's record, applies a usable scale from it and then opens the
 * editor; a failed lookup opens the editor too. A scale comes from the record, the user or the
 * detection service, and each goes through applyScale to the bar and the editor. Chosen and
 * detected scales also go through keepScale, which writes them to the record. A request counter
 * makes the latest detection or choice win, so late answers are dropped.
 */
#include "kestrova/screens/assessments/measurement/page_measurement_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/screens/assessments/measurement/drawing_scale_bar.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/screens/assessments/measurement/page_annotations_dialog.h"
#include "kestrova/services/scale_extraction_service.h"

using namespace brenk;

namespace kestrova {

namespace {

// The scale the service reads on the page; a denominator not above 0 is no scale.
QCoro::Task<ScaleExtractionResult> paneDetectScale(QPointer<ProviderContainer> holders, QString assessmentId,
                                                   QString fileId, qint64 pageNumber) {
  if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
  QCoro::Task<QString> signing = holders->notifier(authControllerProvider).getAccessToken();
  const QString token = co_await std::move(signing);
  QCoro::Task<ScaleExtractionResult> extracting =
      ScaleExtractionService::extractScale(token, assessmentId, fileId, int(pageNumber));
  ScaleExtractionResult result = co_await std::move(extracting);
  // Thrown rather than returned, so an unusable answer takes the same path as a failed call. The
  // negated test also turns away a NaN, which a test for <= 0 would let through.
  if (!(result.scaleDenominator > 0)) throw Error(QStringLiteral("extraction returned no usable scale"));
  co_return result;
}

}  // namespace

PageMeasurementPane::PageMeasurementPane(ProviderContainer& container, PageMeasurementOptions options, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      options_(std::move(options)),
      subject_(std::make_shared<PdfPageMeasurementSubject>(options_.assessmentId, options_.fileId, options_.pageNumber,
                                                           options_.dpi)) {
  setObjectName(QStringLiteral("pageMeasurementPane"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  scaleBar_ = new DrawingScaleBar(options_.detectScale, this);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 4, 0);
  top->addWidget(scaleBar_, 1);
  measurementsButton_ = new QToolButton(this);
  measurementsButton_->setObjectName(QStringLiteral("pageMeasurementsButton"));
  measurementsButton_->setText(tr("Measurements"));
  measurementsButton_->setToolTip(tr("The page's measurements and their line items"));
  // There is no editor to list measurements from until openEditor enables the button.
  measurementsButton_->setEnabled(false);
  connect(measurementsButton_, &QToolButton::clicked, this, &PageMeasurementPane::showPageAnnotations);
  top->addWidget(measurementsButton_);
  column_->addLayout(top);
  // Holds the editor's place in the column until openEditor replaces it.
  status_ = new QLabel(tr("Loading the page's measurements..."), this);
  status_->setAlignment(Qt::AlignCenter);
  column_->addWidget(status_, 1);

  connect(scaleBar_, &DrawingScaleBar::scaleChosen, this, [this](const std::optional<DrawingScale>& scale) {
    ++detectionRequest_;  // the user's choice wins over an answer still on its way
    detecting_ = false;
    scaleBar_->setDetecting(false);
    // Cleared before applyScale, which may put up a warning that has to stay.
    scaleBar_->setStatus(QString());
    applyScale(scale);
    // Clearing the scale affects only what is shown here; nothing is written to the record. A
    // scale picked by hand is kept with a confidence of 100.
    if (scale) keepScale(*scale, 100);
  });
  connect(scaleBar_, &DrawingScaleBar::detectRequested, this, &PageMeasurementPane::detectScale);

  // The record first: its scale must be in place before the saved shapes are measured.
  auto lookingUp = [](QPointer<ProviderContainer> holders,
                      std::shared_ptr<PdfPageMeasurementSubject> subject) -> QCoro::Task<std::optional<PdfPageSummary>> {
    // The coroutine gets what it uses as parameters, which are copied into its frame. Captures
    // would stay in the lambda, a local of the constructor that is gone by the time the coroutine
    // resumes.
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = containerMeasurementClient(*holders)();
    const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
    QCoro::Task<std::optional<PdfPageSummary>> looking = subject->lookUp(http);
    co_return co_await std::move(looking);
  };
  spawnFor(
      this, lookingUp(container_, subject_),
      [this](std::optional<PdfPageSummary> summary) {
        // A record without a denominator, or with one not above 0, counts as having no scale and
        // leaves room for detection.
        const bool saved = summary && summary->scaleDenominator && *summary->scaleDenominator > 0;
        // The editor does not exist yet, so this only stores the scale and updates the bar;
        // openEditor passes it on.
        if (saved) applyScale(DrawingScale{*summary->scaleDenominator, summary->paperFormat.value_or(QStringLiteral("Unknown"))});
        openEditor();
        if (!saved && options_.detectScale) detectScale();
      },
      [this](std::exception_ptr failure) {
        // A failed lookup does not block measuring: the editor opens without a stored scale, and
        // detection runs if the options ask for it.
        logWarning(QStringLiteral("Looking up the page record failed: %1").arg(errorText(failure)));
        openEditor();
        if (options_.detectScale) detectScale();
      });
}

PageMeasurementPane::~PageMeasurementPane() = default;

void PageMeasurementPane::showPageAnnotations() {
  if (!editor_ || !container_) return;
  auto* dialog = new PageAnnotationsDialog(*container_, options_.assessmentId, editor_, window());
  // open() returns at once, so the dialog has to delete itself when it is closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void PageMeasurementPane::openEditor() {
  MeasurementEditor::Options editorOptions;
  // The editor shares the subject with keepScale, which is how a scale held there gets into the
  // editor's saves.
  editorOptions.subject = subject_;
  editorOptions.unitSystem = options_.unitSystem;
  editorOptions.client = containerMeasurementClient(*container_);
  editorOptions.saveDelay = options_.saveDelay;
  editor_ = new MeasurementEditor(std::move(editorOptions), this);
  editor_->setImage(options_.image);
  // Hands over a scale applied before the editor existed; later ones reach it through applyScale.
  if (scale_) editor_->setDrawingScale(metresPerPixel(*scale_), scale_->text());
  delete status_;
  status_ = nullptr;
  column_->addWidget(editor_, 1);
  measurementsButton_->setEnabled(true);
  // Emitted last, when the editor has its image and scale and stands in the layout.
  emit editorReady();
}

std::optional<double> PageMeasurementPane::metresPerPixel(const DrawingScale& scale) const {
  std::optional<double> millimetres;
  // A PDF page brings its own size in points, which is set against the width it renders to at the
  // chosen dpi. A plain image has only pixels, so its physical size must come from the sheet
  // format. The result is empty when no size can be found.
  if (options_.pagePointSize) {
    const QSizeF rendered = planPageRenderSize(*options_.pagePointSize, options_.dpi);
    millimetres = pageMillimetresPerPixel(scale.paperFormat, *options_.pagePointSize, rendered.width());
  } else {
    millimetres = imageMillimetresPerPixel(scale.paperFormat, QSizeF(options_.image.size()));
  }
  return metresPerPixelAtScale(millimetres, scale.denominator);
}

void PageMeasurementPane::applyScale(const std::optional<DrawingScale>& scale) {
  scale_ = scale;
  scaleBar_->setScale(scale);
  // The warning comes after setScale. The scale is still kept and its text still goes to the
  // editor, but with no factor to convert pixels to metres.
  if (scale && !metresPerPixel(*scale))
    scaleBar_->setStatus(tr("Choose the sheet format: an image has no size of its own."), true);
  if (editor_) editor_->setDrawingScale(scale ? metresPerPixel(*scale) : std::nullopt, scale ? scale->text() : QString());
}

void PageMeasurementPane::keepScale(const DrawingScale& scale, std::optional<int> confidence) {
  // Held at once, so a save that starts before the write below carries it.
  subject_->holdScale(scale, confidence);
  auto keeping = [](QPointer<ProviderContainer> holders,
                    std::shared_ptr<PdfPageMeasurementSubject> subject) -> QCoro::Task<> {
    // The pane may close while the task is pending; without the container there is no client to
    // write with, and the task ends without an error.
    if (!holders) co_return;
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = containerMeasurementClient(*holders)();
    const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
    if (!subject->pageId()) {
      // The record may have been made since the page was opened.
      QCoro::Task<std::optional<PdfPageSummary>> looking = subject->lookUp(http);
      co_await std::move(looking);
    }
    // No scale is passed: the write works from what holdScale left in the subject, so a choice
    // made during the awaits above is not undone by this older call.
    QCoro::Task<> writing = subject->writeHeldScale(http);
    co_await std::move(writing);
  };
  spawnFor(
      this, keeping(container_, subject_), [] {},
      [this](std::exception_ptr failure) {
        // The scale stays in use on the page when the write fails; only the status line tells the
        // user that it was not stored.
        const QString message = errorText(failure);
        logWarning(QStringLiteral("Saving the page's scale failed: %1").arg(message));
        scaleBar_->setStatus(tr("The scale could not be saved: %1").arg(message), true);
      });
}

// Each run takes a new number and compares it on return. If run 1 is pending when run 2 starts,
// the counter is 2, so the answer to run 1 is dropped and detectionFinished is not emitted for it.
void PageMeasurementPane::detectScale() {
  const quint64 request = ++detectionRequest_;
  detecting_ = true;
  scaleBar_->setDetecting(true);
  spawnFor(
      this, paneDetectScale(container_, options_.assessmentId, options_.fileId, options_.pageNumber),
      [this, request](ScaleExtractionResult result) {
        if (request != detectionRequest_) return;  // overtaken by a newer request or the user's choice
        detecting_ = false;
        scaleBar_->setDetecting(false);
        const DrawingScale scale{result.scaleDenominator, result.paperFormat};
        applyScale(scale);
        scaleBar_->setStatus(result.description.isEmpty() ? tr("Detected %1").arg(scale.text())
                                                          : tr("Detected %1: %2").arg(scale.text(), result.description));
        // A detected scale is kept without a confidence value, unlike a chosen one. The signal
        // below does not wait for this write.
        keepScale(scale, std::nullopt);
        emit detectionFinished(true);
      },
      [this, request](std::exception_ptr failure) {
        // An overtaken failure is dropped as well; otherwise it would end the busy display of the
        // newer run and show an outdated error.
        if (request != detectionRequest_) return;
        detecting_ = false;
        scaleBar_->setDetecting(false);
        const QString message = errorText(failure);
        logWarning(QStringLiteral("Scale extraction failed: ") + message);
        // The scale in use before the detection stays as it was; only the status changes.
        scaleBar_->setStatus(QStringLiteral("Scale extraction failed: ") + message, true);
        emit detectionFinished(false);
      });
}

}  // namespace kestrova
