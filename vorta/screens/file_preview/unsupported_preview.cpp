/*
 * Builds a fixed page for files without a viewer: the toolbar, then a centred block with icon,
 * name, notice and download button. It reads no file contents and saves nothing itself: a click
 * calls the function passed in, and the owner reports progress back through setDownloading. Button
 * and progress ring are two pages of one small stack.
 */
#include "vorta/screens/file_preview/unsupported_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/screens/file_preview/preview_toolbar.h"
#include "vorta/utils/file_preview_kind.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {
constexpr char16_t kUnsupportedDownloadGlyph = 0xE2C4;  // download
}  // namespace

UnsupportedPreview::UnsupportedPreview(const FilePreviewItem& item, VortaFileType kind, std::function<void()> download, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("unsupported_preview"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new PreviewToolbar(item, kind, previewBadge(item), this);
  column->addWidget(toolbar_);

  auto* block = new QWidget(this);
  block->setMaximumWidth(420);
  auto* inner = new QVBoxLayout(block);
  inner->setContentsMargins(24, 24, 24, 24);
  inner->setSpacing(0);
  // Alpha 120 of 255 is about 47 %, fainter than the notice below with 170, about 67 %.
  auto* icon = taskGlyphLabel(fileKindGlyph(kind), withAlpha255(scheme.onSurface, 120), 56, block);
  icon->setObjectName(QStringLiteral("unsupported_icon"));
  icon->setProperty("glyph", static_cast<int>(fileKindGlyph(kind)));
  inner->addWidget(icon, 0, Qt::AlignHCenter);
  inner->addSpacing(12);
  auto* name = new QLabel(item.name, block);
  name->setObjectName(QStringLiteral("unsupported_name"));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  name->setFont(theme.textTheme.titleMedium.toFont(font()));
  // Limits the wrapped name to two lines; with a line spacing of 20 that is 20 × 2 + 2 = 42 px.
  // The font must be set before this, because the limit is measured from it.
  name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
  inner->addWidget(name);
  inner->addSpacing(16);
  auto* notice = new QLabel(QStringLiteral("Preview not available for this file type"), block);
  notice->setObjectName(QStringLiteral("unsupported_notice"));
  notice->setAlignment(Qt::AlignCenter);
  notice->setWordWrap(true);
  notice->setFont(theme.textTheme.bodyMedium.toFont(font()));
  notice->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(scheme.onSurface, 170).name(QColor::HexArgb)));
  inner->addWidget(notice);
  inner->addSpacing(16);
  downloadFace_ = new QStackedWidget(block);
  download_ = new QPushButton(brenk::iconFontIcon(kUnsupportedDownloadGlyph, scheme.onPrimary, 18), QStringLiteral("Download"), downloadFace_);
  download_->setObjectName(QStringLiteral("unsupported_download"));
  download_->setProperty("buttonKind", QStringLiteral("filled"));
  // The connection keeps the function, so whatever it captures must live as long as this page can
  // be clicked. An empty function makes the click do nothing.
  connect(download_, &QPushButton::clicked, this, [download = std::move(download)] {
    if (download) download();
  });
  // The button must be added first: setDownloading counts on index 0 for the button and 1 for the
  // ring.
  downloadFace_->addWidget(download_);
  auto* busy = new QWidget(downloadFace_);
  auto* busyRow = new QVBoxLayout(busy);
  busyRow->addWidget(new brenk::ProgressRing(16, 2, scheme.primary, busy), 0, Qt::AlignCenter);
  downloadFace_->addWidget(busy);
  // The stack's size hint covers its largest page, so at a fixed size the block does not jump when
  // the ring replaces the button.
  downloadFace_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  inner->addWidget(downloadFace_, 0, Qt::AlignHCenter);

  // The block takes the width it is given, up to 420 px, centred.
  auto* across = new QHBoxLayout;
  across->addStretch(1);
  // Stretch 100 against 1 on each side gives the block nearly all of a narrow page, about 294 of
  // 300 px. On a wide page the 420 px maximum holds and the side stretches share the rest.
  across->addWidget(block, 100);
  across->addStretch(1);
  column->addStretch(1);
  column->addLayout(across);
  column->addStretch(1);
}

void UnsupportedPreview::setDownloading(bool downloading) {
  downloadFace_->setCurrentIndex(downloading ? 1 : 0);
  // A disabled button also ignores click() from code, so no second download starts from here while
  // one runs.
  download_->setEnabled(!downloading);
}

}  // namespace vorta
