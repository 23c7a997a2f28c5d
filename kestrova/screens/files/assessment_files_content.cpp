/*
 * Shows the images and files of one assessment in a list with a search field, and handles upload,
 * download, sharing and removal. Providers drive the display: listen() subscribes for the current
 * assessment id, and showData() reads the value again and shows either the tiles or a message
 * page. Typed search text reaches its provider through a debouncer. Uploads and removals run in
 * coroutines that hold the widget by QPointer and the container by plain pointer, so the container
 * has to outlive them. After a change they call notifyFilesChanged instead of touching the list
 * themselves.
 */
#include "kestrova/screens/files/assessment_files_content.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/files/files_sharing.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/screens/files/widgets/files_view_parts.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/shared/debouncer.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The part after the last "." (a name without one is its own extension, as the picker names it).
QString pickedExtension(const QString& name) {
  // "scan.tar.gz" gives "gz", "README" gives "README", and "notes." gives an empty string.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.mid(dot + 1);
}

brenk::Json photoUploadBody(const QString& assessmentId, const QString& name, const QString& objectId) {
  return brenk::Json{{"assessment", {{"id", assessmentId.toStdString()}}},
                     {"name", name.toStdString()},
                     {"isChecked", false},
                     {"status", "NOT_STARTED"},
                     {"image", {{"id", objectId.toStdString()}}}};
}

// Unlike the photo body, this one does not name the assessment; its id goes to create() as a
// separate argument.
brenk::Json documentUploadBody(const QString& name, const QString& objectId) {
  return brenk::Json{{"name", name.toStdString()}, {"isChecked", false}, {"file", {{"id", objectId.toStdString()}}}};
}

void openPreview(brenk::ProviderContainer& container, FileViewerItem item, const QString& assessmentId) {
  const std::shared_ptr<AppRouter> router = container.read(authRouterProvider);
  // Without a router there is nowhere to show the preview, so the tap has no effect.
  if (!router) return;
  RouteExtraMap extra;
  extra[QStringLiteral("item")] = std::move(item);
  extra[QStringLiteral("assessmentId")] = assessmentId;
  router->push(QStringLiteral("/file-preview"), std::any(extra));
}

}  // namespace

AssessmentFilesContent::AssessmentFilesContent(brenk::ProviderContainer& container, brenk::Assessment assessment,
                                               QWidget* parent)
    : QWidget(parent),
      container_(&container),
      assessment_(std::move(assessment)),
      debounce_(std::make_unique<Debouncer>(Debouncer::Options{std::chrono::milliseconds(300)})) {
  setObjectName(QStringLiteral("AssessmentFilesContent"));
  setAcceptDrops(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new QWidget(this);
  column->addWidget(strip_);
  // The field starts with the query stored for this assessment. The text is set before textChanged
  // is connected, so restoring it does not count as typing.
  search_ = new QLineEdit(container.read(assessmentFilesSearchQueryProvider(assessment_.id)), strip_);
  search_->setObjectName(QStringLiteral("assessmentFilesSearch"));
  search_->setPlaceholderText(QStringLiteral("Search files"));
  search_->setFixedHeight(40);
  search_->addAction(brenk::iconFontIcon(brenk::IconGlyph::search, scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  // A child of the field itself and in no layout; resizeEvent places it at the field's right end.
  clear_ = new QToolButton(search_);
  clear_->setObjectName(QStringLiteral("assessmentFilesClearSearch"));
  clear_->setToolTip(QStringLiteral("Clear search"));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::ArrowCursor);
  clear_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, scheme.onSurfaceVariant, 18));
  clear_->setVisible(!search_->text().isEmpty());
  connect(clear_, &QToolButton::clicked, this, [this] {
    // The pending write goes first, or it would bring the old text back after the query was
    // emptied. Signals are blocked so that clearing does not schedule a write of its own, which is
    // also why the button is hidden by hand and the provider set directly, without the delay.
    debounce_->cancel();
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    clear_->hide();
    container_->set(assessmentFilesSearchQueryProvider(assessment_.id), QString());
  });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    clear_->setVisible(!text.isEmpty());
    QPointer<AssessmentFilesContent> self(this);
    // The id is captured along with the text, so a delayed write goes to the assessment the text
    // was typed for.
    const QString id = assessment_.id;
    debounce_->schedule([self, id, text] {
      // The widget may have been destroyed or hidden during the delay; in both cases the text is
      // dropped.
      if (!self || !self->isVisible()) return;
      self->container_->set(assessmentFilesSearchQueryProvider(id), text.trimmed());
    });
  });
  upload_ = new QPushButton(brenk::iconFontIcon(FilesGlyph::upload, scheme.primary, 14), QStringLiteral("Upload files"), strip_);
  upload_->setObjectName(QStringLiteral("assessmentFilesUpload"));
  upload_->setProperty("buttonKind", QStringLiteral("outlined"));
  upload_->setMinimumHeight(40);
  connect(upload_, &QPushButton::clicked, this, &AssessmentFilesContent::pickAndUpload);

  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  tiles_ = new LibraryTileView(stack_);
  tiles_->setObjectName(QStringLiteral("assessmentFileTiles"));
  tiles_->setViewModeOf(FilesViewMode::list);
  // The tile view stays at index 0 for good. showData() adds its message pages behind it and
  // removes whatever lies from index 1 on.
  stack_->addWidget(tiles_);
  overlay_ = new UploadOverlay(this);

  LibraryTileActions actions;
  actions.objectActionsNeedObject = true;
  actions.tapFile = [this](const brenk::AssessmentFile& file) {
    openPreview(*container_, FileViewerItem::fromAssessmentFile(file), assessment_.id);
  };
  actions.downloadFile = [this](const brenk::AssessmentFile& file) {
    // A record can come without its stored object, and then there is nothing to download.
    if (!file.file) return;
    // The lambda captures nothing and gets its data as parameters. Parameters are copied into the
    // coroutine frame, whereas captures would live in the temporary lambda, which is gone once
    // this statement ends while the coroutine may still be suspended. The other coroutines in this
    // class follow the same rule.
    brenk::spawn([](QPointer<AssessmentFilesContent> self, brenk::S3Object object, QString name) -> QCoro::Task<> {
      try {
        co_await downloadThroughCache(object, name);
      } catch (const std::exception& error) {
        if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Download failed: ") + brenk::errorText(error));
      }
    }(QPointer<AssessmentFilesContent>(this), *file.file, libraryDisplayName(file)));
  };
  actions.shareFile = [this](const brenk::AssessmentFile& file) {
    // Either right is enough: editing the assessment as a whole or managing this particular file.
    const bool canManage = canEditAssessment(assessment_, *container_) || canManageAssessmentFile(file, *container_);
    emit shareRequested(file, canManage);
  };
  actions.deleteFile = [this](const brenk::AssessmentFile& file) { removeFile(file); };
  actions.tapImage = [this](const brenk::AssessmentImage& image) {
    openPreview(*container_, FileViewerItem::fromAssessmentImage(image), assessment_.id);
  };
  actions.downloadImage = [this](const brenk::AssessmentImage& image) {
    if (!image.image) return;
    brenk::spawn([](QPointer<AssessmentFilesContent> self, brenk::S3Object object, QString name) -> QCoro::Task<> {
      try {
        co_await downloadThroughCache(object, name);
      } catch (const std::exception& error) {
        if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Download failed: ") + brenk::errorText(error));
      }
    }(QPointer<AssessmentFilesContent>(this), *image.image, imageDisplayName(image)));
  };
  actions.deleteImage = [this](const brenk::AssessmentImage& image) { deleteImage(image); };
  tiles_->setActions(std::move(actions));
  connect(this, &AssessmentFilesContent::shareRequested, this, [this](brenk::AssessmentFile file, bool canManage) {
    // The change callback holds the container and the id rather than the widget, so a change made
    // in the dialog is announced for the right assessment even if the widget has gone or moved on
    // to another one.
    brenk::ProviderContainer* holders = container_;
    const QString id = assessment_.id;
    brenk::spawn(showAssessmentFileShareDialog(this, *container_, canManage, std::make_shared<brenk::AssessmentFile>(file),
                                               [holders, id] { notifyFilesChanged(*holders, id); }));
  });
  // Comes last because it ends in showData(), which needs the stack and the tile view.
  listen();
}

AssessmentFilesContent::~AssessmentFilesContent() { debounce_->cancel(); }

// Switches the widget to another assessment. With an unchanged id just the stored data is
// replaced, since the subscriptions and the search query depend on the id alone. With a new id the
// pending search is dropped, the field takes over the query stored for that assessment, and the
// subscriptions are renewed.
void AssessmentFilesContent::setAssessment(brenk::Assessment assessment) {
  const bool other = assessment.id != assessment_.id;
  assessment_ = std::move(assessment);
  if (!other) return;
  debounce_->cancel();
  const QString stored = container_->read(assessmentFilesSearchQueryProvider(assessment_.id));
  if (search_->text() != stored) {
    // Blocked so that the restored text is not taken for typing and scheduled as a write. The
    // handler that shows or hides the clear button is skipped too, hence the explicit call below.
    search_->blockSignals(true);
    search_->setText(stored);
    search_->blockSignals(false);
    clear_->setVisible(!stored.isEmpty());
  }
  listen();
}

// Assigning the two members replaces the subscriptions for the previous assessment. The callbacks
// ignore the value they receive, because showData() reads the provider itself; the final call
// fills the view without waiting for a change.
void AssessmentFilesContent::listen() {
  dataSubscription_ = container_->listen(
      sortedAssessmentFilesProvider(assessment_.id), this, [this](const auto&) { showData(); }, false);
  versionSubscription_ = container_->listen(filesVersionProvider, this, [this](int) { showData(); });
  showData();
}

void AssessmentFilesContent::showData() {
  // deleteLater() keeps a page alive until control is back in the event loop, so a signal handler
  // of one of its children can still finish.
  while (stack_->count() > 1) {
    QWidget* old = stack_->widget(1);
    stack_->removeWidget(old);
    old->deleteLater();
  }
  const brenk::AsyncValue<AssessmentFilesData> value = container_->read(sortedAssessmentFilesProvider(assessment_.id));
  QWidget* state = nullptr;
  // The order matters: an error wins even if a value is present as well, and the spinner appears
  // just when there is no value. A state that still holds a value therefore keeps showing its
  // tiles.
  if (value.hasError()) {
    state = makeFilesMessage(QStringLiteral("Failed to load files: ") + value.errorText(), {}, stack_);
  } else if (!value.hasValue()) {
    state = makeFilesSpinner(stack_);
  } else if (value.value().isEmpty()) {
    QPushButton* button = nullptr;
    state = makeFilesEmptyState(FilesGlyph::folderOpen, QStringLiteral("No files or images"),
                                QStringLiteral("Uploaded images and files will appear here."),
                                QStringLiteral("Upload Files"), FilesGlyph::upload, false, [this] { pickAndUpload(); },
                                stack_, &button);
    // A page built during an upload needs this, because setUploading() reaches just the buttons
    // that exist when it is called.
    if (button) button->setEnabled(!uploading_);
  } else {
    QList<LibraryTile> tiles;
    const AssessmentFilesData& data = value.value();
    // A header is added just for a group that has entries. Two images and one file give five rows:
    // "Images", two images, "Files" and the file.
    if (!data.images().isEmpty()) tiles << LibraryTile::ofHeader(QStringLiteral("Images"));
    for (const brenk::AssessmentImage& image : data.images()) tiles << LibraryTile::ofImage(image);
    if (!data.files().isEmpty()) tiles << LibraryTile::ofHeader(QStringLiteral("Files"));
    for (const brenk::AssessmentFile& file : data.files()) tiles << LibraryTile::ofFile(file);
    tiles_->tileModel()->setTiles(std::move(tiles));
  }
  if (state) {
    stack_->addWidget(state);
    stack_->setCurrentIndex(1);
  } else {
    stack_->setCurrentIndex(0);
  }
}

void AssessmentFilesContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The strip: one row from 520 px, else the field above the button.
  delete strip_->layout();
  const bool wide = width() >= 520;
  // A widget accepts a new layout only after the old one is gone, hence the delete above, which
  // does nothing on the first resize. Deleting a layout leaves its widgets alone: the field and
  // the button belong to the strip and are simply placed again.
  QBoxLayout* layout = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(strip_)) : new QVBoxLayout(strip_);
  layout->setContentsMargins(16, 12, 16, 4);
  layout->setSpacing(8);
  layout->addWidget(search_, 1);
  layout->addWidget(upload_);
  clear_->move(search_->width() - clear_->sizeHint().width() - 6, (search_->height() - clear_->sizeHint().height()) / 2);
  // Measured on the window, while the strip goes by this widget's own width. In a narrow pane of a
  // wide window the strip can thus be stacked while the tiles are not compact.
  tiles_->setCompact(window()->width() < 600);
}

void AssessmentFilesContent::setUploading(bool uploading) {
  uploading_ = uploading;
  upload_->setEnabled(!uploading);
  overlay_->setActive(uploading);
  // The button of the empty page is made in showData() and not kept in a member, so it is looked
  // up by its object name.
  for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("filesEmptyButton"))) button->setEnabled(!uploading);
}

void AssessmentFilesContent::changed() { notifyFilesChanged(*container_, assessment_.id); }

void AssessmentFilesContent::pickAndUpload() {
  if (uploading_) return;
  brenk::spawn([](QPointer<AssessmentFilesContent> self) -> QCoro::Task<> {
    std::optional<QList<brenk::PickedFile>> picked =
        co_await brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::any, std::nullopt, true, true);
    // The widget may have been destroyed while the picker was open. No result and an empty list
    // both end the upload without a message.
    if (!self || !picked || picked->isEmpty()) co_return;
    self->uploadFiles(*picked, false);
  }(QPointer<AssessmentFilesContent>(this)));
}

// Uploads the files one after another: first the content, then the record that refers to it. One
// failure does not stop the rest. If the second of three files fails, the outcome holds two
// uploads and the second file's error text. `dropped` tells dragged files, which carry their
// content as bytes, from picked ones.
void AssessmentFilesContent::uploadFiles(QList<brenk::PickedFile> files, bool dropped) {
  if (files.isEmpty()) return;
  // Set before the coroutine starts, so the upload button is already disabled when this call
  // returns.
  setUploading(true);
  brenk::spawn([](QPointer<AssessmentFilesContent> self, brenk::ProviderContainer* holders, QString assessmentId,
                  QList<brenk::PickedFile> files, bool dropped) -> QCoro::Task<> {
    UploadBatchOutcome outcome;
    bool batchFailed = false;
    try {
      for (const brenk::PickedFile& file : files) {
        try {
          const bool hasDot = file.name.contains(QLatin1Char('.'));
          // The two sources differ for a name without a dot: "README" has an empty extension when
          // dropped, but "README" as its extension when picked.
          const QString extension = dropped ? (hasDot ? pickedExtension(file.name) : QString()) : pickedExtension(file.name);
          const QString contentType = brenk::BaseUploadService::getContentType(extension);
          brenk::S3Object object;
          if (dropped) {
            // A dropped file has no other source for its content, so without bytes the attempt
            // ends here, before a record is created.
            if (!file.bytes) throw brenk::StateError(QStringLiteral("Could not read ") + file.name);
            object = co_await brenk::BaseUploadService::uploadBytesToS3(*file.bytes, contentType);
          } else {
            object = co_await brenk::BaseUploadService::uploadToS3(contentType, file);
          }
          std::shared_ptr<brenk::HttpClientWrapper> client = co_await holders->future(brenk::httpClientProvider);
          // The record needs the id of the stored object, so it can be created just after the
          // upload. A dropped name without a dot goes to the documents, whatever
          // isImageUploadName() says about it.
          if (isImageUploadName(file.name) && (!dropped || hasDot)) {
            const AssessmentImagesApi images(client);
            const brenk::Json body = photoUploadBody(assessmentId, file.name, object.id);
            co_await images.create(body);
          } else {
            const AssessmentFilesApi documents(client);
            const brenk::Json body = documentUploadBody(file.name, object.id);
            co_await documents.create(assessmentId, body);
          }
          ++outcome.uploaded;
        } catch (const std::exception& error) {
          const QString text = brenk::errorText(error);
          brenk::logError(QStringLiteral("AssessmentFilesContent: error uploading %1%2: %3")
                              .arg(dropped ? QStringLiteral("dragged file ") : QString(), file.name, text));
          // A later failure overwrites an earlier one, so the outcome carries the last message;
          // the log has one entry per failed file.
          outcome.lastError = text;
        }
      }
      // Runs once after the whole batch, also when some files failed or the widget has gone, so
      // other views learn of the new files.
      notifyFilesChanged(*holders, assessmentId);
    } catch (...) {
      // Reached by whatever the inner handler does not catch, including an exception from the
      // notification. The outcome is then not reported, but the code below still ends the
      // uploading state.
      batchFailed = true;
    }
    if (!self) co_return;
    // Ends the uploading state even in a hidden widget, which would otherwise still be locked when
    // shown again; just the report depends on visibility.
    self->setUploading(false);
    if (!batchFailed && self->isVisible()) reportUploadOutcome(self, outcome);
  }(QPointer<AssessmentFilesContent>(this), container_, assessment_.id, std::move(files), dropped));
}

// Removes the link between assessment and file once the user has confirmed. The address names both
// ids, and as the dialog says, the file itself stays in the library.
void AssessmentFilesContent::removeFile(const brenk::AssessmentFile& file) {
  brenk::spawn([](QPointer<AssessmentFilesContent> self, brenk::ProviderContainer* holders, QString assessmentId,
                  brenk::AssessmentFile file) -> QCoro::Task<> {
    QCoro::Task<bool> asking = DialogUtils::confirm(
        self, QStringLiteral("Remove File"),
        QStringLiteral("Remove \"%1\" from this assessment? The file will stay in your Files library.").arg(libraryDisplayName(file)),
        QStringLiteral("Remove"), brenk::IconGlyph::deleteIcon);
    const bool confirmed = co_await std::move(asking);
    // The dialog can stay open for a long time, so the widget is checked again before the request
    // is sent.
    if (!confirmed || !self || !self->isVisible()) co_return;
    try {
      std::shared_ptr<brenk::HttpClientWrapper> client = co_await readSharedClient(*holders);
      const ServiceCalls calls(client);
      const QString address = calls.url({"assessment", brenk::PathId(assessmentId, "assessment id"), "file", brenk::PathId(file.id, "file id")});
      const brenk::HttpResponse response = co_await calls.del(address, QStringLiteral("deleteAssessmentFile"));
      // A status that does not count as a deletion becomes an exception, so it ends in the same
      // error toast as a failed request.
      if (!deletionActed(response.statusCode)) {
        throw brenk::ApiError(QStringLiteral("Failed to remove file: %1").arg(response.statusCode), QStringLiteral("DELETE_FAILED"),
                              response.body);
      }
      // Announced through the container before the widget is checked, so the other views are
      // updated even if this one has gone during the request.
      notifyFilesChanged(*holders, assessmentId);
      if (self && self->isVisible()) showInfoToast(self, QStringLiteral("File removed from assessment."));
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Failed to remove file: ") + brenk::errorText(error));
    }
  }(QPointer<AssessmentFilesContent>(this), container_, assessment_.id, file));
}

// Follows the same steps as removeFile(), but addresses the image by its own id alone: the image
// is deleted, not merely detached from the assessment. The assessment id is needed just for the
// notification.
void AssessmentFilesContent::deleteImage(const brenk::AssessmentImage& image) {
  brenk::spawn([](QPointer<AssessmentFilesContent> self, brenk::ProviderContainer* holders, QString assessmentId,
                  brenk::AssessmentImage image) -> QCoro::Task<> {
    QCoro::Task<bool> asking = DialogUtils::confirm(
        self, QStringLiteral("Delete Image"),
        QStringLiteral("Are you sure you want to delete \"%1\"?").arg(imageDisplayName(image)), QStringLiteral("Delete"),
        brenk::IconGlyph::deleteIcon);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !self->isVisible()) co_return;
    try {
      std::shared_ptr<brenk::HttpClientWrapper> client = co_await readSharedClient(*holders);
      const AssessmentImagesApi images(client);
      co_await images.remove(image.id);
      notifyFilesChanged(*holders, assessmentId);
      if (self && self->isVisible()) showInfoToast(self, QStringLiteral("Image deleted."));
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Failed to delete image: ") + brenk::errorText(error));
    }
  }(QPointer<AssessmentFilesContent>(this), container_, assessment_.id, image));
}

void AssessmentFilesContent::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers no drop to a widget that did not accept the drag on entry, so this check decides
  // which drags can reach dropEvent().
  if (hasDroppedLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void AssessmentFilesContent::dropEvent(QDropEvent* event) {
  // The mime data belongs to the drag and does not outlast the event, so the files are read here,
  // before the coroutine starts.
  QList<brenk::PickedFile> files = readDroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  uploadFiles(std::move(files), true);
}

void installAssessmentFilesNeighbour() {
  // The workspace gets a factory and can create this view without knowing its class. It has to be
  // installed before the workspace asks for it; the new widget belongs to the parent passed in.
  workspaceNeighbours().assessmentFiles = [](brenk::ProviderContainer& container, const brenk::Assessment& assessment,
                                              QWidget* parent) -> QWidget* {
    return new AssessmentFilesContent(container, assessment, parent);
  };
}

}  // namespace kestrova
