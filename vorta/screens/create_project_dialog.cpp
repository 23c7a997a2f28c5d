/*
 * Collects a new project's name, description, status and files, then creates the project and
 * uploads the files to it. The constructor builds the form, and form_ holds the pending files, the
 * submitting flag and the created project; refresh copies that state to the widgets and must run
 * after it changes. Both Create and Return in the name field lead through submit to runSubmit,
 * which hands the create, attach and redraw steps to submitCreateForm. The finished signal carries
 * the project, or null on cancel, and showCreateProjectDialog turns it into the awaited result.
 */
#include "vorta/screens/create_project_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/project_providers.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/services/project_upload_api.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/markdown_text_controller.h"
#include "vorta/widgets/pending_file_chips.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

namespace {

constexpr int kProjectDialogWidth = 480;

// The text after the file name's last ".", empty without one.
QString attachmentExtension(const QString& name) {
  // "plan.tar.gz" gives "gz"; "README" has no dot and "notes." nothing after it, so both give an
  // empty string.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// A free function with parameters by value, so the client, id and file data live in the
// coroutine's own frame for as long as the registration runs. The id is wrapped in an optional
// because that is what the upload's registration callback returns.
QCoro::Task<std::optional<QString>> registerProjectImage(std::shared_ptr<brenk::HttpClientWrapper> http, QString projectId,
                                                         brenk::UploadedFileData data) {
  const ProjectUploadApi api(http);
  const QString id = co_await api.registerImage(projectId, data);
  co_return std::optional<QString>(id);
}

QCoro::Task<std::optional<QString>> registerPlainProjectFile(std::shared_ptr<brenk::HttpClientWrapper> http,
                                                             QString projectId, brenk::UploadedFileData data) {
  const ProjectUploadApi api(http);
  const QString id = co_await api.registerFile(projectId, data);
  co_return std::optional<QString>(id);
}

}  // namespace

QCoro::Task<QString> uploadProjectAttachment(std::shared_ptr<brenk::HttpClientWrapper> http, QString projectId,
                                             brenk::PickedFile file) {
  // The type is derived from the name's extension alone; the file's content is not looked at. It
  // then decides which registration is used: "image/png" goes to registerImage, "application/pdf"
  // to registerFile.
  const QString contentType = brenk::BaseUploadService::getContentType(attachmentExtension(file.name));
  const bool image = contentType.startsWith(QLatin1String("image/"));
  brenk::FileRegistration registration;
  if (image) {
    // An ordinary lambda that passes its captures on as arguments. Were it a coroutine itself, it
    // would read them from the lambda object, which would then have to outlive the task.
    registration = [http, projectId](brenk::UploadedFileData data) { return registerProjectImage(http, projectId, data); };
  } else {
    registration = [http, projectId](brenk::UploadedFileData data) {
      return registerPlainProjectFile(http, projectId, data);
    };
  }
  QCoro::Task<std::optional<QString>> upload =
      brenk::FileUploadService::uploadAndIndexFile(projectId, http, image, file, registration, contentType);
  const std::optional<QString> id = co_await std::move(upload);
  // An upload that ends without an id is turned into an exception, so the caller either gets a
  // usable id or a failure.
  if (!id) throw brenk::StateError(QStringLiteral("The file ") + file.name + QStringLiteral(" was not registered"));
  co_return *id;
}

CreateProjectDialog::CreateProjectDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("create_project_dialog"));
  // A QWidget subclass does not paint a style sheet background by itself; without this attribute
  // the dialog's colour and rounded corners would not appear.
  setAttribute(Qt::WA_StyledBackground);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  setStyleSheet(QStringLiteral("#create_project_dialog { background: %1; border-radius: 16px; }")
                    .arg(scheme.surfaceContainerHigh.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("New Project"), this);
  title->setObjectName(QStringLiteral("create_project_title"));
  title->setFont(taskFont(this, 20, QFont::Medium));
  column->addWidget(title);

  // Has no parent yet; the scroll area takes ownership in setWidget further down.
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("create_project_form"));
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(0, 4, 8, 8);
  fields->setSpacing(12);
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("project_name_field"));
  name_->setPlaceholderText(QStringLiteral("e.g. Website Redesign"));
  name_->setAccessibleName(QStringLiteral("Project name"));
  name_->setMinimumHeight(40);
  connect(name_, &QLineEdit::returnPressed, this, &CreateProjectDialog::submit);
  auto* nameLabel = new QLabel(QStringLiteral("Project name"), form);
  auto* nameBlock = new QVBoxLayout;
  nameBlock->setSpacing(4);
  nameBlock->addWidget(nameLabel);
  nameBlock->addWidget(name_);
  fields->addLayout(nameBlock);

  auto* descriptionBlock = new QVBoxLayout;
  descriptionBlock->setSpacing(4);
  descriptionBlock->addWidget(new SectionLabelText(QStringLiteral("Description"), form));
  descriptionText_ = new MarkdownTextController(QString(), this);
  descriptionEdit_ = new MarkdownEditor(descriptionText_, QStringLiteral("What is this project about?"), 6, 14, false, form);
  descriptionEdit_->setObjectName(QStringLiteral("project_description_editor"));
  descriptionBlock->addWidget(descriptionEdit_);
  fields->addLayout(descriptionBlock);

  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(12);
  statusRow->addWidget(new SectionLabelText(QStringLiteral("Status"), form));
  status_ = new QPushButton(form);
  status_->setObjectName(QStringLiteral("project_status_button"));
  status_->setMinimumHeight(36);
  status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* statusInner = new QHBoxLayout(status_);
  statusInner->setContentsMargins(10, 0, 10, 0);
  statusBadge_ = new StatusBadge(statusValue_, status_);
  // Lets clicks pass through the badge to the button beneath it, which would otherwise not react
  // where the badge covers it.
  statusBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  statusInner->addWidget(statusBadge_);
  statusInner->addStretch(1);
  // A click handler cannot wait for the picker, so the task is spawned and its failure goes to the
  // general error report. Attaching files and submitting work the same way.
  connect(status_, &QPushButton::clicked, this, [this] {
    brenk::spawnFor(this, pickStatus(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
  });
  statusRow->addWidget(status_, 1);
  fields->addLayout(statusRow);

  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(new SectionLabelText(QStringLiteral("Attachments"), form));
  attachRow->addStretch(1);
  attach_ = new QPushButton(brenk::iconFontIcon(projectglyphs::attachFile, scheme.primary, 16), QStringLiteral("Attach files"), form);
  attach_->setObjectName(QStringLiteral("project_attach_files"));
  attach_->setProperty("buttonKind", QStringLiteral("text"));
  connect(attach_, &QPushButton::clicked, this, [this] {
    brenk::spawnFor(this, pickAttachments(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
  });
  attachRow->addWidget(attach_);
  auto* attachBlock = new QVBoxLayout;
  attachBlock->setSpacing(4);
  attachBlock->addLayout(attachRow);
  fileChips_ = new PendingFileChips(QStringLiteral("project_file_chip_"), 4, PendingFileChips::WhileBusy::withoutRemove, form);
  fileChips_->setObjectName(QStringLiteral("project_pending_files"));
  connect(fileChips_, &PendingFileChips::removeRequested, this, &CreateProjectDialog::removePendingFile);
  attachBlock->addWidget(fileChips_);
  fields->addLayout(attachBlock);
  fields->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("create_project_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(form);
  scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which switches this property on; the form would otherwise paint its
  // own background over the dialog's colour.
  form->setAutoFillBackground(false);
  // The extra 8 pixels match the form's right margin: 488 - 8 leaves the fields 480 wide when no
  // vertical scroll bar takes room.
  scroll->setFixedWidth(kProjectDialogWidth + 8);
  scroll->setMinimumHeight(480);
  column->addWidget(scroll, 1);

  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("create_project_cancel"));
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // A null project means cancelled. During a submit the click does nothing, as closing then
    // would hide the outcome of a running request.
    if (!form_.submitting) emit finished(nullptr);
  });
  create_ = new QPushButton(QStringLiteral("Create"), this);
  create_->setObjectName(QStringLiteral("create_project_confirm"));
  create_->setProperty("buttonKind", QStringLiteral("filled"));
  create_->setMinimumWidth(80);
  // A child of the button outside any layout, so refresh has to place it by hand.
  createSpinner_ = new brenk::ProgressRing(16, 2, scheme.onPrimary, create_);
  createSpinner_->hide();
  connect(create_, &QPushButton::clicked, this, &CreateProjectDialog::submit);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(cancel_);
  actions->addWidget(create_);
  column->addLayout(actions);
  // Puts the widgets into their idle state before the first showing, from the still empty form_.
  refresh();
  name_->setFocus();
}

void CreateProjectDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The name takes the focus once the dialog is on screen (the overlay takes it while opening).
  QPointer<QLineEdit> name(name_);
  QTimer::singleShot(0, this, [name] {
    if (name) name->setFocus();
  });
}

QString CreateProjectDialog::description() const { return descriptionText_->text(); }

void CreateProjectDialog::setDescription(const QString& text) { descriptionText_->setText(text); }

void CreateProjectDialog::setStatus(brenk::ProcessingStatus status) {
  statusValue_ = status;
  // The cast relies on the constructor having given the button a QHBoxLayout; a different layout
  // there must be changed here as well.
  auto* inner = static_cast<QHBoxLayout*>(status_->layout());
  auto* badge = new StatusBadge(status, status_);
  // Set again for each new badge, since the attribute belongs to the widget that is being
  // replaced.
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  inner->replaceWidget(statusBadge_, badge);
  delete statusBadge_;
  statusBadge_ = badge;
}

void CreateProjectDialog::addPendingFiles(const QList<brenk::PickedFile>& files) {
  // Appended without comparing, so a file picked twice is listed twice.
  form_.pending.append(files);
  refresh();
}

void CreateProjectDialog::removePendingFile(int index) {
  // The index is a position in the pending list and shifts after each removal, so one that no
  // longer fits is ignored. The list is also frozen during a submit, while its files may be
  // uploading.
  if (form_.submitting || index < 0 || index >= form_.pending.size()) return;
  form_.pending.removeAt(index);
  refresh();
}

QCoro::Task<> CreateProjectDialog::pickStatus() {
  if (form_.submitting) co_return;
  QPointer<CreateProjectDialog> self(this);
  const std::optional<brenk::ProcessingStatus> chosen = co_await showStatusPicker(status_, statusValue_);
  // The dialog may be gone by the time the picker closes, and closing it without a choice keeps
  // the current status.
  if (self && chosen) setStatus(*chosen);
}

QCoro::Task<> CreateProjectDialog::pickAttachments() {
  if (form_.submitting) co_return;
  QPointer<CreateProjectDialog> self(this);
  const QList<brenk::PickedFile> files = co_await pickAttachmentFiles();
  if (self && !files.isEmpty()) addPendingFiles(files);
}

void CreateProjectDialog::submit() {
  if (form_.submitting) return;
  // A blank name, including one of spaces only, stops the submit without a message. Once
  // form_.created is set the name is no longer required, so a further submit can go on with the
  // project that already exists.
  if (!form_.created && name_->text().trimmed().isEmpty()) return;
  brenk::spawnFor(this, runSubmit(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// Copies the name, description and status before the first wait, so the create step works with the
// values as they were when the user submitted.
QCoro::Task<> CreateProjectDialog::runSubmit() {
  QPointer<CreateProjectDialog> self(this);
  CreateFormSteps<brenk::Assessment> steps;
  brenk::ProviderContainer& container = container_;
  const QString name = name_->text().trimmed();
  const QString trimmed = description().trimmed();
  const brenk::ProcessingStatus status = statusValue_;
  // This lambda is a coroutine that reads its captures from the lambda object, so steps, or
  // whatever it is moved into, must live until the create task has ended.
  steps.create = [&container, name, trimmed, status]() -> QCoro::Task<std::shared_ptr<brenk::Assessment>> {
    std::optional<QString> text;
    // A blank description is passed as no value rather than as an empty string.
    if (!trimmed.isEmpty()) text = trimmed;
    co_return co_await container.notifier(projectProvider).createProject(name, text, status);
  };
  steps.attach = [](std::shared_ptr<brenk::HttpClientWrapper> http, std::shared_ptr<brenk::Assessment> project,
                    brenk::PickedFile file) -> QCoro::Task<> { co_await uploadProjectAttachment(http, project->id, file); };
  steps.redraw = [this] { refresh(); };
  steps.failurePrefix = QStringLiteral("Failed to create project: ");
  const bool done = co_await submitCreateForm(this, form_, container, std::move(steps));
  // The pointer is tested first because form_ belongs to the dialog, which may have been destroyed
  // during the wait. If the steps did not complete, nothing is emitted and the dialog stays open.
  if (self && done) emit finished(form_.created);
}

// Derives the whole look from form_, so it can be called at any time and as often as needed. While
// submitting, the inputs it handles are disabled and the ring replaces the button's text.
void CreateProjectDialog::refresh() {
  const bool idle = !form_.submitting;
  status_->setEnabled(idle);
  attach_->setEnabled(idle);
  fileChips_->setFiles(form_.pending, !idle);
  cancel_->setEnabled(idle);
  create_->setEnabled(idle);
  create_->setText(idle ? QStringLiteral("Create") : QString());
  createSpinner_->setVisible(!idle);
  // Centres the 16 pixel ring using the button's current size: a button of 80 by 36 puts it at 32,
  // 10.
  createSpinner_->move((create_->width() - 16) / 2, (create_->height() - 16) / 2);
}

// Waits until the overlay completes and gives the created project, or null when there is none. The
// container is held by reference throughout, so it must outlive the dialog.
QCoro::Task<std::shared_ptr<brenk::Assessment>> showCreateProjectDialog(QWidget* context,
                                                                        brenk::ProviderContainer& container) {
  using Result = std::shared_ptr<brenk::Assessment>;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<Result>)> build =
      [&container](QWidget* host, brenk::OverlayComplete<Result> complete) -> QWidget* {
    auto* dialog = new CreateProjectDialog(container, host);
    QObject::connect(dialog, &CreateProjectDialog::finished, dialog, [complete](Result project) {
      if (project) {
        complete(project);
      } else {
        // Cancel is reported as an empty optional, so the overlay's result holds a project only
        // when one was created.
        complete(std::nullopt);
      }
    });
    // Leaves 48 pixels of the host free, but never limits the dialog to less than 320: a host of
    // 700 gives 652, one of 300 gives 320.
    dialog->setMaximumHeight(qMax(320, host->height() - 48));
    return dialog;
  };
  const std::optional<Result> result = co_await brenk::showOverlayDialog<Result>(context, build);
  co_return result ? *result : nullptr;
}

}  // namespace vorta
