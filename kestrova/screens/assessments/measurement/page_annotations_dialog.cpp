/*
 * Lists a page's measurements as rows that can be linked to a line item or deleted, and keeps the
 * list in step with the editor. The dialog builds each row with callbacks for both actions; the
 * row holds only the state of its confirmation and deletion. A deletion runs from the delete
 * button through the confirmation to the callback, which removes the shape and waits for the save.
 * The row then signals its end and the dialog refills. A refill reuses rows by annotation id, so
 * an open confirmation or a running deletion survives changes in the editor.
 */
#include "kestrova/screens/assessments/measurement/page_annotations_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/link_annotation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kAnnotationRowLinkGlyph = 0xE157;  // link
constexpr char16_t kAnnotationRowRulerGlyph = 0xE41C;  // ruler

}  // namespace

// ---------------------------------------------------------------------------------------------
// One row

AnnotationListItem::AnnotationListItem(MeasurementEditor::ShownMeasure measure, bool saved, Actions actions, QWidget* parent)
    : QFrame(parent), measure_(std::move(measure)), saved_(saved), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("annotationListItem"));
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // The selector names this object, so the border applies to the frame and is not inherited by the
  // labels inside it.
  setStyleSheet(QStringLiteral("#annotationListItem { border: 1px solid %1; border-radius: 8px; }").arg(scheme.outlineVariant.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 8, 6, 8);
  column->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* icon = new QLabel(this);
  icon->setPixmap(brenk::iconFontIcon(kAnnotationRowRulerGlyph, scheme.primary, 18).pixmap(18, 18));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("annotationName"));
  // Names are shown as typed; with automatic detection, a name containing markup would be rendered
  // as rich text.
  name_->setTextFormat(Qt::PlainText);
  name_->setStyleSheet(QStringLiteral("font-weight: 600;"));
  measures_ = new QLabel(this);
  measures_->setObjectName(QStringLiteral("annotationMeasures"));
  measures_->setTextFormat(Qt::PlainText);
  measures_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(scheme.onSurfaceVariant.name()));
  texts->addWidget(name_);
  texts->addWidget(measures_);
  row->addLayout(texts, 1);
  link_ = new QToolButton(this);
  link_->setObjectName(QStringLiteral("annotationLink"));
  link_->setIcon(brenk::iconFontIcon(kAnnotationRowLinkGlyph, scheme.primary, 18));
  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("annotationDelete"));
  delete_->setToolTip(QStringLiteral("Delete measurement"));
  delete_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::deleteIcon, scheme.error, 18));
  row->addWidget(link_, 0, Qt::AlignTop);
  row->addWidget(delete_, 0, Qt::AlignTop);
  column->addLayout(row);

  confirmRow_ = new QWidget(this);
  auto* confirmLine = new QHBoxLayout(confirmRow_);
  // The indent of 24 is the icon's 18 plus the spacing of 6, which lines the question up with the
  // name above.
  confirmLine->setContentsMargins(24, 0, 0, 0);
  confirmText_ = new QLabel(confirmRow_);
  confirmText_->setTextFormat(Qt::PlainText);
  confirmLine->addWidget(confirmText_, 1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), confirmRow_);
  cancel_->setObjectName(QStringLiteral("annotationDeleteCancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press this
  // one or the Delete button below.
  cancel_->setAutoDefault(false);
  confirm_ = new QPushButton(QStringLiteral("Delete"), confirmRow_);
  confirm_->setObjectName(QStringLiteral("annotationDeleteConfirm"));
  confirm_->setAutoDefault(false);
  confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 4px 12px; }")
                              .arg(scheme.error.name(), scheme.onError.name()));
  confirmLine->addWidget(cancel_);
  confirmLine->addWidget(confirm_);
  column->addWidget(confirmRow_);

  connect(link_, &QToolButton::clicked, this, [this] {
    if (saved_ && actions_.onLink) actions_.onLink();
  });
  // The first click only opens the question; the deletion itself starts from the confirm button.
  connect(delete_, &QToolButton::clicked, this, [this] {
    confirmingDelete_ = true;
    showState();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    confirmingDelete_ = false;
    showState();
  });
  connect(confirm_, &QPushButton::clicked, this, &AnnotationListItem::runDelete);
  // Comes last because it fills the labels and sets the buttons created above. The argument is a
  // copy, so moving it back into measure_ is sound.
  showMeasure(measure_, saved_);
}

// A name of only spaces counts as unnamed, in the row and in the question alike. The flags for
// confirming and deleting are not touched, and showState applies them again to the new content.
void AnnotationListItem::showMeasure(MeasurementEditor::ShownMeasure measure, bool saved) {
  measure_ = std::move(measure);
  saved_ = saved;
  const QString name = measure_.name.trimmed().isEmpty() ? QStringLiteral("Unnamed measurement") : measure_.name;
  name_->setText(name);
  measures_->setText(measure_.labels.join(QStringLiteral(" · ")));
  measures_->setVisible(!measure_.labels.isEmpty());
  confirmText_->setText(QStringLiteral("Delete \"%1\"?").arg(name));
  showState();
}

// Derives the state of the buttons and the question from the flags, so it must run after each
// change to one of them. During a deletion the question stays visible with both its buttons
// disabled.
void AnnotationListItem::showState() {
  // A shape that is not stored yet cannot be referred to by a line item.
  link_->setEnabled(saved_ && !deleting_ && static_cast<bool>(actions_.onLink));
  link_->setToolTip(saved_ ? QStringLiteral("Link to line item") : QStringLiteral("Available once the drawing is saved"));
  delete_->setVisible(!confirmingDelete_);
  delete_->setEnabled(!deleting_ && static_cast<bool>(actions_.onDelete));
  confirmRow_->setVisible(confirmingDelete_);
  confirm_->setEnabled(!deleting_);
  cancel_->setEnabled(!deleting_);
}

void AnnotationListItem::runDelete() {
  if (deleting_ || !actions_.onDelete) return;
  // Set before the task starts, so a second click returns at the check above and the refill keeps
  // the row.
  deleting_ = true;
  showState();
  brenk::spawnFor(
      this, actions_.onDelete(),
      [this] {
        deleting_ = false;
        // The question closes even when the row survives, as when the editor had no shape to
        // remove.
        confirmingDelete_ = false;
        showState();
        emit deleteFinished();
      },
      [this](std::exception_ptr failure) {
        // confirmingDelete_ stays set, so if the row remains, the question is still open for
        // another try or a cancel.
        deleting_ = false;
        showState();
        if (isVisible()) showErrorToast(this, QStringLiteral("Failed to delete measurement: ") + brenk::errorText(failure));
        emit deleteFinished();
      });
}

// ---------------------------------------------------------------------------------------------
// The page's rows

PageAnnotationsDialog::PageAnnotationsDialog(brenk::ProviderContainer& container, QString assessmentId, MeasurementEditor* editor,
                                             QWidget* parent)
    : QDialog(parent), container_(&container), assessmentId_(std::move(assessmentId)), editor_(editor) {
  setObjectName(QStringLiteral("pageAnnotationsDialog"));
  setWindowTitle(QStringLiteral("Measurements"));
  resize(420, 480);
  auto* column = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rowsHost_ = new QWidget(scroll);
  rowsColumn_ = new QVBoxLayout(rowsHost_);
  rowsColumn_->setContentsMargins(0, 0, 0, 0);
  rowsColumn_->setSpacing(6);
  empty_ = new QLabel(QStringLiteral("No measurements on this page yet"), rowsHost_);
  empty_->setObjectName(QStringLiteral("pageAnnotationsEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  // The note takes index 0 and the stretch stays last; refill counts on this when it inserts rows
  // from index 1.
  rowsColumn_->addWidget(empty_);
  rowsColumn_->addStretch(1);
  scroll->setWidget(rowsHost_);
  column->addWidget(scroll, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  // The editor may be null; the dialog then shows only the empty note.
  if (editor_) connect(editor_, &MeasurementEditor::measuresChanged, this, &PageAnnotationsDialog::refill);
  refill();
}

QList<AnnotationListItem*> PageAnnotationsDialog::rows() const {
  QList<AnnotationListItem*> out;
  for (int i = 0; i < rowsColumn_->count(); ++i) {
    // The note is a QLabel and the stretch has no widget, so the cast gives null for both and only
    // rows are collected, in layout order.
    if (auto* row = qobject_cast<AnnotationListItem*>(rowsColumn_->itemAt(i)->widget())) out.append(row);
  }
  return out;
}

AnnotationListItem* PageAnnotationsDialog::rowFor(const QString& annotationId) const {
  for (AnnotationListItem* row : rows()) {
    if (row->annotationId() == annotationId) return row;
  }
  return nullptr;
}

// Rows are taken out of the old set as their ids turn up, and what remains has no measurement any
// more. With rows A, B, C and measures C, A, D, row C moves to index 1, A to 2, a new D goes to 3,
// and B is removed.
void PageAnnotationsDialog::refill() {
  const QList<MeasurementEditor::ShownMeasure> measures = editor_ ? editor_->shownMeasures() : QList<MeasurementEditor::ShownMeasure>();
  QHash<QString, AnnotationListItem*> existing;
  for (AnnotationListItem* row : rows()) existing.insert(row->annotationId(), row);
  int position = 1;  // after the empty note
  for (const MeasurementEditor::ShownMeasure& measure : measures) {
    // The editor is not null here, because without one the list is empty and the loop does not
    // run.
    const bool saved = editor_->isSaved(measure.annotationId);
    AnnotationListItem* row = existing.take(measure.annotationId);
    if (row) {
      row->showMeasure(measure, saved);
    } else {
      const QString id = measure.annotationId;
      AnnotationListItem::Actions actions;
      // Without an assessment there is nothing to link to; onLink stays empty and showState keeps
      // the link button disabled.
      if (!assessmentId_.isEmpty()) {
        actions.onLink = [this, id] {
          if (!container_) return;
          brenk::spawnFor(this, lineitems::showLinkAnnotationDialog(*container_, id, assessmentId_, this), [] {},
                          [](std::exception_ptr) {});
        };
      }
      // The captures live in the lambda stored in the row's actions, not in the coroutine's frame.
      // The editor is held as a QPointer, so one destroyed in the meantime ends the task quietly.
      actions.onDelete = [editor = editor_, id]() -> QCoro::Task<> {
        if (!editor) co_return;
        if (!editor->removeShape(id)) co_return;
        // Awaiting the flush lets a failed save reach the row's failure handler instead of
        // counting as a finished deletion.
        QCoro::Task<> saving = editor->saver().flush();
        co_await std::move(saving);
      };
      row = new AnnotationListItem(measure, saved, std::move(actions), rowsHost_);
      // Queued, so the refill runs after the row's own callback has returned, not in the middle of
      // it.
      connect(row, &AnnotationListItem::deleteFinished, this, &PageAnnotationsDialog::refill, Qt::QueuedConnection);
    }
    // Taking the row out and inserting it again moves it to its place in the new order; for a new
    // row the removal does nothing.
    rowsColumn_->removeWidget(row);
    rowsColumn_->insertWidget(position++, row);
  }
  for (AnnotationListItem* gone : std::as_const(existing)) {
    if (gone->deleting()) continue;  // its deletion reports back before the row goes
    rowsColumn_->removeWidget(gone);
    // deleteLater acts only when the event loop comes round, and until then the row would still be
    // drawn, outside the layout.
    gone->hide();
    gone->deleteLater();
  }
  empty_->setVisible(measures.isEmpty());
}

}  // namespace kestrova
