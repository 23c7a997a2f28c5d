/*
 * Lays out a fixed-height row: an optional leading widget, a title that takes all the remaining
 * width, and a refresh button that exists only when a callback was passed. The title can change
 * later through `setTitle`; the rest is settled in the constructor.
 */
#include "vorta/screens/issue_detail/issue_app_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

IssueAppBar::IssueAppBar(const brenk::ScreenNavigation& navigation, const QString& title, const QString& leadingKey,
                         QWidget* parent, std::function<void()> onRefresh, const QString& refreshKey)
    : QWidget(parent) {
  setObjectName(QStringLiteral("issue_app_bar"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  setFixedHeight(56);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(8);
  // The leading element may be absent, in which case plain spacing keeps the title off the edge.
  // It is created against `parent` and then moved into the bar; its width is fixed only when one
  // is reported.
  if (QWidget* leading = DrawerMenuButton::leading(parent, navigation, leadingKey)) {
    leading->setParent(this);
    if (const auto width = DrawerMenuButton::leadingWidth(parent, navigation)) leading->setFixedWidth(*width);
    row->addWidget(leading);
  } else {
    row->addSpacing(8);
  }
  title_ = new brenk::ElidedLabel(title, this);
  title_->setObjectName(QStringLiteral("issue_app_bar_title"));
  title_->setFont(theme.textTheme.titleLarge.toFont(title_->font()));
  row->addWidget(title_, 1);
  if (onRefresh) {
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(refreshKey);
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(brenk::iconFontIcon(glyphs::refresh, theme.colorScheme.onSurface, 22));
    refresh->setIconSize(QSize(22, 22));
    // The lambda holds its own copy of the callback, because the constructor's parameter is gone
    // by the time of a click.
    connect(refresh, &QToolButton::clicked, this, [onRefresh] { onRefresh(); });
    row->addWidget(refresh);
  }
}

void IssueAppBar::setTitle(const QString& title) { title_->setText(title); }

QString IssueAppBar::title() const { return title_->text(); }

}  // namespace vorta
