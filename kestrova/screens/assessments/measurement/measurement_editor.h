#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "brenk_common/models/annotation.h"
#include "brenk_common/models/measurement_result.h"
#include "drawing_engine/controllers/painter_controller.h"
#include "kestrova/services/measurement/measurement_annotation_converter.h"
#include "kestrova/services/measurement/measurement_saver.h"
#include "kestrova/services/measurement/measurement_shapes.h"
#include "kestrova/services/measurement/measurement_units.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QListWidget;
class QToolButton;
class QPushButton;

namespace drawing {
class PainterCanvas;
}

namespace kestrova {

class MeasurementStage;

// Measures shapes drawn over one picture (a photo, an image file, a plan page): a tool bar
// (select, line, rectangle, polygon, undo, redo, delete, the reference entry), the picture fitted
// "contain" under a drawing canvas with the measure labels, and the list of measurements. Every
// change is saved as the picture's manual measurement result a second after the last one; the
// shapes of other results (the assistant's) are saved back into their own result.
class MeasurementEditor : public QWidget {
  Q_OBJECT
 public:
  enum class Tool { select, line, rectangle, polygon };

  struct Options {
    QString imageId;  // the photo whose results are read and written
    // Where the results are read and written instead (a page of a file); none: the photo's.
    std::shared_ptr<MeasurementSubject> subject;
    std::optional<QString> unitSystem;
    MeasurementClientSource client;
    Debouncer::Options saveDelay{std::chrono::milliseconds(1000)};
  };

  // One shape as the list shows it.
  struct ShownMeasure {
    QString annotationId;
    QString name;
    QStringList labels;
    bool isReference = false;
  };

  explicit MeasurementEditor(Options options, QWidget* parent = nullptr);
  ~MeasurementEditor() override;

  // The picture to measure on (its size is the image size of every measure).
  void setImage(QImage image);
  const QImage& image() const { return image_; }
  void setUnitSystem(const std::optional<QString>& unitSystem);
  MeasurementUnitSystem unitSystem() const { return unitSystem_; }

  // The drawables with the image size and the fitted rectangle; none before the first layout.
  std::optional<MeasurementCanvasDrawables> currentDrawables() const;
  // The annotations for the assistant: the drawables without the polygons' edge lines and closed
  // outlines, plus one closed freeform per polygon; none before layout or when nothing is drawn.
  std::optional<QList<std::shared_ptr<brenk::Annotation>>> annotationsForChat() const;
  // Reads the saved results again from the service (not from this run's copy).
  void refresh();
  // Saves what is pending, then reads the results again.
  void reloadAfterSave();

  void setTool(Tool tool);
  Tool tool() const { return tool_; }
  // Makes the selected line the reference with `length`; false when no line is selected.
  bool setReferenceForSelection(const ReferenceLength& length);
  std::optional<MeasurementScale> scale() const;
  // The picture's drawing scale (a plan's 1:N on its sheet) in metres per image pixel, with the
  // words the scale line shows; a reference line overrides it. None: no drawing scale.
  void setDrawingScale(std::optional<double> metresPerPixel, const QString& description = QString());
  std::optional<double> drawingScale() const { return drawingMetresPerPixel_; }
  // Metres per image pixel as measured now: the reference line's, else the drawing scale.
  std::optional<double> metresPerPixel() const;
  // Names a shape; sent at once when it is saved already, and saved with the next save.
  void renameShape(const QString& annotationId, const QString& name);
  // Removes the selected shape (or the polygon selected in the list).
  void deleteSelection();
  // Removes the shape of `annotationId`; false when no such shape is drawn.
  bool removeShape(const QString& annotationId);
  // Whether the shape is stored on the service (loaded from it, or sent by a save that left
  // nothing pending), so that others can refer to it.
  bool isSaved(const QString& annotationId) const;
  QList<ShownMeasure> shownMeasures() const;
  bool isLoaded() const { return loaded_; }
  int polygonDraftSize() const;

  drawing::PainterController& controller() { return *controller_; }
  drawing::PainterCanvas* canvas() const;
  QWidget* stage() const;
  QWidget* measurementList() const;
  // The width of the list beside the picture in an editor `editorWidth` wide: a quarter of it,
  // within kLeastListWidth and kMostListWidth, so the picture keeps the most of a narrow editor.
  static int listWidthFor(int editorWidth);
  static constexpr int kLeastListWidth = 140;
  static constexpr int kMostListWidth = 260;
  MeasurementSaver& saver() { return *saver_; }

 signals:
  void loadedChanged();
  void measuresChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class MeasurementStage;
  friend class MeasurementOverlay;
  struct ShapeRecord {
    drawing::DrawablePtr drawable;  // held so that its address stays its own
    QString annotationId;
    QString name;
    QString resultId;  // empty: the picture's own manual result
    brenk::Json metadata = brenk::Json::object();
  };
  struct PolygonRecord {
    MeasurementPolygon polygon;
    QString resultId;
    drawing::DrawableList parts;  // edges, then the closed outline
    brenk::Json metadata = brenk::Json::object();
  };

  void buildUi();
  void onLayout();
  void applyResults(const QList<brenk::ImageMeasurementResult>& results);
  void load(bool bypassCache);
  void syncRecords();
  void changed(const QString& resultId);
  bool isPresent(const PolygonRecord& polygon, const drawing::DrawableList& drawables) const;
  const ShapeRecord* recordOf(const drawing::Drawable* drawable) const;
  std::shared_ptr<brenk::Annotation> annotationOf(const ShapeRecord& record) const;
  std::shared_ptr<brenk::Annotation> annotationOf(const PolygonRecord& polygon) const;
  MeasurementFormatter formatter() const;
  MeasurementSaver::Batch composeSave(const std::set<QString>& others) const;
  QList<SavedShape> shapesOf(const QString& resultId) const;
  void finishPolygon(std::vector<QPointF> canvasVertices);
  void updateToolBar();
  void updateList();
  QPointF toCanvas(QPointF stagePoint) const;
  QTransform canvasTransform() const;

  Options options_;
  MeasurementUnitSystem unitSystem_;
  QImage image_;
  QPointer<drawing::PainterController> controller_;
  drawing::PainterController::EventSubscription events_;
  MeasurementSaver* saver_ = nullptr;
  MeasurementStage* stage_ = nullptr;
  drawing::PainterCanvas* canvas_ = nullptr;
  QToolButton* selectButton_ = nullptr;
  QToolButton* lineButton_ = nullptr;
  QToolButton* rectangleButton_ = nullptr;
  QToolButton* polygonButton_ = nullptr;
  QToolButton* undoButton_ = nullptr;
  QToolButton* redoButton_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  QLineEdit* referenceEdit_ = nullptr;
  QComboBox* referenceUnit_ = nullptr;
  QPushButton* referenceButton_ = nullptr;
  QLabel* scaleLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  Tool tool_ = Tool::select;

  std::optional<QRectF> frame_;  // the fitted rectangle of the first layout: the canvas coordinates
  std::map<const drawing::Drawable*, ShapeRecord> records_;
  std::vector<PolygonRecord> polygons_;
  drawing::DrawableList lastDrawables_;
  std::optional<QString> referenceId_;
  std::optional<ReferenceLength> reference_;
  std::optional<double> drawingMetresPerPixel_;
  QString drawingScaleText_;
  std::optional<QList<brenk::ImageMeasurementResult>> pendingResults_;
  QStringList savedAnnotationIds_;
  bool applying_ = false;
  bool loaded_ = false;
  quint64 loadGeneration_ = 0;
  QString selectedPolygonId_;
};

}  // namespace kestrova
