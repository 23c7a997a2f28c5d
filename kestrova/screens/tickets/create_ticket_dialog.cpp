/*
 * Builds the modal bug report form, collects its parts and sends them as one ticket. Title,
 * description, expected and actual text stay in their fields until submit() reads them, while
 * severity, steps, files and the linked assessment are held in members. Choosing or adding one of
 * these changes the member first and then rebuilds its section from it. submitting_ is shared by
 * the sections and handlers and locks them while the request runs. Success closes the dialog;
 * failure unlocks it with the entries kept.
 */
#include "kestrova/screens/tickets/create_ticket_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"
#include "kestrova/services/models/bug_metadata.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/ticket_providers.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kSuggestionLimit = 8;
constexpr char16_t kAttachGlyph = 0xE226;  // attach_file
// The order here is the left-to-right order of the chips. The same strings are kept in severity_,
// passed to the label and colour lookups and sent with the ticket.
const char* const kSeverities[] = {"critical", "high", "medium", "low"};

QLabel* sectionLabel(const QString& text) {
  return pageText(text, 12, 600, brenk::currentTheme().colorScheme.onSurfaceVariant);
}

// Bounds the height between minLines and maxLines lines of text, plus a fixed 16 pixels. With a
// line spacing of 15, limits of 3 and 6 lines give 3*15+16 = 61 and 6*15+16 = 106 pixels.
QPlainTextEdit* multiLineField(const QString& hint, int minLines, int maxLines, const QString& name) {
  auto* field = new QPlainTextEdit;
  field->setObjectName(name);
  field->setPlaceholderText(hint);
  field->setTabChangesFocus(true);
  const int line = QFontMetrics(field->font()).lineSpacing();
  field->setMinimumHeight(line * minLines + 16);
  field->setMaximumHeight(line * maxLines + 16);
  return field;
}

QString assessmentDisplayName(const brenk::Assessment& assessment) {
  return assessment.name.value_or(assessment.id);
}

// Turns blank input into no value: spaces alone give nullopt, " ok " gives "ok". submit() uses it
// so that an untouched field is passed on as absent, not as an empty string.
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

// Lays the form out from top to bottom. Sections that change later get an empty host widget at
// their place in the column; the rebuild calls at the end fill the hosts, so they must come after
// the hosts exist.
CreateTicketDialog::CreateTicketDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("createTicketDialog"));
  setWindowTitle(QStringLiteral("New bug report"));
  setModal(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(12);
  outer->addWidget(pageText(QStringLiteral("New bug report"), 20, 600, scheme.onSurface));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setFixedWidth(480);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(8);

  title_ = new QLineEdit;
  title_->setObjectName(QStringLiteral("create_ticket_name_field"));
  title_->setPlaceholderText(QStringLiteral("e.g. Login button is broken"));
  title_->setAccessibleName(QStringLiteral("Title"));
  connect(title_, &QLineEdit::returnPressed, this, &CreateTicketDialog::submit);
  column->addWidget(sectionLabel(QStringLiteral("Title")));
  column->addWidget(title_);

  column->addWidget(sectionLabel(QStringLiteral("Description")));
  description_ = multiLineField(QStringLiteral("Describe the bug…"), 3, 6, QStringLiteral("createTicketDescription"));
  column->addWidget(description_);

  column->addWidget(sectionLabel(QStringLiteral("Severity")));
  // The host keeps the section's place in the form while its body is replaced. The steps,
  // assessment and file hosts work the same way.
  severityHost_ = new QWidget;
  new QVBoxLayout(severityHost_);
  severityHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(severityHost_);

  column->addWidget(sectionLabel(QStringLiteral("Steps to reproduce")));
  stepsHost_ = new QWidget;
  new QVBoxLayout(stepsHost_);
  stepsHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(stepsHost_);
  auto* stepRow = new QHBoxLayout;
  stepField_ = new QLineEdit;
  stepField_->setObjectName(QStringLiteral("createTicketStepField"));
  stepField_->setPlaceholderText(QStringLiteral("Add a step…"));
  connect(stepField_, &QLineEdit::returnPressed, this, &CreateTicketDialog::addReproStep);
  addStep_ = pageIconButton(PageGlyph::add, QStringLiteral("Add step"), scheme.primary, 20);
  addStep_->setObjectName(QStringLiteral("createTicketAddStep"));
  connect(addStep_, &QToolButton::clicked, this, &CreateTicketDialog::addReproStep);
  stepRow->addWidget(stepField_, 1);
  stepRow->addWidget(addStep_);
  column->addLayout(stepRow);

  column->addWidget(sectionLabel(QStringLiteral("Expected behavior")));
  expected_ = multiLineField(QStringLiteral("What should happen?"), 2, 5, QStringLiteral("createTicketExpected"));
  column->addWidget(expected_);
  column->addWidget(sectionLabel(QStringLiteral("Actual behavior")));
  actual_ = multiLineField(QStringLiteral("What actually happened?"), 2, 5, QStringLiteral("createTicketActual"));
  column->addWidget(actual_);

  column->addWidget(sectionLabel(QStringLiteral("Link assessment (optional)")));
  assessmentHost_ = new QWidget;
  new QVBoxLayout(assessmentHost_);
  assessmentHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(assessmentHost_);

  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(sectionLabel(QStringLiteral("Attachments")));
  attachRow->addStretch(1);
  attach_ = pageButton(QStringLiteral("Attach files"), "text", kAttachGlyph);
  attach_->setObjectName(QStringLiteral("createTicketAttach"));
  connect(attach_, &QPushButton::clicked, this, &CreateTicketDialog::pickAttachments);
  attachRow->addWidget(attach_);
  column->addLayout(attachRow);
  filesHost_ = new QWidget;
  new QVBoxLayout(filesHost_);
  filesHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(filesHost_);
  column->addStretch(1);
  scroll->setWidget(body);
  scroll->setMinimumWidth(500);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text");
  cancel_->setObjectName(QStringLiteral("createTicketCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  create_ = pageButton(QStringLiteral("Create"), "filled");
  create_->setObjectName(QStringLiteral("create_ticket_confirm"));
  connect(create_, &QPushButton::clicked, this, &CreateTicketDialog::submit);
  actions->addWidget(cancel_);
  actions->addWidget(create_);
  outer->addLayout(actions);

  rebuildSeverity();
  rebuildSteps();
  rebuildFiles();
  // The watch redraws the row when the provider changes, for example from loading to a list. The
  // direct call after it draws the state held now.
  assessmentsWatch_ = container_.listen(allAssessmentsProvider, this, [this](const auto&) { rebuildAssessmentRow(); });
  rebuildAssessmentRow();
  resize(560, 640);
  title_->setFocus();
}

// Draws the chips anew from severity_ and submitting_. A chip's own checked state is not read: a
// click goes to chooseSeverity(), and the next set of chips shows the result.
void CreateTicketDialog::rebuildSeverity() {
  QVBoxLayout* column = brenk::replaceBody(*severityHost_, severityBody_, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  const brenk::AppSemanticColors colors = brenk::semanticColors(brenk::currentTheme());
  const auto& scheme = brenk::currentTheme().colorScheme;
  for (const char* value : kSeverities) {
    const QString severity = QString::fromLatin1(value);
    const bool selected = severity_ == severity;
    auto* chip = new QPushButton(tickets::ticketSeverityLabel(severity));
    chip->setObjectName(QStringLiteral("createTicketSeverity_") + severity);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setEnabled(!submitting_);
    const QColor color = tickets::ticketSeverityColor(severity, colors);
    QColor fill = color;
    // Alpha 50 of 255 tints the selected chip at about 20 percent. The style uses the HexArgb name
    // because the plain name leaves the alpha out and would paint the full colour.
    fill.setAlpha(50);
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:8px;padding:4px 12px;"
                                  "font-weight:700;color:%3;}")
                       .arg(fill.name(QColor::HexArgb), color.name(), scheme.onSurface.name())
                 : QStringLiteral("QPushButton{background:transparent;border:1px solid %1;border-radius:8px;"
                                  "padding:4px 12px;font-weight:400;color:%2;}")
                       .arg(scheme.outlineVariant.name(), scheme.onSurface.name()));
    connect(chip, &QPushButton::clicked, this, [this, severity] { chooseSeverity(severity); });
    row->addWidget(chip);
  }
  row->addStretch(1);
  column->addLayout(row);
}

// A second click on the selected severity clears it: with "high" set, "high" gives nullopt and
// "low" gives "low". Having no severity is a valid state that submit() passes on.
void CreateTicketDialog::chooseSeverity(const QString& severity) {
  if (submitting_) return;
  severity_ = severity_ == severity ? std::nullopt : std::optional<QString>(severity);
  rebuildSeverity();
}

// Rows are numbered from 1, while the remove buttons carry the index from 0. Those indexes fit
// only the list as drawn, so a change to steps_ must be followed by this rebuild. Removing index 1
// from A, B, C leaves C shown as 2 with index 1.
void CreateTicketDialog::rebuildSteps() {
  QVBoxLayout* column = brenk::replaceBody(*stepsHost_, stepsBody_, 4);
  const auto& scheme = brenk::currentTheme().colorScheme;
  for (int i = 0; i < steps_.size(); ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel* number = pageText(QString::number(i + 1), 11, 700, scheme.onSurface);
    number->setObjectName(QStringLiteral("createTicketStepNumber"));
    number->setFixedSize(22, 22);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("background:%1;border-radius:11px;").arg(scheme.surfaceContainer.name()));
    QLabel* text = pageText(steps_[i], 13, 400, scheme.onSurface);
    text->setObjectName(QStringLiteral("createTicketStepText"));
    // Steps are typed text. Plain format shows them as written, where the label's automatic
    // detection could take some input for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* remove = pageIconButton(PageGlyph::close, QStringLiteral("Remove step"), scheme.onSurfaceVariant, 14);
    remove->setObjectName(QStringLiteral("createTicketRemoveStep"));
    remove->setEnabled(!submitting_);
    connect(remove, &QToolButton::clicked, this, [this, i] { removeReproStep(i); });
    row->addWidget(number);
    row->addWidget(text, 1);
    row->addWidget(remove);
    column->addLayout(row);
  }
}

// Runs for Return in the step field and for the add button. Blank text is dropped; otherwise the
// trimmed step is stored and the field emptied for the next one.
void CreateTicketDialog::addReproStep() {
  if (submitting_) return;
  const QString step = stepField_->text().trimmed();
  if (step.isEmpty()) return;
  steps_.append(step);
  stepField_->clear();
  rebuildSteps();
}

void CreateTicketDialog::removeReproStep(int index) {
  if (submitting_ || index < 0 || index >= steps_.size()) return;
  steps_.removeAt(index);
  rebuildSteps();
}

// The old body is replaced before the empty check, so removing the last file also takes its chip
// away.
void CreateTicketDialog::rebuildFiles() {
  QVBoxLayout* column = brenk::replaceBody(*filesHost_, filesBody_, 0);
  if (files_.isEmpty()) return;
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* chips = new QWidget;
  auto* flow = new brenk::FlowLayout(8, 6, chips);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < files_.size(); ++i) {
    auto* chip = new QWidget;
    chip->setObjectName(QStringLiteral("createTicketFileChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 4, 2);
    row->setSpacing(4);
    QLabel* name = pageText(files_[i].name, 12, 400, scheme.onSurface);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    auto* remove = pageIconButton(PageGlyph::close, QStringLiteral("Remove"), scheme.onSurfaceVariant, 14);
    remove->setEnabled(!submitting_);
    connect(remove, &QToolButton::clicked, this, [this, i] {
      // i is the position when the chips were drawn. A position past the end changes nothing, and
      // the rebuild after a removal gives the remaining chips their new positions.
      if (submitting_ || i >= files_.size()) return;
      files_.removeAt(i);
      rebuildFiles();
    });
    row->addWidget(remove);
    chip->setStyleSheet(QStringLiteral("#createTicketFileChip{border:1px solid %1;border-radius:8px;}")
                            .arg(scheme.outlineVariant.name()));
    flow->addWidget(chip);
  }
  column->addWidget(chips);
}

// Adds to the files already chosen without looking for duplicates, so picking a file in two rounds
// lists it twice. When the picker returns no value the list stays as it was. A failed pick is only
// logged.
void CreateTicketDialog::pickAttachments() {
  if (submitting_) return;
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking =
      brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::any, std::nullopt, true, true);
  brenk::spawnFor(
      this, std::move(picking),
      [this](std::optional<QList<brenk::PickedFile>> picked) {
        if (!picked) return;
        files_.append(*picked);
        rebuildFiles();
      },
      [](std::exception_ptr failure) { brenk::logError(QStringLiteral("File pick failed: ") + brenk::errorText(failure)); });
}

// Draws one of three states: an error that is not being reloaded, a busy bar while no list is
// held, or the search field. The field is created anew each time, so text typed without a
// selection is lost when the provider changes.
void CreateTicketDialog::rebuildAssessmentRow() {
  const auto value = container_.read(allAssessmentsProvider);
  QVBoxLayout* column = brenk::replaceBody(*assessmentHost_, assessmentBody_, 4);
  // Both pointers belong to the body just replaced. The error and loading branches return without
  // creating new widgets, and refreshSuggestions() and setSubmitting() then rely on finding null
  // here.
  assessmentField_ = nullptr;
  suggestions_ = nullptr;
  const auto& scheme = brenk::currentTheme().colorScheme;
  if (value.hasError() && !value.isLoading()) {
    QLabel* error = pageText(QStringLiteral("Could not load assessments: ") + value.errorText(), 12, 400, scheme.error);
    error->setObjectName(QStringLiteral("createTicketAssessmentError"));
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    column->addWidget(error);
    return;
  }
  const auto* list = value.valueOrNull();
  if (!list) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setFixedHeight(2);
    bar->setTextVisible(false);
    column->addWidget(bar);
    return;
  }
  // Suggestions refer to assessments by index into this copy. It is replaced together with the
  // suggestion list, so the indexes and the copy stay in step.
  assessments_ = *list;
  auto* row = new QHBoxLayout;
  assessmentField_ = new QLineEdit;
  assessmentField_->setObjectName(QStringLiteral("createTicketAssessment"));
  assessmentField_->addAction(brenk::iconFontIcon(PageGlyph::assignment, scheme.onSurfaceVariant, 18),
                              QLineEdit::LeadingPosition);
  assessmentField_->setPlaceholderText(assessments_.isEmpty() ? QStringLiteral("No assessments available")
                                                              : QStringLiteral("Type to search…"));
  assessmentField_->setClearButtonEnabled(true);
  assessmentField_->setEnabled(!submitting_);
  if (assessment_) assessmentField_->setText(assessmentDisplayName(*assessment_));
  row->addWidget(assessmentField_, 1);
  column->addLayout(row);
  suggestions_ = new QListWidget;
  suggestions_->setObjectName(QStringLiteral("createTicketAssessmentSuggestions"));
  suggestions_->setMaximumWidth(440);
  suggestions_->setMaximumHeight(240);
  suggestions_->hide();
  column->addWidget(suggestions_);
  // textEdited comes from user edits and not from setText(), so filling in the selected name opens
  // no suggestions. Blank text, spaces included, drops the link; other edits leave it in place.
  connect(assessmentField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.trimmed().isEmpty() && assessment_) assessment_.reset();
    refreshSuggestions();
  });
  connect(assessmentField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The clear button empties the field without an edit.
    if (text.isEmpty() && assessment_) assessment_.reset();
  });
  connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && index < assessments_.size()) selectAssessment(assessments_[index]);
  });
}

// Case is ignored and the match may be anywhere in the name: "LOG" finds "Blog audit". Blank text
// matches every name, which offers the first eight assessments.
void CreateTicketDialog::refreshSuggestions() {
  if (!suggestions_ || !assessmentField_) return;
  suggestions_->clear();
  const QString needle = assessmentField_->text().trimmed().toLower();
  for (int i = 0; i < assessments_.size() && suggestions_->count() < kSuggestionLimit; ++i) {
    const QString name = assessmentDisplayName(*assessments_[i]);
    if (!needle.isEmpty() && !name.toLower().contains(needle)) continue;
    auto* item = new QListWidgetItem(name, suggestions_);
    // The item keeps its position in assessments_, not its row. If only entries 2 and 5 match,
    // rows 0 and 1 carry 2 and 5.
    item->setData(Qt::UserRole, i);
  }
  suggestions_->setVisible(suggestions_->count() > 0);
}

// The rebuild puts the name in the field, and its new suggestion list starts hidden, so a
// selection also closes the list.
void CreateTicketDialog::selectAssessment(const std::shared_ptr<brenk::Assessment>& assessment) {
  if (submitting_) return;
  assessment_ = assessment;
  rebuildAssessmentRow();
}

// submitting_ has to be set before the rebuilds, since they read it to enable or disable the
// buttons they create. The assessment row is switched without a rebuild, which keeps the text
// typed there.
void CreateTicketDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  cancel_->setEnabled(!submitting);
  create_->setEnabled(!submitting);
  create_->setText(submitting ? QStringLiteral("…") : QStringLiteral("Create"));
  addStep_->setEnabled(!submitting);
  attach_->setEnabled(!submitting);
  rebuildSeverity();
  rebuildSteps();
  rebuildFiles();
  if (assessmentField_) assessmentField_->setEnabled(!submitting);
}

// Runs for Return in the title field and for the Create button. A blank title ends it silently.
// The lock is set before the request is made, so a second Return cannot create another ticket
// meanwhile.
void CreateTicketDialog::submit() {
  const QString title = title_->text().trimmed();
  if (title.isEmpty() || submitting_) return;
  setSubmitting(true);
  const BugMetadata meta{severity_, steps_, trimmedOrNone(expected_->toPlainText()),
                         trimmedOrNone(actual_->toPlainText())};
  // The empty test is on what embed() returns, not on the typed description, so metadata it writes
  // is sent even when the description is blank.
  const QString text = meta.embed(description_->toPlainText().trimmed());
  std::optional<QString> description;
  if (!text.isEmpty()) description = text;
  std::optional<brenk::Assessment> related;
  if (assessment_) related = *assessment_;
  QCoro::Task<std::shared_ptr<brenk::LineItem>> creating =
      container_.notifier(ticketProvider).createTicket(description, files_, title, related);
  QPointer<CreateTicketDialog> self(this);
  brenk::spawnFor(
      this, std::move(creating), [self](std::shared_ptr<brenk::LineItem>) {
        if (self) self->accept();
      },
      [self](std::exception_ptr failure) {
        // The failure is logged before the check on self, so logging it does not depend on the
        // dialog still existing. Unlocking the form then lets the user try again with the same
        // entries.
        const QString message = QStringLiteral("Failed to create ticket: ") + brenk::errorText(failure);
        brenk::logError(message);
        if (!self) return;
        self->setSubmitting(false);
        showErrorToast(self, message);
      });
}

}  // namespace kestrova
