/*
 * Draws the bar above a viewer from one set of options and hosts the controls that the viewer
 * supplies. New options, a theme change and a font change all lead to refresh(), which derives
 * icon, title and badge afresh from options_ and the current theme. The background and the bottom
 * line are painted by the bar itself, and setActions() handles the controls separately from the
 * options.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/elided_label.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {
FileViewerToolbar::FileViewerToolbar(FileViewerToolbarOptions options, QWidget* parent)
    : QFrame(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("fileViewerToolbar"));
  setAutoFillBackground(false);
  row_ = new QHBoxLayout(this);
  // The bottom margin is one pixel larger than the top one, which leaves room for the line that
  // paintEvent() draws in the last pixel row.
  row_->setContentsMargins(12, 8, 12, 9);
  row_->setSpacing(8);
  typeIcon_ = new QToolButton(this);
  typeIcon_->setAutoRaise(true);
  typeIcon_->setCursor(Qt::PointingHandCursor);
  typeIcon_->setIconSize(QSize(22, 22));
  typeIcon_->setToolTip(tr("Copy file UID"));
  connect(typeIcon_, &QToolButton::clicked, this, &FileViewerToolbar::copyFileId);
  title_ = new ElidedLabel(this);
  // With an ignored width hint a long file name cannot widen the bar; the title takes the space
  // left over, down to 40 pixels.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title_->setMinimumWidth(40);
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("fileViewerBadge"));
  row_->addWidget(typeIcon_);
  row_->addWidget(title_, 1);
  row_->addWidget(badge_);
  // Where the row is too narrow for all of them the controls wrap onto further lines rather
  // than being squeezed.
  actionsBox_ = new QWidget(this);
  actionsBox_->setObjectName(QStringLiteral("fileViewerActions"));
  actionsFlow_ = new brenk::FlowLayout(8, 4, actionsBox_);
  row_->addWidget(actionsBox_);
  // refresh() writes to the icon, title and badge, so it can run only once they exist.
  refresh();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &FileViewerToolbar::refresh);
}

void FileViewerToolbar::setOptions(FileViewerToolbarOptions options) {
  options_ = std::move(options);
  refresh();
}

void FileViewerToolbar::setActions(const QList<QWidget*>& actions) {
  for (QWidget* old : actions_) {
    // Controls that are also in the new list survive. The others are deleted later, from the event
    // loop, so a control may replace the list from its own click handler.
    if (!actions.contains(old)) old->deleteLater();
  }
  // All old controls leave the layout first, so one that is kept is not entered twice and takes
  // its new position.
  for (QWidget* old : actions_) actionsFlow_->removeWidget(old);
  actions_ = actions;
  for (QWidget* action : actions_) {
    action->setParent(actionsBox_);
    actionsFlow_->addWidget(action);
    actionsFlow_->setAlignment(action, Qt::AlignVCenter);
    // Qt hides a widget when it gets a new parent, so each control has to be shown again.
    action->show();
  }
}

// The fallback applies only when the name is absent; a name that is present but empty is used as
// it is.
QString FileViewerToolbar::titleText() const { return options_.fileName ? *options_.fileName : options_.fallbackTitle; }

std::optional<QString> FileViewerToolbar::badgeShown() const {
  if (!options_.badgeText) return std::nullopt;
  return options_.badgeText->toUpper();
}

void FileViewerToolbar::copyFileId() {
  // Without an id the clipboard keeps its contents and no toast appears.
  if (options_.fileId.isEmpty()) return;
  QGuiApplication::clipboard()->setText(options_.fileId);
  showInfoToast(this, QStringLiteral("Copied file UID: ") + options_.fileId);
}

void FileViewerToolbar::refresh() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor color = fileTypeColor(options_.fileType);
  typeIcon_->setIcon(brenk::iconFontIcon(fileTypeIconGlyph(options_.fileType), color, 22));
  title_->setFont(theme.textTheme.titleSmall.withWeight(600).toFont(font()));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, theme.colorScheme.onSurface);
  title_->setPalette(titlePalette);
  const QString title = titleText();
  title_->setText(title);
  title_->setToolTip(title);
  if (const auto badge = badgeShown()) {
    badge_->setText(*badge);
    badge_->setFont(theme.textTheme.labelSmall.withWeight(600).toFont(font()));
    badge_->setStyleSheet(QStringLiteral("QLabel#fileViewerBadge { color: %1; background: %2; border-radius: 4px; padding: 2px 6px; }")
                              .arg(theme.colorScheme.onSurfaceVariant.name(), theme.colorScheme.surfaceContainerHighest.name()));
    badge_->show();
  } else {
    badge_->hide();
  }
  // The bar's own background and line also depend on the theme, so the bar needs a repaint besides
  // the changes to its children.
  update();
}

void FileViewerToolbar::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QPainter painter(this);
  painter.fillRect(rect(), theme.colorScheme.surface);
  painter.fillRect(QRect(0, height() - 1, width(), 1), theme.dividerColor);
}

void FileViewerToolbar::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // The title and badge fonts are derived from the bar's font. refresh() sets fonts on those
  // children only, so it does not trigger this event for the bar again.
  if (event->type() == QEvent::FontChange) refresh();
}

}  // namespace kestrova
