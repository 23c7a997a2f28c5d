#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"

namespace kestrova {
namespace {

constexpr char16_t kAudioDownloadGlyph = 0xE2C4;
constexpr char16_t kAudioErrorGlyph = 0xE001;
constexpr int kPlayerWidth = 500;

}  // namespace

AudioFileViewer::AudioFileViewer(FileViewerItem item, std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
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
  auto* loading = new brenk::AppCard(player_);
  loading->setPadding(QMargins(16, 16, 16, 16));
  auto* loadingRow = new QHBoxLayout();
  loadingRow->addWidget(new brenk::ProgressRing(24, 2.5, theme.colorScheme.primary, loading));
  loadingRow->addWidget(new QLabel(tr("Loading audio..."), loading), 1);
  loading->contentLayout()->addLayout(loadingRow);
  loadingCard_ = loading;
  auto* failed = new brenk::AppCard(player_);
  failed->setPadding(QMargins(16, 16, 16, 16));
  auto* errorRow = new QHBoxLayout();
  auto* errorIcon = new QLabel(failed);
  errorIcon->setPixmap(brenk::iconFontIcon(kAudioErrorGlyph, theme.colorScheme.error, 22).pixmap(22, 22));
  errorLabel_ = new QLabel(failed);
  errorLabel_->setWordWrap(true);
  QPalette errorPalette = errorLabel_->palette();
  errorPalette.setColor(QPalette::WindowText, theme.colorScheme.error);
  errorLabel_->setPalette(errorPalette);
  errorRow->addWidget(errorIcon);
  errorRow->addWidget(errorLabel_, 1);
  failed->contentLayout()->addLayout(errorRow);
  errorCard_ = failed;
  empty_ = new QWidget(player_);
  for (QWidget* page : {loadingCard_, errorCard_, empty_}) player_->addWidget(page);
  content->addWidget(player_, 0, Qt::AlignHCenter);
  if (onDownload) {
    download_ = new QPushButton(brenk::iconFontIcon(kAudioDownloadGlyph, theme.colorScheme.onPrimary, 18), tr("Download File"), body);
    download_->setProperty("buttonKind", QStringLiteral("filled"));
    connect(download_, &QPushButton::clicked, this, [onDownload = std::move(onDownload)] { onDownload(); });
    content->addWidget(download_, 0, Qt::AlignHCenter);
  }
  column->addWidget(body, 1);
  load();
}

void AudioFileViewer::setItem(FileViewerItem item) {
  const bool otherItem = item.id != item_.id;
  item_ = std::move(item);
  if (otherItem) load();
}

void AudioFileViewer::load() {
  ++generation_;
  url_.reset();
  if (bar_) {
    player_->removeWidget(bar_);
    bar_->deleteLater();  // the bar disposes its player with itself
    bar_ = nullptr;
  }
  if (!item_.s3Object || item_.s3Object->key.isEmpty()) {
    loading_ = false;
    error_ = QStringLiteral("Audio file not available");
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  refresh();
  brenk::spawn(sign(item_.s3Object->key, generation_));
}

QCoro::Task<> AudioFileViewer::sign(QString key, quint64 generation) {
  QPointer<AudioFileViewer> self(this);
  std::optional<QString> url;
  std::optional<QString> failure;
  try {
    QCoro::Task<QString> pending = brenk::BaseUploadService::getSignedUrl(key);
    url = co_await std::move(pending);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self || generation != generation_) co_return;
  loading_ = false;
  if (failure) {
    error_ = QStringLiteral("Failed to load audio: ") + *failure;
  } else {
    url_ = url;
    bar_ = new AudioPlayerBar(*url_, player_);
    player_->addWidget(bar_);
  }
  refresh();
  emit loadFinished();
}

void AudioFileViewer::refresh() {
  FileViewerToolbarOptions options;
  options.fileId = item_.id;
  options.fileName = item_.name;
  options.fallbackTitle = QStringLiteral("Audio");
  options.fileType = SupportedFileType::audio;
  options.badgeText = fileExtensionLabel(item_, QStringLiteral("audio"));
  toolbar_->setOptions(options);
  name_->setText(item_.name.value_or(QStringLiteral("Audio file")));
  if (loading_) {
    shown_ = Shown::loading;
    player_->setCurrentWidget(loadingCard_);
  } else if (error_) {
    shown_ = Shown::error;
    errorLabel_->setText(*error_);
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
