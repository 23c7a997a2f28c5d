/*
 * Lays out a bar 56 px high as one row: an optional leading element, the title, then the actions
 * in the order they were added. The title takes the spare width and so pushes the actions to the
 * right end. The leading element depends on whether the shell is narrow, so it is worked out in
 * the constructor and again on each show.
 */
#include "vorta/widgets/vorta_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

VortaAppBar::VortaAppBar(const QString& title, const brenk::ScreenNavigation& navigation, const QString& menuKey,
                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("vorta_app_bar"));
  setFixedHeight(56);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(16, 0, 8, 0);
  row_->setSpacing(4);
  navigation_ = navigation;
  menuKey_ = menuKey;
  // Needs row_, navigation_ and menuKey_, so it comes after they are set.
  placeLeading();
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("app_bar_title"));
  title_->setFont(taskFont(this, 20, QFont::Medium));
  row_->addWidget(title_, 1);
}

// Stops early only when the width class is unchanged and an element is in place; without one, the
// lookup is tried again at each show.
void VortaAppBar::placeLeading() {
  const bool narrow = AppShell::isNarrow(this);
  if (narrow_ == narrow && leading_) return;
  narrow_ = narrow;
  if (leading_) {
    row_->removeWidget(leading_);
    delete leading_;
    // Cleared because the lookup below may give no element, and the next call would otherwise use
    // a deleted widget.
    leading_ = nullptr;
  }
  if (QWidget* leading = DrawerMenuButton::leading(this, navigation_, menuKey_)) {
    leading->setParent(this);
    // Index 0 keeps it ahead of the title, which is already in the row on later calls.
    row_->insertWidget(0, leading);
    // setParent hides a widget, so it has to be shown explicitly when the bar is already visible.
    leading->show();
    leading_ = leading;
  }
}

void VortaAppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeLeading();
}

QToolButton* VortaAppBar::addAction(char16_t glyph, const QString& toolTip, const QString& key) {
  auto* button = taskIconButton(glyph, brenk::themeFor(this).colorScheme.onSurface, 22, toolTip, key, this);
  brenk::setThemedGlyph(button, glyph, &brenk::ColorScheme::onSurface, 22);
  button->setFixedSize(40, 40);
  row_->addWidget(button);
  return button;
}

// The bar becomes the widget's parent and so its owner.
void VortaAppBar::addActionWidget(QWidget* widget) {
  widget->setParent(this);
  row_->addWidget(widget);
}

void VortaAppBar::setTitle(const QString& title) { title_->setText(title); }

QString VortaAppBar::title() const { return title_->text(); }

void VortaAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A line one pixel high along the bottom edge: at a height of 56 it fills y = 55.
  p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha255(brenk::themeFor(this).colorScheme.outlineVariant, 120));
}

}  // namespace vorta
