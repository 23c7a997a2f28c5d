/*
 * Builds the places where files enter an assessment: a compact strip, a large drop zone, the
 * empty-state card that holds that zone, and a wrapper that takes drops for whatever content it
 * surrounds. A click is tested by isUploadZoneClick() and then runs the upload callback. A drop
 * first ends the drag state, is accepted, is turned into paths by droppedLocalFiles() and goes to
 * the drop callback. Painting and texts read isDragging() and the current theme at the moment they
 * are needed, so a change of either needs just a repaint or a new text.
 */
#include "kestrova/screens/assessments/tender/widgets/file_upload_zone.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr char16_t kUploadZoneCloudGlyph = 0xE2C3;     // cloud upload
constexpr char16_t kUploadZoneDocumentGlyph = 0xE873;  // text document

// A centred label whose colour follows the theme.
QLabel* uploadZoneLabel(const QString& text, std::function<QColor(const brenk::ThemeData&)> color, QWidget* parent,
                        const char* role = nullptr) {
  auto* label = centredUploadLabel(text, role, parent);
  // The lambda reads the theme each time it runs, so the same code serves the first painting and
  // every later change of theme.
  const auto paint = [label, color] {
    // HexArgb keeps the alpha channel in the style sheet; half-transparent red is written as
    // "#80ff0000", where the plain name() would drop the "80".
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color(brenk::currentTheme()).name(QColor::HexArgb)));
  };
  // The signal reports later changes only, so the first colour has to be set here.
  paint();
  // With the label as context the connection ends when the label is destroyed, so paint never runs
  // on a dead pointer.
  QObject::connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, label, paint);
  return label;
}

QColor uploadZoneMuted(const brenk::ThemeData& theme) { return theme.colorScheme.onSurfaceVariant; }

// The empty state's card: surface colour, large corners and a soft shadow below.
class UploadZoneCard : public QWidget {
 public:
  explicit UploadZoneCard(QWidget* parent) : QWidget(parent) {
    const int room = int(brenk::shadowExtent(decoration()));
    setContentsMargins(room, room, room, room);
    // A repaint is enough, because paintEvent() asks decoration() again.
    connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
  }

  // Put together from the current theme at each call and not stored, so no copy can go stale when
  // the theme changes.
  static brenk::BoxDecoration decoration() {
    const brenk::ThemeData& theme = brenk::currentTheme();
    brenk::BoxDecoration box;
    box.color = theme.colorScheme.surface;
    box.borderRadius = brenk::AppShape::lgBorder();
    box.boxShadow = {brenk::BoxShadow{uploadZoneTint(theme.colorScheme.shadow, 0.1), QPointF(0, 8), 20}};
    return box;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    brenk::paintDecoration(p, QRectF(contentsRect()), decoration());
  }
};

}  // namespace

// A null `mime` gives an empty list, just like a drop that carries web links alone; a drop of one
// local file and one web link gives one path. Callers therefore have to cope with an empty result.
QStringList droppedLocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

// ---------------------------------------------------------------------------------------------

FileUploadZone::FileUploadZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped,
                               bool acceptsDrops, QWidget* parent)
    : UploadDropTarget(parent), onUploadFiles_(std::move(onUploadFiles)), onFilesDropped_(std::move(onFilesDropped)) {
  setObjectName(QStringLiteral("fileUploadZone"));
  // While this is off, Qt offers the drag to the parent widgets instead, so an enclosing
  // FileDropArea can take it with its own highlight.
  setAcceptDrops(acceptsDrops);
  setCursor(Qt::PointingHandCursor);
  // Takes all the width on offer but keeps the height of its size hint, so the strip never grows
  // into the space of what lies below it.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(8);
  row->addStretch();
  auto* icon = new QLabel(this);
  // The glyph is rendered into a pixmap with its colour baked in, so a new theme needs a new
  // pixmap; a repaint alone would show the old colour.
  const auto paintIcon = [icon] {
    icon->setPixmap(brenk::iconFontIcon(kUploadZoneCloudGlyph, brenk::currentTheme().colorScheme.primary, 20)
                        .pixmap(20, 20));
  };
  paintIcon();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, icon, paintIcon);
  row->addWidget(icon);
  title_ = uploadZoneLabel(tr("Upload more files"), [](const brenk::ThemeData& t) { return t.colorScheme.primary; },
                           this);
  // Starts from the label's own font, so the weight changes and family and size stay.
  QFont font = title_->font();
  font.setWeight(QFont::Medium);
  title_->setFont(font);
  // Holds the title on a single line, which keeps the strip one row high.
  title_->setWordWrap(false);
  row->addWidget(title_);
  row->addStretch();
  // The dashes and the fill belong to this widget and need their own repaint; the title and the
  // icon follow the theme through their own connections.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

QString FileUploadZone::title() const { return title_->text(); }

// A drag changes both parts of the look: the outline goes from the divider colour to the primary
// colour, and the fill from a neutral tint to a faint primary one.
void FileUploadZone::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(isDragging() ? theme.colorScheme.primary : theme.dividerColor, 2);
  // Dash lengths count in pen widths: 8 pixels on, 4 off; flat ends keep them at that length.
  pen.setCapStyle(Qt::FlatCap);
  // With the pen 2 wide this is {4, 2}, which Qt multiplies by the width again to 8 and 4 pixels.
  // Dividing by the pen's own width keeps those lengths if the width is changed.
  pen.setDashPattern({8.0 / pen.widthF(), 4.0 / pen.widthF()});
  p.setPen(pen);
  p.setBrush(isDragging() ? uploadZoneTint(theme.colorScheme.primary, 0.05)
                          : uploadZoneTint(theme.colorScheme.surfaceContainerHighest, 0.3));
  // The pen is centred on the outline, one pixel to each side. In a 100 x 40 strip the inset
  // outline is 98 x 38 and the stroke ends exactly at the widget's edge; without the inset its
  // outer half would be cut off.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

void FileUploadZone::mouseReleaseEvent(QMouseEvent* event) {
  if (isUploadZoneClick(this, event) && onUploadFiles_) onUploadFiles_();
}

// Qt sends no leave event after a drop, so the drag state has to end here. It ends before the
// files are handed on, so the strip no longer looks hovered while the callback works, for instance
// behind an open dialog.
void FileUploadZone::dropEvent(QDropEvent* event) {
  setDragging(false);
  // Accepted before the content is looked at, so a drop without local files also counts as taken
  // for the drag's source.
  event->acceptProposedAction();
  handleDroppedFiles(droppedLocalFiles(event->mimeData()));
}

void FileUploadZone::handleDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  // Without a drop callback the paths are not passed on: the drop merely opens the upload action,
  // as a click would.
  if (onFilesDropped_) onFilesDropped_(paths);
  else if (onUploadFiles_) onUploadFiles_();
}

// ---------------------------------------------------------------------------------------------

FileUploadDropZone::FileUploadDropZone(std::function<void()> onUploadFiles, DroppedFilesAction onFilesDropped,
                                       QWidget* parent)
    : UploadDropTarget(parent), onUploadFiles_(std::move(onUploadFiles)), onFilesDropped_(std::move(onFilesDropped)) {
  setObjectName(QStringLiteral("fileUploadDropZone"));
  // This zone is a drop target from the start, whichever callbacks were given; a drop without a
  // callback is accepted and has no further effect.
  setAcceptDrops(true);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(200);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 32, 24, 32);
  column->setSpacing(12);
  // Together with the equal stretch at the end this centres the content vertically when the zone
  // is taller than it needs.
  column->addStretch(1);
  column->addWidget(new UploadCircleIcon(
                        kUploadZoneCloudGlyph, 72, 40,
                        [](const brenk::ThemeData& t) { return uploadZoneTint(t.colorScheme.primary, 0.1); }, this),
                    0, Qt::AlignHCenter);
  // draggingChanged() writes this same text again when a drag ends, so the two strings have to
  // stay alike.
  title_ = uploadZoneLabel(tr("Drag & drop files here"), [](const brenk::ThemeData& t) { return t.colorScheme.onSurface; },
                           this, "title");
  column->addWidget(title_);
  column->addWidget(uploadZoneLabel(tr("or click to browse"), uploadZoneMuted, this, "caption"));
  column->addStretch(1);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

QString FileUploadDropZone::title() const { return title_->text(); }

void FileUploadDropZone::draggingChanged() {
  title_->setText(isDragging() ? tr("Drop files here") : tr("Drag & drop files here"));
  // Setting the text repaints the label alone; the box around it is drawn by this widget and also
  // depends on the drag state.
  update();
}

void FileUploadDropZone::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPrimaryDropBox(p, rect(), isDragging(), brenk::AppShape::lg);
}

void FileUploadDropZone::mouseReleaseEvent(QMouseEvent* event) {
  if (isUploadZoneClick(this, event) && onUploadFiles_) onUploadFiles_();
}

void FileUploadDropZone::dropEvent(QDropEvent* event) {
  setDragging(false);
  event->acceptProposedAction();
  // Unlike the strip, there is no fallback to the upload callback, and the list is passed on
  // without a test for emptiness.
  if (onFilesDropped_) onFilesDropped_(droppedLocalFiles(event->mimeData()));
}

// ---------------------------------------------------------------------------------------------

EmptyStateFileUploadWidget::EmptyStateFileUploadWidget(std::function<void()> onUploadFiles,
                                                       DroppedFilesAction onFilesDropped,
                                                       std::function<void()> onAppendFromFiles,
                                                       std::function<void()> onAppendFromRecords, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("emptyStateFileUploadWidget"));
  QWidget* page = addUploadScrollPage(this);

  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(24, 24, 24, 24);
  // The stretches before and after the card centre it when the page is taller than the card;
  // otherwise they shrink to nothing.
  rows->addStretch(1);
  auto* card = new UploadZoneCard(page);
  addCentredUploadCard(rows, card);
  rows->addStretch(1);

  auto* column = new QVBoxLayout(card);
  const QMargins room = card->contentsMargins();
  card->setContentsMargins(0, 0, 0, 0);
  column->setContentsMargins(room + QMargins(32, 32, 32, 32));
  column->setSpacing(16);
  column->addWidget(new UploadCircleIcon(
                        kUploadZoneDocumentGlyph, 80, 36,
                        [](const brenk::ThemeData& t) { return uploadZoneTint(t.colorScheme.primaryContainer, 0.5); },
                        card),
                    0, Qt::AlignHCenter);
  auto* title = uploadZoneLabel(tr("No files uploaded yet"),
                                [](const brenk::ThemeData& t) { return t.colorScheme.onSurface; }, card, "headline");
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title);
  column->addWidget(uploadZoneLabel(tr("Upload your tender documents, images, or audio files to begin analysis"),
                                    uploadZoneMuted, card));
  // Both callbacks are moved into the zone and must not be used further down. The two append
  // callbacks are still whole, because they are tested and moved only below.
  dropZone_ = new FileUploadDropZone(std::move(onUploadFiles), std::move(onFilesDropped), card);
  column->addWidget(dropZone_);
  column->addWidget(uploadZoneLabel(tr("Max file size: 50MB • Multiple files allowed"), uploadZoneMuted, card,
                                    "caption"));

  // With neither callback given, no separator and no button row exist, and appendButtons() returns
  // an empty list. One of them is enough for the whole block.
  if (onAppendFromFiles || onAppendFromRecords) {
    separatorShown_ = true;
    auto* separator = new QHBoxLayout;
    separator->setSpacing(12);
    auto line = [card] {
      auto* divider = new QFrame(card);
      divider->setFrameShape(QFrame::HLine);
      divider->setFrameShadow(QFrame::Plain);
      divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      return divider;
    };
    // Both lines have stretch 1 and the label has none, so "or" stays in the middle at any width.
    separator->addWidget(line(), 1);
    auto* orLabel = uploadZoneLabel(tr("or"), uploadZoneMuted, card);
    orLabel->setObjectName(QStringLiteral("uploadZoneOr"));
    orLabel->setWordWrap(false);
    separator->addWidget(orLabel);
    separator->addWidget(line(), 1);
    column->addLayout(separator);

    auto* buttons = new QWidget(card);
    // appendButtons() finds the row by this name, so the two strings have to match.
    buttons->setObjectName(QStringLiteral("uploadZoneAppendButtons"));
    auto* flow = new brenk::FlowLayout(12, 12, buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor primary = brenk::currentTheme().colorScheme.primary;
    auto addButton = [buttons, flow, primary](const QString& text, char16_t glyph, std::function<void()> action) {
      // A missing action leaves its button out, so the row can hold one button or two.
      if (!action) return;
      auto* button = new QPushButton(brenk::iconFontIcon(glyph, primary, 18), text, buttons);
      button->setProperty("buttonRole", QStringLiteral("outlined"));
      // The lambda keeps its own copy of the action, since the constructor's parameters are gone
      // by the time of a click.
      QObject::connect(button, &QPushButton::clicked, buttons, [action] { action(); });
      flow->addWidget(button);
    };
    addButton(tr("Add from Files"), brenk::IconGlyph::folder, std::move(onAppendFromFiles));
    addButton(tr("Add from Records"), brenk::IconGlyph::mic, std::move(onAppendFromRecords));
    auto* buttonRow = new QHBoxLayout;
    // The stretches on both sides keep the buttons centred as a group.
    buttonRow->addStretch();
    buttonRow->addWidget(buttons);
    buttonRow->addStretch();
    column->addLayout(buttonRow);
  }
}

// Reads the buttons from the layout rather than from a list of its own, so the order is the one in
// which the constructor added them.
QList<QPushButton*> EmptyStateFileUploadWidget::appendButtons() const {
  QList<QPushButton*> out;
  if (auto* buttons = findChild<QWidget*>(QStringLiteral("uploadZoneAppendButtons"))) {
    for (int i = 0; i < buttons->layout()->count(); ++i) {
      if (auto* button = qobject_cast<QPushButton*>(buttons->layout()->itemAt(i)->widget())) out << button;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The drop highlight in front of a drop area; mouse and drag events pass through it.
class FileDropHighlight : public QWidget {
 public:
  explicit FileDropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then fills no background before painting, so the content stays visible through the tint.
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& theme = brenk::currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    brenk::paintDecoration(
        p, QRectF(rect()).adjusted(1, 1, -1, -1),
        brenk::dec(theme).tintedSurface(theme.colorScheme.primary, 0.6, 0.06, brenk::AppShape::mdBorder()));
  }
};

}  // namespace

// The content goes into the layout and becomes a child of the area. The highlight is a child
// outside the layout, so it can lie over the content; its geometry is therefore set by hand in
// resizeEvent() and draggingChanged().
FileDropArea::FileDropArea(QWidget* content, QWidget* parent) : UploadDropTarget(parent), content_(content) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);
  highlight_ = new FileDropHighlight(this);
  highlight_->hide();
}

// The handler is stored first, because the next lines test the stored one. Taking it away in the
// middle of a drag also ends the drag state, so the highlight does not stay on.
void FileDropArea::setDropHandler(DroppedFilesAction handler) {
  handler_ = std::move(handler);
  setAcceptDrops(bool(handler_));
  if (!handler_) setDragging(false);
}

void FileDropArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  highlight_->setGeometry(rect());
}

// The handler is asked first, so without one no drag is taken, whatever it carries; with one, the
// base class decides by the content.
bool FileDropArea::takesDrag(const QMimeData* mime) const {
  return handler_ && UploadDropTarget::takesDrag(mime);
}

void FileDropArea::draggingChanged() {
  highlight_->setGeometry(rect());
  highlight_->setVisible(isDragging());
  // Widgets created later as siblings would lie above the highlight, so it is brought to the front
  // at each showing.
  if (isDragging()) highlight_->raise();
}

void FileDropArea::dropEvent(QDropEvent* event) {
  setDragging(false);
  if (!handler_) return event->ignore();
  event->acceptProposedAction();
  // The handler may rebuild the area's owner; it runs last.
  DroppedFilesAction handler = handler_;
  // The call goes through the local copy because the handler may lead back to setDropHandler(),
  // which replaces `handler_` while it is still running. In OverviewTab this happens when a drop
  // ends in setContent(), which calls rebuildStrip().
  handler(droppedLocalFiles(event->mimeData()));
}

}  // namespace kestrova
