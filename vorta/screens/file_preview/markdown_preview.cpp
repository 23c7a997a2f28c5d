/*
 * Downloads a text file, decodes it and renders it as Markdown inside a vertical scroll area. The
 * constructor sets up the view and its theme-based styles, then calls load(), which retry()
 * repeats. The success handler stores the text, hands it to the view and only then calls
 * load_.finish(); the callback given to load_ runs showState() to choose what the frame shows.
 */
#include "vorta/screens/file_preview/markdown_preview.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/file_preview_kind.h"

namespace vorta {

namespace {

// Builds the view's fonts and colours from the theme and base font of the given widget. Inline
// code and code blocks share one fill, which falls back to the plain surface colour when the theme
// leaves the container colour unset.
brenk::MarkdownStyles previewMarkdownStyles(const QWidget* context) {
  const brenk::ThemeData& theme = brenk::themeFor(context);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  const QColor codeFill = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
  brenk::MarkdownStyles styles;
  styles.body = theme.textTheme.bodyMedium.toFont(context->font());
  styles.bodyColor = scheme.onSurface;
  styles.linkColor = scheme.primary;
  styles.blockSpacing = 8;
  // The order matters: the styles are appended from headlineSmall down to titleMedium, each in
  // bold.
  for (const brenk::TextStyle* heading : {&theme.textTheme.headlineSmall, &theme.textTheme.titleLarge, &theme.textTheme.titleMedium}) {
    styles.headings << heading->withWeight(700).toFont(context->font());
  }
  styles.codeBackground = codeFill;
  styles.codeBlockBackground = codeFill;
  return styles;
}

}  // namespace

MarkdownPreview::MarkdownPreview(FilePreviewItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { showState(); emit loadFinished(); }),
      frame_(this, item_, VortaFileType::markdown, previewBadge(item_), [this] { load(); }) {
  setObjectName(QStringLiteral("markdown_preview"));
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("markdown_scroll"));
  // Lets the page follow the viewport's width, so that text wraps; with the horizontal bar off, a
  // wider page could not be scrolled by one.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  view_ = new brenk::MarkdownView(page);
  view_->setObjectName(QStringLiteral("markdown_text"));
  view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
  view_->setStyles(previewMarkdownStyles(this));
  column->addWidget(view_);
  // Takes up the spare height, so a short text stays at the top.
  column->addStretch(1);
  scroll_->setWidget(page);
  frame_.setContent(scroll_);
  load();
}

void MarkdownPreview::load() {
  load_.start();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("File not available"));
    return;
  }
  text_.reset();
  frame_.showLoading();
  load_.run(
      brenk::storedObjectBytes(item_.s3Object),
      [this](QByteArray bytes) {
        text_ = QString::fromUtf8(bytes);  // invalid sequences become U+FFFD
        // An empty file is not an error: text_ then holds an empty string and the view is simply
        // blank.
        view_->setMarkdown(*text_);
        load_.finish();
      },
      [this](std::exception_ptr failure) { load_.fail(QStringLiteral("Failed to load file: ") + brenk::errorText(failure)); });
}

void MarkdownPreview::showState() {
  if (load_.loading()) {
    frame_.showLoading();
  } else if (load_.error()) {
    frame_.showError(*load_.error());
  } else {
    frame_.showContent();
  }
}

}  // namespace vorta
