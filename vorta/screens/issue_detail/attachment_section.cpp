/*
 * Lists the files attached to one issue and lets the user add, preview, save and delete them. The
 * section listens to the issue's attachment provider and rebuilds its tiles from the provider's
 * state on each notification. Uploads and deletions go to that provider's notifier, and the list
 * is not touched directly afterwards: it changes when the listener fires. Previews go through the
 * navigation's push function, while saving runs inside the tile and reports in snack bars. The
 * section and each tile keep a busy flag that swaps a button for a progress ring.
 */
#include "vorta/screens/issue_detail/attachment_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/providers/attachment_providers.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/src/vorta_config.h"
#include "vorta/utils/file_type_utils.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr char16_t kAttachGlyph = 0xE226;
constexpr char16_t kDownloadGlyph = 0xE2C4;
constexpr char16_t kDeleteGlyph = 0xE872;
constexpr char16_t kFileGlyph = 0xE24D;

// An upper limit of one minute for the "Saving" bar; download() normally takes it down sooner,
// when the save ends.
constexpr std::chrono::milliseconds kSavingBarLimit{60000};
constexpr std::chrono::milliseconds kSavedBarTime{3000};

// Without a snack bar host for the context, the message is silently dropped.
void showPlainBar(QWidget* context, const QString& text, std::chrono::milliseconds duration) {
  if (SnackBarHost* host = SnackBarHost::of(context)) host->show(text, brenk::themeFor(context).colorScheme.inverseSurface, duration);
}

void hideBar(QWidget* context) {
  if (SnackBarHost* host = SnackBarHost::of(context)) host->dismiss();
}

}  // namespace

char16_t attachmentGlyph(const std::shared_ptr<brenk::S3Object>& object) {
  if (!object) return kFileGlyph;
  return fileKindGlyph(VortaFileTypeUtils::detect(object->contentType, object->key));
}

// ---- Tile

AttachmentTile::AttachmentTile(std::shared_ptr<brenk::AssessmentFile> file, brenk::ScreenNavigation navigation,
                               std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), file_(std::move(file)), navigation_(std::move(navigation)), glyph_(attachmentGlyph(file_->file)) {
  // file must not be null, as the initializers already read it. glyph_ is computed from file_, not
  // from the moved-from parameter, which relies on file_ being declared before glyph_.
  setObjectName(QStringLiteral("attachment_") + file_->id);
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const QColor primary = theme.colorScheme.primary;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 4);
  row->setSpacing(2);

  auto* area = new QWidget(this);
  auto* areaRow = new QHBoxLayout(area);
  areaRow->setContentsMargins(4, 4, 4, 4);
  areaRow->setSpacing(8);
  icon_ = taskGlyphLabel(glyph_, primary, 18, area);
  icon_->setObjectName(QStringLiteral("attachment_icon"));
  areaRow->addWidget(icon_);
  // One of two rings shown during a save: this one takes the icon's place, downloadRing_ that of
  // the download button.
  auto* ring = new brenk::ProgressRing(18, 2, primary, area);
  ring->hide();
  ring_ = ring;
  areaRow->addWidget(ring_);
  auto* name = new brenk::ElidedLabel(area);
  name->setObjectName(QStringLiteral("attachment_name"));
  name->setText(file_->name && !file_->name->isEmpty() ? *file_->name : QStringLiteral("Unnamed file"));
  name->setFont(theme.textTheme.bodySmall.toFont(font()));
  areaRow->addWidget(name, 1);
  // The tap target is given the area and goes into the row in its place, so a click on the icon or
  // the name opens the preview.
  auto* tap = new TapTarget(area, [this](QWidget*) { openPreview(); }, this);
  tap->setObjectName(QStringLiteral("attachment_preview_") + file_->id);
  tap->setToolTip(QStringLiteral("Preview"));
  // Without a stored object the tile still takes clicks, but openPreview() ignores them, so the
  // cursor does not promise an action.
  if (file_->file) tap->setCursor(Qt::PointingHandCursor);
  row->addWidget(tap, 1);

  download_ = taskIconButton(kDownloadGlyph, theme.colorScheme.onSurface, 18, QStringLiteral("Download"),
                             QStringLiteral("attachment_download_") + file_->id, this);
  download_->setEnabled(static_cast<bool>(file_->file));
  connect(download_, &QToolButton::clicked, this, &AttachmentTile::download);
  row->addWidget(download_);
  auto* downloadRing = new brenk::ProgressRing(18, 2, primary, this);
  downloadRing->hide();
  downloadRing_ = downloadRing;
  row->addWidget(downloadRing_);
  QToolButton* remove = taskIconButton(kDeleteGlyph, withAlpha255(theme.colorScheme.onSurface, 140), 18,
                                       QStringLiteral("Delete"), QStringLiteral("attachment_delete_") + file_->id, this);
  connect(remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
  row->addWidget(remove);
}

// Both callbacks in download() end here with false. The enabled state is worked out again from the
// stored object, so a file without one never gets an active button.
void AttachmentTile::setDownloading(bool downloading) {
  downloading_ = downloading;
  icon_->setVisible(!downloading);
  ring_->setVisible(downloading);
  download_->setVisible(!downloading);
  downloadRing_->setVisible(downloading);
  download_->setEnabled(!downloading && file_->file);
}

// Does nothing without a stored object or a push function. The converted item is checked as well,
// since the preview route is opened only with an object to show.
void AttachmentTile::openPreview() {
  if (!file_->file || !navigation_.push) return;
  const FilePreviewItem item = FilePreviewItem::fromAssessmentFile(*file_);
  if (!item.s3Object) return;
  navigation_.push(VortaConfig::of(this).resolve(QStringLiteral("/file-preview")), QVariant::fromValue(item));
}

// The flag is set before the save starts, so another call during it returns at once. An unnamed
// file is offered as "file", although the tile shows "Unnamed file".
void AttachmentTile::download() {
  if (!file_->file || downloading_) return;
  const QString name = file_->name && !file_->name->isEmpty() ? *file_->name : QStringLiteral("file");
  setDownloading(true);
  hideBar(this);
  if (SnackBarHost* host = SnackBarHost::of(this)) {
    host->showBusy(QStringLiteral("Saving ") + name + QStringLiteral("..."), brenk::themeFor(this).colorScheme.inverseSurface,
                   kSavingBarLimit);
  }
  brenk::spawnFor(
      this, saveS3ObjectWithDialog(file_->file, name),
      [this, name](std::optional<QString> path) {
        hideBar(this);
        // No path means nothing was saved, so the busy bar just goes away. The message uses the
        // attachment's name, not the chosen path: "plan.pdf" saved as "copy.pdf" still reads
        // "Saved plan.pdf".
        if (path) showPlainBar(this, QStringLiteral("Saved ") + name, kSavedBarTime);
        setDownloading(false);
      },
      [this](std::exception_ptr error) {
        const QString text = brenk::errorText(error);
        brenk::logError(QStringLiteral("Attachment download failed: ") + text);
        // The busy bar is dismissed before the error is shown; the other way round, the dismissal
        // could take the error down.
        hideBar(this);
        showTaskError(this, QStringLiteral("Save failed: ") + text);
        setDownloading(false);
      });
}

// ---- Section

AttachmentSection::AttachmentSection(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                     QString issueId, QWidget* parent)
    : brenk::AppCard(parent), container_(container), navigation_(std::move(navigation)), issueId_(std::move(issueId)) {
  setObjectName(QStringLiteral("attachment_section_") + issueId_);
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  setPadding(QMargins(16, 16, 16, 16));
  QVBoxLayout* column = contentLayout();
  column->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->addWidget(sectionLabel(QStringLiteral("Attachments"), this));
  header->addStretch(1);
  attach_ = taskIconButton(kAttachGlyph, theme.colorScheme.onSurface, 20, QStringLiteral("Attach file"),
                           QStringLiteral("attachment_attach"), this);
  connect(attach_, &QToolButton::clicked, this, &AttachmentSection::pickAndUpload);
  header->addWidget(attach_);
  auto* ring = new brenk::ProgressRing(18, 2, theme.colorScheme.primary, this);
  ring->setObjectName(QStringLiteral("attachment_uploading"));
  ring->hide();
  ring_ = ring;
  header->addWidget(ring_);
  column->addLayout(header);
  list_ = boxColumn(this);
  column->addWidget(list_->parentWidget());
  // Subscribed last, because showFiles() needs list_ to exist. The callback ignores the state it
  // is given, and showFiles() reads the current one from the container.
  files_ = container_.listen(attachmentProvider(issueId_), this, [this](const auto&) { showFiles(); }, true);
}

// Looked up in the widget tree on each call, so no second list has to be kept in step with the
// rebuilds.
QList<AttachmentTile*> AttachmentSection::tiles() const { return list_->parentWidget()->findChildren<AttachmentTile*>(); }

void AttachmentSection::setUploading(bool uploading) {
  uploading_ = uploading;
  attach_->setVisible(!uploading);
  ring_->setVisible(uploading);
}

// Shows one of four views. The error is tested first, so it wins even if the state also holds a
// value; then no value yet gives a ring, an empty list a note, and otherwise each file a tile.
void AttachmentSection::showFiles() {
  clearLayout(list_);
  QWidget* host = list_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  // Kept in a local because files, the pointer obtained from it, is used until the end of the
  // method.
  const auto state = container_.read(attachmentProvider(issueId_));
  if (state.hasError()) {
    list_->addWidget(styledLabel(QStringLiteral("Failed to load attachments"), theme.textTheme.bodySmall.toFont(font()),
                                 theme.colorScheme.error, host));
    return;
  }
  const AttachmentList* files = state.valueOrNull();
  if (!files) {
    auto* ring = new brenk::ProgressRing(20, 2, theme.colorScheme.primary, host);
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(16, 16, 16, 16);
    centred->addWidget(ring, 0, Qt::AlignCenter);
    list_->addLayout(centred);
    return;
  }
  if (files->isEmpty()) {
    QFont italic = theme.textTheme.bodySmall.toFont(font());
    italic.setItalic(true);
    list_->addWidget(styledLabel(QStringLiteral("No attachments"), italic, withAlpha255(theme.colorScheme.onSurface, 130), host));
    return;
  }
  for (const auto& file : *files) {
    // The tile's constructor dereferences the file, so null entries are skipped.
    if (!file) continue;
    // The delete callback captures the container pointer, the id and the file by value, not the
    // section, so it does not depend on this widget once started.
    brenk::ProviderContainer* holders = &container_;
    const QString issueId = issueId_;
    list_->addWidget(new AttachmentTile(file, navigation_, [holders, issueId, file] {
      brenk::spawn(holders->notifier(attachmentProvider(issueId)).removeAttachment(file));
    }, host));
  }
}

// Static, with all it needs passed in, because the section may be destroyed during either wait.
// self is checked after each one. If the section goes during the upload, only the updates to its
// widgets are skipped.
QCoro::Task<> AttachmentSection::uploadPicked(QPointer<AttachmentSection> self, brenk::ProviderContainer* holders,
                                              QString issueId) {
  auto picking = pickAttachmentFile();
  const std::optional<brenk::PickedFile> picked = co_await std::move(picking);
  if (!picked || !self) co_return;
  self->setUploading(true);
  try {
    auto adding = holders->notifier(attachmentProvider(issueId)).addAttachment(*picked);
    co_await std::move(adding);
  } catch (...) {
    const QString text = brenk::errorText(std::current_exception());
    if (self) showTaskError(self, QStringLiteral("Upload failed: ") + text);
  }
  if (self) self->setUploading(false);
}

void AttachmentSection::pickAndUpload() {
  // Checked here as well as by hiding the button, since this method is public.
  if (uploading_) return;
  brenk::spawn(uploadPicked(QPointer<AttachmentSection>(this), &container_, issueId_));
}

}  // namespace vorta
