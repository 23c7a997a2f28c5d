/*
 * Builds one row of the issue tree around an IssueCard, and settles at construction which gestures
 * it answers. In selection mode the card lets the mouse through, so a left release over it lands
 * on the tile, which calls onToggle. Otherwise the card keeps its input and its long press is
 * passed on to onLongPress. The tile only reports a toggle and keeps its options as given.
 */
#include "vorta/widgets/selectable_issue_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

SelectableIssueTile::SelectableIssueTile(TaskViewEnv env, std::shared_ptr<brenk::LineItem> issue, QString projectId,
                                         Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("issue_") + issue->id);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Copied first, because `issue` is moved into the card before the check box gets its name.
  const QString id = issue->id;
  card_ = new IssueCard(std::move(env), std::move(issue), std::move(projectId), options_.depth, options_.hasChildren,
                        options_.expanded, options_.onToggleExpand, this);
  if (options_.selectionMode) {
    row->addSpacing(8);
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("select_") + id);
    check_->setChecked(options_.selected);
    check_->setFixedWidth(24);
    // The check box accepts its own mouse release, so a click on it does not also reach
    // mouseReleaseEvent and toggle twice.
    connect(check_, &QCheckBox::clicked, this, [this] {
      if (options_.onToggle) options_.onToggle();
    });
    row->addWidget(check_);
    row->addSpacing(4);
    card_->setIgnoresPointer(true);
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
  } else {
    connect(card_, &IssueCard::longPressed, this, [this] {
      if (options_.onLongPress) options_.onLongPress();
    });
  }
  row->addWidget(card_, 1);
}

void SelectableIssueTile::paintEvent(QPaintEvent*) {
  if (!options_.selectionMode || !options_.selected) return;
  QPainter p(this);
  p.fillRect(rect(), withAlpha255(brenk::themeFor(this).colorScheme.primary, 20));
}

void SelectableIssueTile::mouseReleaseEvent(QMouseEvent* event) {
  if (options_.selectionMode && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    if (options_.onToggle) options_.onToggle();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vorta
