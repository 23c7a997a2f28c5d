/*
 * Lays out an account form beside a gradient message panel and switches between one and two panes
 * as its own width changes. The constructor builds both panes once; after that resizeEvent calls
 * apply only when the width crosses the limit, and apply shows or hides the panel, changes insets
 * and the form's maximum width, and announces the new mode through wideChanged.
 */
#include "kestrova/screens/auth/account_page_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"

namespace kestrova {

AccountPageFrame::AccountPageFrame(QWidget* form, QWidget* panelContent, Widths widths, bool scrollBars, QWidget* parent)
    : QWidget(parent), form_(form), widths_(widths) {
  setObjectName(QStringLiteral("accountPage"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  scroll_ = new QScrollArea(this);
  // Lets the surface fill the viewport, which gives the stretches around the form room to centre
  // it; a form taller than the viewport scrolls instead.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(scrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  surface_ = new QWidget();
  surface_->setObjectName(QStringLiteral("accountSurface"));
  surface_->setStyleSheet(QStringLiteral("#accountSurface { background: %1; }").arg(theme.colorScheme.surface.name()));
  auto* surfaceRow = new QHBoxLayout(surface_);
  surfaceRow->addStretch(1);
  auto* column = new QVBoxLayout();
  column->addStretch(1);
  form_->setParent(surface_);
  column->addWidget(form_);
  column->addStretch(1);
  // The column's large share lets the form grow to its maximum width first; the equal stretches on
  // both sides split what is left.
  surfaceRow->addLayout(column, 100);
  surfaceRow->addStretch(1);
  scroll_->setWidget(surface_);
  panel_ = new brenk::GradientPanel(brenk::primaryDiagonalGradient, this);
  panel_->setObjectName(QStringLiteral("accountPanel"));
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(48, 48, 48, 48);
  panelLayout->addStretch(1);
  if (panelContent) {
    panelContent->setParent(panel_);
    panelLayout->addWidget(panelContent);
  }
  panelLayout->addStretch(1);
  // Equal stretch factors give two equal panes. The layout skips a hidden panel, so in narrow mode
  // the form's pane takes the full width.
  row->addWidget(scroll_, 1);
  row->addWidget(panel_, 1);
  // This first call emits wideChanged before a caller can have connected to it, so the owner reads
  // isWide() once for the starting mode.
  apply(false);
}

void AccountPageFrame::apply(bool wide) {
  // applied_ makes the first call count as a change even though wide_ already starts as false.
  const bool changed = !applied_ || wide != wide_;
  wide_ = wide;
  applied_ = true;
  panel_->setVisible(wide);
  const int inset = wide ? 48 : 24;
  surface_->layout()->setContentsMargins(inset, inset, inset, inset);
  form_->setMaximumWidth(wide ? widths_.wide : widths_.narrow);
  if (changed) emit wideChanged(wide);
}

void AccountPageFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A width of 899 stays narrow and 900 is wide.
  const bool wide = event->size().width() >= kWideFrom;
  if (wide != wide_) apply(wide);
}

QWidget* makeAccountPanelContent(char16_t iconGlyph, const QString& text, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(24);
  if (iconGlyph) {
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("panelIcon"));
    icon->setPixmap(brenk::iconFontIcon(iconGlyph, theme.colorScheme.onPrimary, 120).pixmap(120, 120));
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
  }
  auto* label = new QLabel(box);
  label->setObjectName(QStringLiteral("panelText"));
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  QFont font = label->font();
  font.setPixelSize(36);
  font.setWeight(QFont::Bold);
  label->setFont(font);
  // Rich text carries the line height, so the message is escaped to keep "<" or "&" literal. Both
  // values go in through one arg() call, so a "%1" inside the message is not replaced.
  label->setText(QStringLiteral("<p align=\"center\" style=\"line-height:140%; color:%1\">%2</p>")
                     .arg(theme.colorScheme.onPrimary.name(), text.toHtmlEscaped()));
  column->addWidget(label);
  return box;
}

}  // namespace kestrova
