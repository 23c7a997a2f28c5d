/*
 * Lets the user draw lines, rectangles and polygons on a picture, shows their measures and keeps
 * them saved. The controller holds the drawables, while records_ and polygons_ add ids, names and
 * results. A change in the controller reaches syncRecords(), which marks the results concerned;
 * the saver later asks composeSave() for the fields to write. Reading goes the other way: load()
 * fills pendingResults_ and onLayout() applies them once the stage has a size. Drawables keep the
 * coordinates of frame_, fixed at the first visible layout, and an empty result id stands for the
 * editor's own result.
 */
#include "kestrova/screens/assessments/measurement/measurement_editor.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/flow_layout.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/views/widgets/painter_canvas.h"
#include "kestrova/screens/assessments/measurement/measurement_stage.h"
#include "kestrova/widgets/toast.h"

using namespace brenk;
using namespace drawing;

namespace kestrova {

namespace {

const QColor kEditorShapeColor(229, 57, 53);
const QColor kEditorPolygonColor(30, 136, 229);
constexpr double kEditorStrokeWidth = 3;

QString editorNewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Without a factory the canvas has no shape to draw, which updateToolBar() takes as the sign that
// a line or rectangle is done. Free drawing stays off: polygon corners are collected by the
// overlay, not by the canvas.
PainterSettingsPtr editorSettings(ShapeFactoryPtr factory) {
  Paint paint = ShapeDrawable::defaultPaint();
  paint.color = kEditorShapeColor;
  paint.strokeWidth = kEditorStrokeWidth;
  return PainterSettings::make(FreeStyleSettings{FreeStyleMode::none, kEditorPolygonColor, kEditorStrokeWidth},
                               defaultObjectSettings(), TextSettings{}, ShapeSettings(std::move(factory), true, paint),
                               ScaleSettings{});
}

QToolButton* editorToolButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The order matters: the saver takes the subject, so that is settled first; the toolbar exists
// before valueChanged is connected, since updateToolBar() writes to its buttons; and load() comes
// last because its results go through the stage.
MeasurementEditor::MeasurementEditor(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), unitSystem_(measurementUnitSystemFromText(options_.unitSystem)) {
  controller_ = new PainterController(PainterControllerValue(editorSettings(nullptr)), this);
  if (!options_.subject && !options_.imageId.isEmpty()) options_.subject = photoMeasurementSubject(options_.imageId);
  // With neither a subject nor an image id, a photo subject with an empty id is used, so that
  // load() has an object to ask for its cacheKey().
  if (!options_.subject) options_.subject = photoMeasurementSubject(QString());
  saver_ = new MeasurementSaver(
      options_.subject, options_.client, [this](const std::set<QString>& others) { return composeSave(others); },
      options_.saveDelay, this);
  connect(saver_, &MeasurementSaver::saveFailed, this,
          [this](const QString& message) { showErrorToast(this, tr("Could not save the measurements: %1").arg(message)); });
  connect(saver_, &MeasurementSaver::saved, this, [this] {
    // Shapes drawn while a save was running may not have been part of it. Ids therefore count as
    // saved only after a save that leaves nothing to send, which matters to renameShape().
    if (saver_->hasPendingChanges()) return;
    for (const ShownMeasure& measure : shownMeasures()) {
      if (!savedAnnotationIds_.contains(measure.annotationId)) savedAnnotationIds_.append(measure.annotationId);
    }
    emit measuresChanged();
  });
  buildUi();
  connect(controller_, &PainterController::valueChanged, this, [this] {
    syncRecords();
    updateToolBar();
  });
  load(false);
}

// This has to happen in the destructor body: composeSave() reads records_ and polygons_, which are
// destroyed before the base class deletes the saver as a child.
MeasurementEditor::~MeasurementEditor() {
  // Changes still waiting for their delay go out now, with the drawings as they are.
  saver_->saveDetached();
}

void MeasurementEditor::buildUi() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  // Three groups of controls (drawing tools, edits, the reference length) that wrap onto a new
  // line as wholes when the editor is too narrow for them side by side, rather than being cut.
  auto* toolbar = new QWidget(this);
  toolbar->setObjectName(QStringLiteral("measurementToolbar"));
  auto* groups = new brenk::FlowLayout(12, 4, toolbar);
  groups->setContentsMargins(0, 0, 0, 0);
  const auto group = [toolbar, groups] {
    auto* box = new QWidget(toolbar);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    groups->addWidget(box);
    return row;
  };
  QHBoxLayout* bar = group();
  selectButton_ = editorToolButton(tr("Select"), tr("Select, move, scale and turn shapes"), this);
  lineButton_ = editorToolButton(tr("Line"), tr("Draw a line"), this);
  rectangleButton_ = editorToolButton(tr("Rectangle"), tr("Draw a rectangle"), this);
  polygonButton_ = editorToolButton(tr("Polygon"), tr("Click the corners; click the first one or double-click to close"), this);
  for (QToolButton* b : {selectButton_, lineButton_, rectangleButton_, polygonButton_}) {
    b->setCheckable(true);
    bar->addWidget(b);
  }
  connect(selectButton_, &QToolButton::clicked, this, [this] { setTool(Tool::select); });
  connect(lineButton_, &QToolButton::clicked, this, [this] { setTool(Tool::line); });
  connect(rectangleButton_, &QToolButton::clicked, this, [this] { setTool(Tool::rectangle); });
  connect(polygonButton_, &QToolButton::clicked, this, [this] { setTool(Tool::polygon); });
  bar = group();
  undoButton_ = editorToolButton(tr("Undo"), tr("Undo"), this);
  redoButton_ = editorToolButton(tr("Redo"), tr("Redo"), this);
  deleteButton_ = editorToolButton(tr("Delete"), tr("Delete the selected shape"), this);
  bar->addWidget(undoButton_);
  bar->addWidget(redoButton_);
  bar->addWidget(deleteButton_);
  connect(undoButton_, &QToolButton::clicked, this, [this] { controller_->undo(); });
  connect(redoButton_, &QToolButton::clicked, this, [this] { controller_->redo(); });
  connect(deleteButton_, &QToolButton::clicked, this, [this] { deleteSelection(); });
  bar = group();
  referenceEdit_ = new QLineEdit(this);
  referenceEdit_->setPlaceholderText(tr("Real length"));
  referenceEdit_->setMinimumWidth(80);
  referenceEdit_->setMaximumWidth(110);
  referenceEdit_->setValidator(new QDoubleValidator(0.0001, 1e9, 4, referenceEdit_));
  referenceUnit_ = new QComboBox(this);
  referenceUnit_->addItems({QStringLiteral("m"), QStringLiteral("ft")});
  referenceButton_ = new QPushButton(tr("Set reference"), this);
  referenceButton_->setToolTip(tr("Make the selected line the reference with the real length entered"));
  bar->addWidget(referenceEdit_);
  bar->addWidget(referenceUnit_);
  bar->addWidget(referenceButton_);
  connect(referenceButton_, &QPushButton::clicked, this, [this] {
    const auto length = ReferenceLength::parse(referenceEdit_->text(), referenceUnit_->currentText());
    if (!length) {
      showWarningToast(this, tr("Enter the real length of the line, a number above 0"));
      return;
    }
    if (!setReferenceForSelection(*length)) showWarningToast(this, tr("Select a line to make it the reference"));
  });
  column->addWidget(toolbar);

  auto* body = new QHBoxLayout();
  body->setSpacing(8);
  stage_ = new MeasurementStage(*this, this);
  canvas_ = new PainterCanvas(
      controller_,
      [this](const DrawablePtr& created) {
        // A finished shape is selected at once, so that after drawing a line its real length can
        // be entered and set without another click on it.
        if (auto object = std::dynamic_pointer_cast<const ObjectDrawable>(created)) controller_->selectObjectDrawable(object);
      },
      [](const DrawablePtr&) {}, stage_);
  stage_->setCanvas(canvas_);
  body->addWidget(stage_, 1);

  auto* side = new QVBoxLayout();
  scaleLabel_ = new QLabel(this);
  scaleLabel_->setWordWrap(true);
  side->addWidget(scaleLabel_);
  list_ = new QListWidget(this);
  list_->setFixedWidth(kMostListWidth);
  list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  side->addWidget(list_, 1);
  body->addLayout(side);
  column->addLayout(body, 1);

  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // The item shows the title and the measures on separate lines, so only the text before the
    // first line break is the name: "Wall" when the second line reads "3.2 m". Nothing may use
    // item after renameShape(), whose updateList() clears the list and deletes it.
    const QString id = item->data(Qt::UserRole).toString();
    const QString name = item->text().section(QLatin1Char('\n'), 0, 0).trimmed();
    renameShape(id, name);
  });
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    selectedPolygonId_.clear();
    if (!item) return;
    const QString id = item->data(Qt::UserRole).toString();
    for (const auto& [key, record] : records_) {
      if (record.annotationId == id) {
        if (auto object = std::dynamic_pointer_cast<const ObjectDrawable>(record.drawable))
          controller_->selectObjectDrawable(object);
        stage_->overlay()->update();
        return;
      }
    }
    selectedPolygonId_ = id;
    controller_->deselectObjectDrawable();
    stage_->overlay()->update();
  });

  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, [this] { controller_->undo(); });
  auto* redo = new QShortcut(QKeySequence::Redo, this);
  connect(redo, &QShortcut::activated, this, [this] { controller_->redo(); });
  auto* remove = new QShortcut(QKeySequence::Delete, stage_);
  // Limits the key to the stage and its children, so that Delete in the length field or while a
  // name is being edited in the list does not remove a shape.
  remove->setContext(Qt::WidgetWithChildrenShortcut);
  connect(remove, &QShortcut::activated, this, [this] { deleteSelection(); });
  updateToolBar();
  updateList();
}

PainterCanvas* MeasurementEditor::canvas() const { return canvas_; }
QWidget* MeasurementEditor::stage() const { return stage_; }
QWidget* MeasurementEditor::measurementList() const { return list_; }

int MeasurementEditor::listWidthFor(int editorWidth) {
  return std::clamp(editorWidth / 4, kLeastListWidth, kMostListWidth);
}

void MeasurementEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  list_->setFixedWidth(listWidthFor(width()));
}

void MeasurementEditor::setImage(QImage image) {
  image_ = std::move(image);
  stage_->update();
  onLayout();
}

void MeasurementEditor::setUnitSystem(const std::optional<QString>& unitSystem) {
  unitSystem_ = measurementUnitSystemFromText(unitSystem);
  updateList();
  stage_->overlay()->update();
}

// Maps canvas coordinates, fixed by frame_, to the stage as it is now. QTransform applies the last
// call first: with frame_ at (20, 0) and 800 wide, shown at (10, 0) and 400 wide, s is 0.5 and
// canvas point (220, 100) goes to (200, 100), (100, 50) and then (110, 50). Without a frame or a
// fitted size it is the identity.
QTransform MeasurementEditor::canvasTransform() const {
  const QRectF now = stage_->fittedRect();
  if (!frame_ || now.isEmpty()) return {};
  const double s = now.width() / frame_->width();
  QTransform t;
  t.translate(now.left(), now.top());
  t.scale(s, s);
  t.translate(-frame_->left(), -frame_->top());
  return t;
}

QPointF MeasurementEditor::toCanvas(QPointF stagePoint) const { return canvasTransform().inverted().map(stagePoint); }

// Brings the canvas in line with the stage. While nothing is fitted it returns early and
// pendingResults_ waits for a later call. Once frame_ is set, other sizes only change the
// transform, because existing drawables hold their coordinates in that frame.
void MeasurementEditor::onLayout() {
  const QRectF fitted = stage_->fittedRect();
  if (fitted.isEmpty()) return;
  if (!frame_) {
    // The canvas takes its units from the first size the stage is shown at.
    if (!stage_->isVisible()) return;
    frame_ = fitted;
  }
  controller_->transformationController()->setValue(QMatrix4x4(canvasTransform()));
  if (pendingResults_) {
    // Taken out before they are applied, because applyResults() changes the controller and emits
    // loadedChanged(), and a call coming back here must not apply them again.
    const QList<ImageMeasurementResult> results = std::move(*pendingResults_);
    pendingResults_.reset();
    applyResults(results);
  }
  stage_->overlay()->update();
}

// Pairs the drawables with frame_, not with the present fitted rectangle, since their coordinates
// refer to that frame; none until both a frame and a picture exist.
std::optional<MeasurementCanvasDrawables> MeasurementEditor::currentDrawables() const {
  if (!frame_ || image_.isNull()) return std::nullopt;
  return MeasurementCanvasDrawables{controller_->drawables(), QSizeF(image_.size()), *frame_};
}

// Polygons go to the assistant as one annotation each, so the drawables that make up their outline
// are left out of the general conversion, as is a free path of more than two points that ends
// where it began. Polygons are then added from their records, if still on the canvas.
std::optional<QList<std::shared_ptr<Annotation>>> MeasurementEditor::annotationsForChat() const {
  const auto current = currentDrawables();
  if (!current) return std::nullopt;
  DrawableList kept;
  for (const DrawablePtr& drawable : current->drawables) {
    bool polygonPart = false;
    for (const PolygonRecord& polygon : polygons_)
      if (containsDrawable(polygon.parts, drawable.get())) polygonPart = true;
    if (polygonPart) continue;
    if (const auto* path = dynamic_cast<const FreeStyleDrawable*>(drawable.get())) {
      const auto& points = path->path();
      if (points.size() > 2 && QLineF(points.front(), points.back()).length() < 1e-9) continue;
    }
    kept.push_back(drawable);
  }
  QList<std::shared_ptr<Annotation>> out =
      MeasurementAnnotationConverter::drawablesToAnnotations(kept, current->imageSize, current->fittedRect);
  for (const PolygonRecord& polygon : polygons_)
    if (isPresent(polygon, current->drawables)) out.append(annotationOf(polygon));
  if (out.isEmpty()) return std::nullopt;
  return out;
}

void MeasurementEditor::refresh() { load(true); }

// Saves what is pending before reading, because the reload replaces the drawables on the canvas; a
// failed flush still leads to the reload.
void MeasurementEditor::reloadAfterSave() {
  // The saver is passed as an argument, which the coroutine keeps in its own frame. A capture
  // would sit in this local lambda, which is gone when the function returns while the task may
  // still be waiting.
  auto flushing = [](QPointer<MeasurementSaver> saver) -> QCoro::Task<> {
    if (!saver) co_return;
    QCoro::Task<> running = saver->flush();
    co_await std::move(running);
  };
  spawnFor(this, flushing(saver_), [this] { load(true); }, [this](std::exception_ptr) { load(true); });
}

void MeasurementEditor::load(bool bypassCache) {
  if (!options_.client || options_.subject->cacheKey().isEmpty()) return;
  // Numbers each read, so that only the latest counts: if read 4 answers after read 5 has started,
  // its results, or its error message, are dropped.
  const quint64 generation = ++loadGeneration_;
  spawnFor(
      this, loadMeasurementResults(options_.client, options_.subject, bypassCache),
      [this, generation](QList<ImageMeasurementResult> results) {
        if (generation != loadGeneration_) return;  // a newer read is on its way
        pendingResults_ = std::move(results);
        onLayout();
      },
      [this, generation](std::exception_ptr failure) {
        if (generation != loadGeneration_) return;
        showErrorToast(this, tr("Could not load the measurements: %1").arg(errorText(failure)));
      });
}

void MeasurementEditor::applyResults(const QList<ImageMeasurementResult>& results) {
  const auto current = currentDrawables();
  if (!current) return;
  // Keeps syncRecords() out while the controller takes the new drawables; otherwise it would treat
  // the load as an edit, and polygons just read would be marked for saving.
  applying_ = true;
  records_.clear();
  polygons_.clear();
  referenceId_.reset();
  reference_.reset();
  savedAnnotationIds_.clear();
  DrawableList drawables;
  std::optional<QString> ownId;
  for (const ImageMeasurementResult& result : results) {
    // Only the first manual result becomes the editor's own. A second manual result, or one from
    // another method, keeps its id in its records and is saved back under that id, so its shapes
    // can be changed without moving into the own result.
    const bool own = !ownId && result.method == QLatin1String(kManualMeasurementMethod);
    if (own) {
      ownId = result.id;
      if (result.scaleReferenceValue) reference_ = ReferenceLength::parse(*result.scaleReferenceValue);
    }
    const QString resultId = own ? QString() : result.id;
    for (const auto& annotation : result.annotations) {
      if (!annotation) continue;
      savedAnnotationIds_.append(annotation->id);
      if (auto polygon = MeasurementAnnotationConverter::annotationToPolygon(*annotation, current->imageSize)) {
        PolygonRecord record{*polygon, resultId,
                             MeasurementAnnotationConverter::polygonDrawables(*polygon, current->imageSize,
                                                                              current->fittedRect, kEditorPolygonColor,
                                                                              kEditorStrokeWidth),
                             annotation->metadata};
        drawables.insert(drawables.end(), record.parts.begin(), record.parts.end());
        polygons_.push_back(std::move(record));
        continue;
      }
      DrawablePtr drawable =
          MeasurementAnnotationConverter::annotationToDrawable(*annotation, current->imageSize, current->fittedRect);
      if (!drawable) continue;
      ShapeRecord record{drawable, annotation->id, annotation->label.value_or(QString()), resultId, annotation->metadata};
      if (own && annotation->metadata.is_object() && annotation->metadata.value("isReference", false))
        referenceId_ = annotation->id;
      records_.emplace(drawable.get(), std::move(record));
      drawables.push_back(drawable);
    }
  }
  // A length without its line gives no scale: if no shape of the own result was marked as the
  // reference, the length read above is dropped.
  if (!referenceId_) reference_.reset();
  saver_->setOwnResultId(ownId);
  controller_->setValue(controller_->value().copyWith(drawables, nullptr));
  lastDrawables_ = drawables;
  applying_ = false;
  loaded_ = true;
  updateList();
  stage_->overlay()->update();
  emit loadedChanged();
}

const MeasurementEditor::ShapeRecord* MeasurementEditor::recordOf(const Drawable* drawable) const {
  const auto it = records_.find(drawable);
  return it == records_.end() ? nullptr : &it->second;
}

// The last part stands for the whole polygon. Records stay in polygons_ after a deletion, so the
// canvas decides whether a polygon counts, and one whose parts return by undo still has its name.
bool MeasurementEditor::isPresent(const PolygonRecord& polygon, const DrawableList& drawables) const {
  return !polygon.parts.empty() && containsDrawable(drawables, polygon.parts.back().get());
}

// Finds out what a controller change meant by comparing the drawables with those of the last call,
// gives new shapes a record and marks each result concerned. Pointers are compared, so a changed
// shape shows up as a different drawable.
void MeasurementEditor::syncRecords() {
  if (applying_) return;
  const DrawableList now = controller_->drawables();
  const DrawableList before = lastDrawables_;
  if (now.size() == before.size()) {
    bool same = true;
    for (size_t i = 0; i < now.size() && same; ++i) same = now[i] == before[i];
    if (same) return;  // a change of selection or settings only
  }
  std::set<QString> touched;
  bool own = false;
  auto touch = [&](const QString& resultId) {
    if (resultId.isEmpty())
      own = true;
    else
      touched.insert(resultId);
  };
  for (size_t i = 0; i < now.size(); ++i) {
    const DrawablePtr& drawable = now[i];
    if (!std::dynamic_pointer_cast<const ObjectDrawable>(drawable)) continue;
    if (records_.count(drawable.get())) continue;
    // A drawable in the place of one that has gone is its new form: it keeps the record.
    const ShapeRecord* previous = nullptr;
    // From [A, B] to [A, B2], B2 takes over B's id, name and result. From [A] to [A, B] the sizes
    // differ, so B gets a new id and an empty result id, which makes it the editor's own.
    if (now.size() == before.size() && !containsDrawable(now, before[i].get())) previous = recordOf(before[i].get());
    ShapeRecord record = previous ? *previous : ShapeRecord{nullptr, editorNewId(), QString(), QString()};
    record.drawable = drawable;
    touch(record.resultId);
    records_.emplace(drawable.get(), std::move(record));
  }
  for (const DrawablePtr& gone : before)
    if (!containsDrawable(now, gone.get())) {
      // The record of a shape that has gone is read but not erased. It also keeps the drawable
      // alive, so the address used as its key in records_ cannot be taken by a new one.
      if (const ShapeRecord* record = recordOf(gone.get())) touch(record->resultId);
    }
  for (const PolygonRecord& polygon : polygons_)
    if (isPresent(polygon, before) != isPresent(polygon, now)) touch(polygon.resultId);
  lastDrawables_ = now;
  if (own) changed(QString());
  for (const QString& id : touched) changed(id);
  updateList();
  stage_->overlay()->update();
}

void MeasurementEditor::changed(const QString& resultId) {
  saver_->markChanged(resultId);
  emit measuresChanged();
}

// Builds the annotation anew from the drawable, in picture pixels, and puts back what the record
// holds beside it: id, name and the metadata it was read with.
std::shared_ptr<Annotation> MeasurementEditor::annotationOf(const ShapeRecord& record) const {
  if (!frame_ || image_.isNull() || !record.drawable) return nullptr;
  auto annotation = MeasurementAnnotationConverter::drawableToAnnotation(*record.drawable, QSizeF(image_.size()), *frame_);
  if (!annotation) return nullptr;
  annotation->id = record.annotationId;
  if (!record.name.isEmpty()) annotation->label = record.name;
  annotation->metadata = record.metadata.is_object() ? record.metadata : Json::object();
  // The reference is kept in referenceId_ and passed on by shapesOf(); an old flag left in the
  // metadata would still mark a line that is no longer the reference.
  annotation->metadata.erase("isReference");
  return annotation;
}

std::shared_ptr<Annotation> MeasurementEditor::annotationOf(const PolygonRecord& polygon) const {
  AnnotationPaint paint;
  paint.color = kEditorPolygonColor;
  // Turns the stroke from canvas units into picture pixels: 3 on a frame 800 wide over a picture
  // 4000 wide gives 15. The lower bound of 1 keeps a missing or tiny frame from blowing up the
  // division.
  paint.strokeWidth = static_cast<float>(kEditorStrokeWidth * image_.width() / std::max(1.0, frame_ ? frame_->width() : 1.0));
  auto annotation = MeasurementAnnotationConverter::polygonToAnnotation(polygon.polygon, QSizeF(image_.size()), paint);
  annotation->metadata = polygon.metadata.is_object() ? polygon.metadata : Json::object();
  return annotation;
}

std::optional<MeasurementScale> MeasurementEditor::scale() const {
  if (!referenceId_ || !reference_) return std::nullopt;
  const auto current = currentDrawables();
  if (!current) return std::nullopt;
  for (const auto& [key, record] : records_) {
    // Earlier forms of a changed line keep a record with the same id, so the one still on the
    // canvas is picked. Its length is measured afresh, and moving an end changes the scale.
    if (record.annotationId != *referenceId_ || !containsDrawable(current->drawables, key)) continue;
    const auto annotation = annotationOf(record);
    if (!annotation) return std::nullopt;
    const double pixels = measuresOf(*annotation, current->imageSize).length;
    if (!(pixels > 0)) return std::nullopt;
    return MeasurementScale{pixels, *reference_};
  }
  return std::nullopt;
}

// The reference line wins over the drawing's scale; when the line is deleted, the drawing's scale
// applies again, and with neither the measures stay in picture pixels.
std::optional<double> MeasurementEditor::metresPerPixel() const {
  if (const auto s = scale()) return s->metresPerPixel();
  return drawingMetresPerPixel_;
}

void MeasurementEditor::setDrawingScale(std::optional<double> metresPerPixel, const QString& description) {
  if (metresPerPixel && !(*metresPerPixel > 0)) metresPerPixel.reset();
  if (drawingMetresPerPixel_ == metresPerPixel && drawingScaleText_ == description) return;
  drawingMetresPerPixel_ = metresPerPixel;
  drawingScaleText_ = description;
  updateList();
  stage_->overlay()->update();
  emit measuresChanged();
  // The saved measures are written in real units, so they follow the new scale.
  if (!shapesOf(QString()).isEmpty()) changed(QString());
}

MeasurementFormatter MeasurementEditor::formatter() const {
  return MeasurementFormatter(metresPerPixel(), unitSystem_);
}

// Collects what a result holds now, shapes in canvas order and then polygons. Those off the canvas
// are passed over although their records remain, which is how a deletion gets into the saved data.
QList<SavedShape> MeasurementEditor::shapesOf(const QString& resultId) const {
  QList<SavedShape> shapes;
  const DrawableList drawables = controller_->drawables();
  for (const DrawablePtr& drawable : drawables) {
    const ShapeRecord* record = recordOf(drawable.get());
    if (!record || record->resultId != resultId) continue;
    if (auto annotation = annotationOf(*record))
      shapes.append({annotation, referenceId_ && *referenceId_ == record->annotationId});
  }
  for (const PolygonRecord& polygon : polygons_)
    if (polygon.resultId == resultId && isPresent(polygon, drawables)) shapes.append({annotationOf(polygon), false});
  return shapes;
}

MeasurementSaver::Batch MeasurementEditor::composeSave(const std::set<QString>& others) const {
  MeasurementSaver::Batch batch;
  const auto current = currentDrawables();
  if (!current) return batch;
  const MeasurementFormatter f = formatter();
  const QList<SavedShape> own = shapesOf(QString());
  // An own result that already exists is written even when empty, so that deleting the last shape
  // also clears it there; without a result and without shapes, nothing is written for it.
  if (!own.isEmpty() || saver_->ownResultId())
    batch.ownFields = measurementResultFields(own, current->imageSize, f, scale());
  // The reference line belongs to the own result, so the others get measures in the same units but
  // no scale of their own.
  for (const QString& id : others)
    batch.otherResults.insert(id, measurementResultFields(shapesOf(id), current->imageSize, f, std::nullopt));
  return batch;
}

// Select and polygon both leave the factory null; the overlay tells them apart by capturing input
// for a polygon. Taking up a drawing tool drops the selection.
void MeasurementEditor::setTool(Tool tool) {
  tool_ = tool;
  ShapeFactoryPtr factory;
  if (tool == Tool::line) factory = std::make_shared<LineFactory>();
  if (tool == Tool::rectangle) factory = std::make_shared<RectangleFactory>();
  controller_->setSettings(editorSettings(factory));
  if (tool != Tool::select) controller_->deselectObjectDrawable();
  stage_->overlay()->setCapturing(tool == Tool::polygon);
  updateToolBar();
}

int MeasurementEditor::polygonDraftSize() const { return static_cast<int>(stage_->overlay()->draft().size()); }

// Keeps the corners in picture pixels and builds the drawables from them. Fewer than three corners
// make no area and are ignored.
void MeasurementEditor::finishPolygon(std::vector<QPointF> canvasVertices) {
  const auto current = currentDrawables();
  if (!current || canvasVertices.size() < 3) return;
  PolygonRecord record;
  record.polygon.id = editorNewId();
  for (const QPointF& v : canvasVertices)
    record.polygon.vertices.push_back(
        MeasurementAnnotationConverter::canvasToImage(v, current->imageSize, current->fittedRect));
  record.parts = MeasurementAnnotationConverter::polygonDrawables(record.polygon, current->imageSize,
                                                                  current->fittedRect, kEditorPolygonColor,
                                                                  kEditorStrokeWidth);
  // Copied, because the record is moved away next. The record has to be in polygons_ before
  // addDrawables() signals the change: syncRecords() looks for polygons whose presence flipped,
  // and one added later would not be marked for saving.
  const DrawableList parts = record.parts;
  polygons_.push_back(std::move(record));
  controller_->addDrawables(parts);  // one step: one undo takes the whole polygon away
}

// Accepts only a line of the own result, since the scale is saved with that one; anything else
// returns false. The canvas does not change here, so syncRecords() has nothing to notice and the
// change is marked and shown by hand.
bool MeasurementEditor::setReferenceForSelection(const ReferenceLength& length) {
  const ObjectDrawablePtr& selected = controller_->selectedObjectDrawable();
  if (!selected || !dynamic_cast<const LineDrawable*>(selected.get())) return false;
  const ShapeRecord* record = recordOf(selected.get());
  if (!record || !record->resultId.isEmpty()) return false;
  referenceId_ = record->annotationId;
  reference_ = length;
  changed(QString());
  updateList();
  stage_->overlay()->update();
  return true;
}

void MeasurementEditor::renameShape(const QString& annotationId, const QString& name) {
  QString resultId;
  bool found = false;
  // No break after a match: earlier forms of a changed shape have records with the same annotation
  // id and must get the new name too.
  for (auto& [key, record] : records_) {
    if (record.annotationId != annotationId) continue;
    if (record.name == name) return;
    record.name = name;
    resultId = record.resultId;
    found = true;
  }
  for (PolygonRecord& polygon : polygons_) {
    if (polygon.polygon.id != annotationId) continue;
    if (polygon.polygon.name == name) return;
    polygon.polygon.name = name;
    resultId = polygon.resultId;
    found = true;
  }
  if (!found) return;
  // A saved annotation is also renamed directly through the saver; one not yet saved gets its name
  // with the save that changed() asks for.
  if (savedAnnotationIds_.contains(annotationId)) {
    spawnFor(this, saver_->rename(annotationId, name), [] {},
             [this](std::exception_ptr failure) {
               showErrorToast(this, tr("Could not rename the measurement: %1").arg(errorText(failure)));
             });
  }
  changed(resultId);
  updateList();
  stage_->overlay()->update();
}

void MeasurementEditor::deleteSelection() {
  if (const ObjectDrawablePtr selected = controller_->selectedObjectDrawable()) {
    controller_->deselectObjectDrawable(true);
    controller_->removeDrawable(selected);
    return;
  }
  if (selectedPolygonId_.isEmpty()) return;
  for (const PolygonRecord& polygon : polygons_) {
    if (polygon.polygon.id != selectedPolygonId_) continue;
    const DrawableList parts = polygon.parts;
    for (const DrawablePtr& part : parts) controller_->removeDrawable(part);
  }
  selectedPolygonId_.clear();
}

bool MeasurementEditor::removeShape(const QString& annotationId) {
  for (const auto& [key, record] : records_) {
    if (record.annotationId != annotationId) continue;
    const DrawablePtr drawable = record.drawable;
    if (controller_->selectedObjectDrawable() == drawable) controller_->deselectObjectDrawable(true);
    controller_->removeDrawable(drawable);
    return true;
  }
  for (const PolygonRecord& polygon : polygons_) {
    if (polygon.polygon.id != annotationId) continue;
    const DrawableList parts = polygon.parts;
    for (const DrawablePtr& part : parts) controller_->removeDrawable(part);
    if (selectedPolygonId_ == annotationId) selectedPolygonId_.clear();
    return true;
  }
  return false;
}

bool MeasurementEditor::isSaved(const QString& annotationId) const { return savedAnnotationIds_.contains(annotationId); }

QList<MeasurementEditor::ShownMeasure> MeasurementEditor::shownMeasures() const {
  QList<ShownMeasure> out;
  const auto current = currentDrawables();
  if (!current) return out;
  const MeasurementFormatter f = formatter();
  for (const DrawablePtr& drawable : current->drawables) {
    const ShapeRecord* record = recordOf(drawable.get());
    if (!record) continue;
    const auto annotation = annotationOf(*record);
    if (!annotation) continue;
    out.append({record->annotationId, record->name, measureLabels(measuresOf(*annotation, current->imageSize), f),
                referenceId_ && *referenceId_ == record->annotationId});
  }
  for (const PolygonRecord& polygon : polygons_) {
    if (!isPresent(polygon, current->drawables)) continue;
    out.append({polygon.polygon.id, polygon.polygon.name,
                measureLabels(measuresOf(*annotationOf(polygon), current->imageSize), f), false});
  }
  return out;
}

void MeasurementEditor::updateToolBar() {
  const bool hasFactory = controller_->shapeFactory() != nullptr;
  // A shape drawn once returns the canvas to selection.
  if (!hasFactory && (tool_ == Tool::line || tool_ == Tool::rectangle)) tool_ = Tool::select;
  selectButton_->setChecked(tool_ == Tool::select);
  lineButton_->setChecked(tool_ == Tool::line);
  rectangleButton_->setChecked(tool_ == Tool::rectangle);
  polygonButton_->setChecked(tool_ == Tool::polygon);
  undoButton_->setEnabled(controller_->canUndo());
  redoButton_->setEnabled(controller_->canRedo());
  const bool lineSelected =
      controller_->selectedObjectDrawable() && dynamic_cast<const LineDrawable*>(controller_->selectedObjectDrawable().get());
  deleteButton_->setEnabled(controller_->selectedObjectDrawable() != nullptr || !selectedPolygonId_.isEmpty());
  referenceButton_->setEnabled(lineSelected);
}

void MeasurementEditor::updateList() {
  // Writing the items would otherwise reach renameShape() and store a title such as "Measurement
  // 1" as the shape's name, and a new current item would clear selectedPolygonId_.
  const QSignalBlocker blocker(list_);
  const QString current = list_->currentItem() ? list_->currentItem()->data(Qt::UserRole).toString() : QString();
  list_->clear();
  const QList<ShownMeasure> shown = shownMeasures();
  int index = 1;
  for (const ShownMeasure& measure : shown) {
    const QString title = measure.name.isEmpty() ? tr("Measurement %1").arg(index) : measure.name;
    auto* item = new QListWidgetItem(title, list_);
    item->setData(Qt::UserRole, measure.annotationId);
    item->setToolTip(measure.labels.join(QStringLiteral(" · ")));
    item->setText(title + QLatin1Char('\n') + (measure.isReference ? tr("Reference · ") : QString()) +
                  measure.labels.join(QStringLiteral(" · ")));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (measure.annotationId == current) list_->setCurrentItem(item);
    ++index;
  }
  // Formatting the line's own pixel length with its own scale gives back the length entered: in
  // metric units, 400 pixels set to 2 m make 0.005 m a pixel, and 400 of them read 2 m again.
  const auto s = scale();
  if (s)
    scaleLabel_->setText(tr("Scale: reference line of %1").arg(formatter().formatLength(s->referencePixels)));
  else if (drawingMetresPerPixel_)
    scaleLabel_->setText(drawingScaleText_.isEmpty() ? tr("Scale: the drawing's scale")
                                                     : tr("Scale: %1").arg(drawingScaleText_));
  else
    scaleLabel_->setText(tr("No reference line: measures in image pixels. Select a line and enter its real length."));
  updateToolBar();
}

}  // namespace kestrova
