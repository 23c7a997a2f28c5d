/*
 * Lists a project's files, or in scoped mode the attachments under one issue, and lets the user
 * preview, save and add files. FilesTab picks its mode from scopeIssueId_, subscribes to the
 * matching provider and builds one FileRow per entry. A row works on its own copy of the entry:
 * storedObjectOf decides whether it can be opened or saved, and busy_ blocks both while a save
 * runs. Uploading is a coroutine that reports by message, while the list changes when the
 * subscription delivers a value.
 */
#include "vorta/screens/project/tabs/files_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/attachment_providers.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_files_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/src/vorta_config.h"
#include "vorta/utils/file_size_text.h"
#include "vorta/utils/file_type_utils.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// A code point in Unicode's private use area, so it shows as an icon only in a font that defines
// it.
constexpr char16_t kFileRowDownloadGlyph = 0xE2C4;

// A set file wins even when its own object is null; the image is not tried then. Callers read null
// as "nothing stored", which leaves the row without preview and download.
std::shared_ptr<brenk::S3Object> storedObjectOf(const ProjectFileEntry& entry) {
  if (entry.file) return entry.file->file;
  if (entry.image) return entry.image->image;
  return nullptr;
}

// The kind comes from the stored object's content type and storage key, not from the name shown in
// the row.
VortaFileType entryKind(const ProjectFileEntry& entry) {
  const auto stored = storedObjectOf(entry);
  if (!stored) return VortaFileTypeUtils::detect(std::nullopt, std::nullopt);
  return VortaFileTypeUtils::detect(stored->contentType, stored->key);
}

// Picks one file, attaches it to the scope issue and reloads the project's issues: the picked
// file's name, or none when the picker was cancelled.
QCoro::Task<std::optional<QString>> attachToScopeIssue(brenk::ProviderContainer* container, QString projectId, QString issueId) {
  // projectId and issueId are taken by value so that they live in the coroutine frame across the
  // awaits; the container is a raw pointer and has to outlive them.
  std::optional<brenk::PickedFile> picked = co_await pickAttachmentFile();
  if (!picked) co_return std::nullopt;
  const QString name = picked->name;
  // The attachment has to be added before the issues reload, or the reload could miss it. An
  // exception here skips the reload and goes to the caller.
  co_await container->notifier(attachmentProvider(issueId)).addAttachment(std::move(*picked));
  co_await container->notifier(issueProvider(projectId)).refresh();
  co_return name;
}

}  // namespace

std::optional<FilePreviewItem> previewItemOf(const ProjectFileEntry& entry) {
  if (entry.file) return FilePreviewItem::fromAssessmentFile(*entry.file);
  if (entry.image) return FilePreviewItem::fromAssessmentImage(*entry.image);
  return std::nullopt;
}

// parent must not be null, since its theme and font are read here. The box is the text colour at
// alpha 30 of 255, about 12%, and HexArgb carries that alpha into the style sheet.
QLabel* fileOwnerChip(const QString& label, bool ofIssue, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const QColor color = semanticEntry(parent, ofIssue ? 2 : 3);  // blue, violet
  auto* chip = new QLabel(label, parent);
  chip->setObjectName(QStringLiteral("file_owner_chip"));
  chip->setFont(theme.textTheme.labelSmall.withWeight(600).toFont(parent->font()));
  chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 6px; }")
                          .arg(color.name(QColor::HexArgb), withAlpha255(color, 30).name(QColor::HexArgb)));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

FileRow::FileRow(ProjectFileEntry entry, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("file_row"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  const auto stored = storedObjectOf(entry_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 2, 12, 2);
  card_ = new brenk::AppCard(this);
  card_->setPadding(QMargins(12, 8, 12, 8));
  card_->setInteractive(bool(stored));
  outer->addWidget(card_);
  auto* line = new QWidget(card_);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  card_->contentLayout()->addWidget(line);

  // setBusy chooses the page by index, 0 for the icon and 1 for the ring, so the two addWidget
  // calls must keep their order. The fixed 24 px box stops the row from shifting when they swap.
  leading_ = new QStackedWidget(line);
  leading_->setFixedSize(24, 24);
  auto* icon = taskGlyphLabel(fileKindGlyph(entryKind(entry_)), withAlpha255(scheme.onSurface, 160), 24, leading_);
  icon->setObjectName(QStringLiteral("file_kind_icon"));
  icon->setProperty("glyph", static_cast<int>(fileKindGlyph(entryKind(entry_))));
  leading_->addWidget(icon);
  auto* ringBox = new QWidget(leading_);
  auto* ringRow = new QVBoxLayout(ringBox);
  ringRow->setContentsMargins(0, 0, 0, 0);
  ringRow->addWidget(new brenk::ProgressRing(18, 2, scheme.primary, ringBox), 0, Qt::AlignCenter);
  leading_->addWidget(ringBox);
  row->addWidget(leading_);
  row->addSpacing(12);

  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  auto* name = new brenk::ElidedLabel(entry_.name(), line);
  name->setObjectName(QStringLiteral("file_name"));
  name->setFont(theme.textTheme.bodyMedium.toFont(font()));
  words->addWidget(name);
  auto* second = new QHBoxLayout;
  second->setSpacing(0);
  second->addWidget(fileOwnerChip(entry_.source, bool(entry_.issue), line));
  const QString meta = metaText();
  if (!meta.isEmpty()) {
    second->addSpacing(8);
    meta_ = new brenk::ElidedLabel(meta, line);
    meta_->setObjectName(QStringLiteral("file_meta"));
    meta_->setFont(theme.textTheme.labelSmall.toFont(font()));
    QPalette palette = meta_->palette();
    palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 140));
    meta_->setPalette(palette);
    second->addWidget(meta_, 1);
  } else {
    second->addStretch(1);
  }
  words->addLayout(second);
  row->addLayout(words, 1);

  // download_ stays null for an entry with no stored object, which is why setBusy tests it.
  if (stored) {
    download_ = taskIconButton(kFileRowDownloadGlyph, scheme.onSurfaceVariant, 20, QStringLiteral("Download"), QStringLiteral("file_download"), line);
    connect(download_, &QToolButton::clicked, this, [this] { save(); });
    row->addWidget(download_);
  }
  connect(card_, &brenk::AppCard::tapped, this, [this] { openPreview(); });
}

// Unknown parts are left out before joining, so the dot appears only between two of them: a type
// without a size gives plain "image/png".
QString FileRow::metaText() const {
  const auto stored = storedObjectOf(entry_);
  if (!stored) return {};
  QStringList parts;
  if (stored->contentType && !stored->contentType->isEmpty()) parts << *stored->contentType;
  if (const auto size = fileSizeText(stored->size)) parts << *size;
  return parts.join(QStringLiteral(" \u00B7 "));
}

void FileRow::openPreview() {
  // This method is public, so it checks these conditions itself instead of relying on the card
  // being non-interactive.
  if (busy_ || !storedObjectOf(entry_)) return;
  const std::optional<FilePreviewItem> item = previewItemOf(entry_);
  if (!item || !item->s3Object || !navigation_.push) return;
  navigation_.push(VortaConfig::of(this).resolve(QStringLiteral("/file-preview")), QVariant::fromValue(*item));
}

void FileRow::save() {
  const auto stored = storedObjectOf(entry_);
  // A second call while a save runs is dropped here, so a row has at most one save under way.
  if (!stored || busy_) return;
  const QString name = entry_.name();
  setBusy(true);
  brenk::spawnFor(
      this, saveS3ObjectWithDialog(stored, name),
      [this, name](std::optional<QString> path) {
        // Without a path there is no message, yet the row is still released below.
        if (path) showTaskMessage(this, QStringLiteral("Saved ") + name);
        setBusy(false);
      },
      [this](std::exception_ptr failure) {
        const QString error = brenk::errorText(failure);
        brenk::logError(QStringLiteral("Failed to save file: ") + error);
        showTaskError(this, QStringLiteral("Save failed: ") + error);
        // Needed on failure too: with busy_ left true, save and openPreview would return at once
        // from then on.
        setBusy(false);
      });
}

void FileRow::setBusy(bool busy) {
  busy_ = busy;
  leading_->setCurrentIndex(busy ? 1 : 0);
  if (download_) download_->setEnabled(!busy);
  // The stored object is tested again so that the end of a save cannot make a row without one
  // tappable.
  card_->setInteractive(!busy && storedObjectOf(entry_));
}

FilesTab::FilesTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId, QString scopeIssueId,
                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      scopeIssueId_(std::move(scopeIssueId)),
      body_(*this) {
  setObjectName(QStringLiteral("files_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto show = [this](const auto& value) { showValue(value); };
  // An empty scope id selects project mode; leaving here keeps upload_ null, which the other
  // methods read as "no button".
  if (scopeIssueId_.isEmpty()) {
    watch_ = container.listen(projectFilesProvider(projectId_), this, show, true);
    return;
  }
  watch_ = container.listen(scopedAttachmentsProvider(ScopedAttachmentsKey{projectId_, scopeIssueId_}), this, show, true);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  upload_ = new QPushButton(brenk::iconFontIcon(projectglyphs::upload, scheme.onPrimaryContainer, 20), QStringLiteral("Upload"), this);
  upload_->setObjectName(QStringLiteral("upload_project_file_") + projectId_);
  upload_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 16px; padding: 14px 20px; "
                                        "font-weight: 600; }")
                             .arg(scheme.primaryContainer.name(QColor::HexArgb), scheme.onPrimaryContainer.name(QColor::HexArgb)));
  connect(upload_, &QPushButton::clicked, this, [this] { uploadScoped(); });
  placeUpload();
}

// Searches the current body alone, so the result is empty while the loading, error or empty view
// shows.
QList<FileRow*> FilesTab::rows() const {
  QWidget* current = body_.current();
  return current ? current->findChildren<FileRow*>() : QList<FileRow*>();
}

void FilesTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeUpload();
}

// The button floats outside the layout, so it is placed by hand, 16 px from the right and bottom
// edges: in an 800 x 600 tab a 120 x 48 button goes to (664, 536). raise() is needed because a
// body created later would otherwise cover it.
void FilesTab::placeUpload() {
  if (!upload_) return;
  upload_->adjustSize();
  upload_->move(width() - upload_->width() - 16, height() - upload_->height() - 16);
  upload_->raise();
}

// showValueBody has several early returns; this wrapper makes sure the button is placed again
// after whichever one is taken.
void FilesTab::showValue(const brenk::AsyncValue<QList<ProjectFileEntry>>& value) {
  showValueBody(value);
  placeUpload();
}

void FilesTab::showValueBody(const brenk::AsyncValue<QList<ProjectFileEntry>>& value) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  if (value.isLoading()) {
    body_.showLoading();
    return;
  }
  if (value.hasError()) {
    body_.showError(QStringLiteral("Failed to load files: ") + value.errorText(), QStringLiteral("files_error"));
    return;
  }
  const QList<ProjectFileEntry>* entries = value.valueOrNull();
  if (!entries) return;
  if (entries->isEmpty()) {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("files_empty"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(taskGlyphLabel(projectglyphs::folderOpen, withAlpha255(scheme.onSurface, 120), 48, view), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* label = new QLabel(QStringLiteral("No files yet."), view);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    body_.show(view, QStringLiteral("empty"));
    return;
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("files_list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  auto* column = new QVBoxLayout(list);
  // With the button present the bottom margin grows from 8 to 80, so the last row can be scrolled
  // clear of it: a 16 px gap plus 64 px for the button.
  column->setContentsMargins(0, 8, 0, upload_ ? 80 : 8);
  column->setSpacing(0);
  for (const ProjectFileEntry& entry : *entries) column->addWidget(new FileRow(entry, navigation_, list));
  column->addStretch(1);
  scroll->setWidget(list);
  body_.show(scroll, QStringLiteral("list"));
}

// Call it in scoped mode, where scopeIssueId_ names the issue to attach to. A cancelled picker
// returns no name and ends without a message.
void FilesTab::uploadScoped() {
  brenk::spawnFor(
      this, attachToScopeIssue(&container_, projectId_, scopeIssueId_),
      [this](std::optional<QString> name) {
        if (name) showTaskMessage(this, QStringLiteral("Uploaded ") + *name);
      },
      [this](std::exception_ptr failure) {
        const QString error = brenk::errorText(failure);
        brenk::logError(QStringLiteral("Failed to upload file: ") + error);
        showTaskError(this, QStringLiteral("Upload failed: ") + error);
      });
}

void installFilesTab() {
  setProjectTabFactory(QStringLiteral("tab_files"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new FilesTab(*c.container, c.navigation, c.projectId, c.scopeIssueId, parent);
  });
}

}  // namespace vorta
