/*
 * Builds a fixed card for a file that cannot be previewed. The constructor does all the work: it
 * detects the type and the extension once, then uses both for the toolbar and for the card below
 * it. Nothing is updated afterwards, so another file needs another viewer. The tile and the
 * extension label are free functions, usable without the viewer.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"

namespace kestrova {
namespace {

constexpr char16_t kDownloadGlyph = 0xE2C4;

// Paints a rounded square in a faint tint of its colour, with the glyph in the full colour on top.
class FileTypeTile final : public QWidget {
 public:
  FileTypeTile(char16_t glyph, QColor color, QWidget* parent) : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
    setFixedSize(80, 80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A copy is faded to 10% opacity, because color_ itself is still needed at full strength for
    // the icon.
    QColor fill = color_;
    fill.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 16, 16);
    const QPixmap icon = brenk::iconFontIcon(glyph_, color_, 40).pixmap(40, 40);
    // Centres the 40 px icon: (80 - 40) / 2 leaves 20 px on each side.
    painter.drawPixmap((width() - 40) / 2, (height() - 40) / 2, icon);
  }

 private:
  char16_t glyph_;
  QColor color_;
};

}  // namespace

QWidget* makeFileTypeTile(char16_t glyph, const QColor& color, QWidget* parent) { return new FileTypeTile(glyph, color, parent); }

// A key of "docs/Plan.PDF" gives "pdf" and "a.tar.gz" gives "gz". The name counts only when there
// is no stored object: a key without a dot gives the fallback even if the name has an extension. A
// source ending in a dot gives an empty label.
QString fileExtensionLabel(const FileViewerItem& item, const QString& fallback) {
  const QString source = item.s3Object ? item.s3Object->key : item.name.value_or(QString());
  const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? fallback : source.mid(dot + 1).toLower();
}

UnsupportedFileViewer::UnsupportedFileViewer(FileViewerItem item, std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
  // Both stay unset for a file without a stored object, which leaves detection with the name
  // alone.
  std::optional<QString> contentType;
  std::optional<QString> key;
  if (item_.s3Object) {
    contentType = item_.s3Object->contentType;
    key = item_.s3Object->key;
  }
  type_ = FileTypeUtils::detect(item_.name, contentType, key);
  // Worked out from item_, since `item` has been moved from by now. The toolbar badge and the chip
  // share this text, "file" when there is no extension.
  extension_ = fileExtensionLabel(item_, QStringLiteral("file"));
  const brenk::ThemeData& theme = brenk::currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  FileViewerToolbarOptions options;
  options.fileId = item_.id;
  options.fileName = item_.name;
  options.fallbackTitle = QStringLiteral("File");
  options.fileType = type_;
  options.badgeText = extension_;
  toolbar_ = new FileViewerToolbar(options, this);
  column->addWidget(toolbar_);

  auto* body = new QWidget(this);
  auto* card = new QVBoxLayout(body);
  card->setAlignment(Qt::AlignCenter);
  card->setSpacing(12);
  card->addWidget(makeFileTypeTile(fileTypeIconGlyph(type_), fileTypeColor(type_), body), 0, Qt::AlignHCenter);
  auto* name = new QLabel(item_.name.value_or(QStringLiteral("Unknown file")), body);
  name->setFont(theme.textTheme.titleMedium.withWeight(600).toFont(font()));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  card->addWidget(name);
  auto* chip = new brenk::AppChip(extension_, body);
  chip->setObjectName(QStringLiteral("extensionChip"));
  chip->setFocusPolicy(Qt::NoFocus);
  card->addWidget(chip, 0, Qt::AlignHCenter);
  auto* notice = new QLabel(tr("Preview not available for this file type"), body);
  notice->setAlignment(Qt::AlignCenter);
  card->addWidget(notice);
  auto* hint = new QLabel(tr("Download the file to view it in an external application"), body);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  hint->setProperty("textRole", QStringLiteral("secondary"));
  card->addWidget(hint);
  // Without an action no button is made and download_ stays null, so callers of downloadButton()
  // must check it.
  if (onDownload) {
    download_ = new QPushButton(brenk::iconFontIcon(kDownloadGlyph, theme.colorScheme.onPrimary, 18), tr("Download File"), body);
    download_->setProperty("buttonKind", QStringLiteral("filled"));
    // The action is moved into the handler, which can call it unchecked because an empty one never
    // gets past the test above.
    connect(download_, &QPushButton::clicked, this, [onDownload = std::move(onDownload)] { onDownload(); });
    card->addWidget(download_, 0, Qt::AlignHCenter);
  }
  // The stretch gives the card all the height the toolbar leaves, and its content is centred in
  // that space.
  column->addWidget(body, 1);
}

}  // namespace kestrova
