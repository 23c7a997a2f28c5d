/*
 * Builds a one-line pager once, in the constructor, from page numbers the host passes in. Nothing
 * here updates the labels or buttons afterwards, so a change of page needs a new bar. A click runs
 * the host's callback and leaves the bar as it was; the text getters read back what the labels
 * show.
 */
#include "kestrova/screens/files/widgets/pagination_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

PaginationBar::PaginationBar(int currentPage, int totalPages, int totalItems, int pageSize,
                             std::function<void()> onPrevious, std::function<void()> onNext, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("paginationBar"));
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(8);
  row->addStretch();
  // Pages count from 0 and the texts from 1. Page 2 with 20 items a page and 45 in total gives
  // from = 41 and to = min(60, 45) = 45, shown beside "Page 3".
  const int from = currentPage * pageSize + 1;
  const int to = std::min((currentPage + 1) * pageSize, totalItems);
  range_ = new QLabel(QStringLiteral("Showing %1–%2 of %3").arg(from).arg(to).arg(totalItems), this);
  page_ = new QLabel(QStringLiteral("Page %1 of %2").arg(currentPage + 1).arg(totalPages), this);
  for (QLabel* label : {range_, page_}) label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  auto makeButton = [&](char16_t glyph, const QString& tip, bool enabled, std::function<void()> action) {
    auto* button = new QToolButton(this);
    button->setIcon(brenk::iconFontIcon(glyph, scheme.onSurface, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    // The callback is copied into the connection, so it does not depend on the constructor's
    // arguments; an empty one makes the click do nothing instead of throwing
    // std::bad_function_call.
    connect(button, &QToolButton::clicked, this, [action] {
      if (action) action();
    });
    return button;
  };
  previous_ = makeButton(brenk::IconGlyph::chevronLeft, QStringLiteral("Previous"), currentPage >= 1, std::move(onPrevious));
  next_ = makeButton(brenk::IconGlyph::chevronRight, QStringLiteral("Next"), currentPage < totalPages - 1, std::move(onNext));
  previous_->setObjectName(QStringLiteral("paginationPrevious"));
  next_->setObjectName(QStringLiteral("paginationNext"));
  row->addWidget(range_);
  row->addWidget(previous_);
  row->addWidget(page_);
  row->addWidget(next_);
  row->addStretch();
}

QString PaginationBar::rangeText() const { return range_->text(); }
QString PaginationBar::pageText() const { return page_->text(); }

}  // namespace kestrova
