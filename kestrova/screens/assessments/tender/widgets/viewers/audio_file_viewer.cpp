/*
 * Shows an audio file as a toolbar, a type tile, its name and a stack holding one of four pages:
 * loading, error, player or blank. load() drops the old player bar, requests a signed address for
 * the stored object and builds a new bar from it. refresh() is the one place that chooses the
 * page, judging by the load state and by whether a bar exists, so load() has to keep both correct.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"

namespace kestrova {
namespace {

constexpr char16_t kAudioDownloadGlyph = 0xE2C4;
constexpr int kPlayerWidth = 500;

}  // namespace

AudioFileViewer::AudioFileViewer(FileViewerItem item, std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), load_(this, [this] { refresh(); emit loadFinished(); }) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);

  auto* body = new QWidget(this);
  auto* content = new QVBoxLayout(body);
  content->setAlignment(Qt::AlignCenter);
  content->setSpacing(16);
  content->addWidget(makeFileTypeTile(fileTypeIconGlyph(SupportedFileType::audio), fileTypeColor(SupportedFileType::audio), body), 0,
                     Qt::AlignHCenter);
  name_ = new QLabel(body);
  name_->setFont(theme.textTheme.titleMedium.withWeight(600).toFont(font()));
  name_->setAlignment(Qt::AlignCenter);
  name_->setWordWrap(true);
  content->addWidget(name_);

  player_ = new QStackedWidget(body);
  player_->setFixedWidth(kPlayerWidth);
  player_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
  loadingCard_ = makeAudioLoadingCard(player_);
  errorCard_ = new AudioErrorCard(player_);
  empty_ = new QWidget(player_);
  // The cast gives the braced list a single element type, without which the loop would not
  // compile.
  for (QWidget* page : {loadingCard_, static_cast<QWidget*>(errorCard_), empty_}) player_->addWidget(page);
  content->addWidget(player_, 0, Qt::AlignHCenter);
  // Without a download action no button is created, and downloadButton() returns null.
  if (onDownload) {
    download_ = new QPushButton(brenk::iconFontIcon(kAudioDownloadGlyph, theme.colorScheme.onPrimary, 18), tr("Download File"), body);
    download_->setProperty("buttonKind", QStringLiteral("filled"));
    connect(download_, &QPushButton::clicked, this, [onDownload = std::move(onDownload)] { onDownload(); });
    content->addWidget(download_, 0, Qt::AlignHCenter);
  }
  column->addWidget(body, 1);
  // Runs last because refresh() writes to the toolbar, the name label and the stacked pages, which
  // must all exist by then.
  load();
}

void AudioFileViewer::setItem(FileViewerItem item) {
  // Compared before the move below overwrites the old id. The same id starts no load, so a playing
  // bar is kept.
  const bool otherItem = item.id != item_.id;
  item_ = std::move(item);
  if (otherItem) load();
}

void AudioFileViewer::load() {
  // Started before the key is checked, so that a missing key is reported as the failure of this
  // load.
  load_.start();
  url_.reset();
  if (bar_) {
    player_->removeWidget(bar_);
    bar_->deleteLater();  // the bar disposes its player with itself
    // Deletion is deferred, so the pointer is cleared now; otherwise refresh() could select a bar
    // that is about to go.
    bar_ = nullptr;
  }
  // Without a stored object or with an empty key there is nothing to sign, so the load fails
  // without a request.
  if (!item_.s3Object || item_.s3Object->key.isEmpty()) {
    load_.fail(QStringLiteral("Audio file not available"));
    return;
  }
  refresh();
  load_.run(
      brenk::BaseUploadService::getSignedUrl(item_.s3Object->key),
      [this](const QString& url) {
        url_ = url;
        // The bar has to be in the stack before the load finishes, since refresh() shows the blank
        // page when bar_ is null.
        bar_ = new AudioPlayerBar(url, player_);
        player_->addWidget(bar_);
        load_.finish();
      },
      [this](std::exception_ptr failure) { load_.fail(QStringLiteral("Failed to load audio: ") + brenk::errorText(failure)); });
}

void AudioFileViewer::refresh() {
  toolbar_->setOptions({item_.id, item_.name, QStringLiteral("Audio"), SupportedFileType::audio, fileExtensionLabel(item_, QStringLiteral("audio"))});
  name_->setText(item_.name.value_or(QStringLiteral("Audio file")));
  // The order sets the priority: loading hides an earlier error, and an error wins over a bar.
  if (load_.loading()) {
    shown_ = Shown::loading;
    player_->setCurrentWidget(loadingCard_);
  } else if (load_.error()) {
    shown_ = Shown::error;
    errorCard_->setText(*load_.error());
    player_->setCurrentWidget(errorCard_);
  } else if (bar_) {
    shown_ = Shown::player;
    player_->setCurrentWidget(bar_);
  } else {
    shown_ = Shown::nothing;
    player_->setCurrentWidget(empty_);
  }
}

}  // namespace kestrova
