/*
 * Shows the changelog as a scrolling column with one card per version, each entry having a
 * category badge and Markdown text. The constructor puts up a spinner and queues a single load,
 * which reads and sorts the changelog, removes the spinner and inserts either an error text or the
 * cards. The load runs on the GUI thread and is built to run once: another run would insert a
 * second set of cards.
 */
#include "kestrova/screens/settings/tabs/about_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"

namespace kestrova {

QString changeCategoryBadge(ChangeCategory category) {
  switch (category) {
    case ChangeCategory::added: return QStringLiteral("New");
    case ChangeCategory::improved: return QStringLiteral("Improved");
    case ChangeCategory::fixed: return QStringLiteral("Fixed");
    case ChangeCategory::update: return QStringLiteral("Updated");
  }
  return {};
}

Changelog newestFirst(Changelog changelog) {
  // A positive result puts the first argument ahead. Versions that compare equal are ordered
  // neither way, and the stable sort leaves them as they were loaded.
  std::stable_sort(changelog.begin(), changelog.end(),
                   [](const auto& a, const auto& b) { return compareVersions(a.first, b.first) > 0; });
  return changelog;
}

AboutTab::AboutTab(TextAssetLoader loader, QWidget* parent) : QWidget(parent), loader_(std::move(loader)) {
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  spinner_ = pageSpinner(content, 28);
  column_->addWidget(spinner_);
  // The stretch stays last and takes the spare height, so what load() inserts from index 0 on
  // stays at the top.
  column_->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));
  // Waiting a turn lets the caller place the tab in its window, whose width load() reads; a tab
  // made without a parent is its own window until then. A tab deleted first cancels the call.
  QTimer::singleShot(0, this, &AboutTab::load);
}

void AboutTab::load() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  Changelog changelog;
  std::exception_ptr failure;
  try {
    changelog = newestFirst(loadChangelog(loader_));
  } catch (...) {
    // The failure is kept for later so that the spinner is removed in one place for both outcomes.
    failure = std::current_exception();
  }
  column_->removeWidget(spinner_);
  // removeWidget only takes the spinner out of the layout; it remains a child of the content
  // widget until deleted.
  spinner_->deleteLater();
  int at = 0;
  if (failure) {
    auto* error = pageText(QStringLiteral("Failed to load changelog: ") + brenk::errorText(failure), 14, 400, scheme.error);
    error->setObjectName(QStringLiteral("changelogError"));
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    column_->insertWidget(at, error);
    return;
  }
  const bool narrow = ResponsiveBreakpoints::isMobile(window() ? window()->width() : width());
  // A narrow window passes explicit zero margins, while a wide one passes no value and leaves the
  // margin to ContentCard.
  const std::optional<QMargins> margin = narrow ? std::optional<QMargins>(QMargins()) : std::nullopt;
  auto* head = new QWidget;
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(0, 0, 0, 0);
  headColumn->addWidget(pageText(QStringLiteral("Changelog"), 18, 600, scheme.onSurface, head));
  QColor faded = scheme.onSurface;
  faded.setAlphaF(0.6);
  headColumn->addWidget(pageText(QStringLiteral("A history of updates, improvements, and fixes."), 13, 400, faded, head));
  // The counter gives the heading index 0, the first version 1 and so on, which keeps the sorted
  // order and the stretch at the end.
  column_->insertWidget(at++, new ContentCard(head, QMargins(20, 20, 20, 20), margin));
  for (const auto& [version, entries] : changelog) {
    versions_ << version;
    auto* box = new QWidget;
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(8);
    auto* title = pageText(version, 16, 600, scheme.onSurface, box);
    title->setObjectName(QStringLiteral("changelogVersion"));
    boxColumn->addWidget(title);
    for (const ChangelogEntry& entry : entries) {
      auto* row = new QHBoxLayout;
      row->setSpacing(10);
      const QColor color = changeCategoryColor(entry.category);
      QColor fill = color;
      fill.setAlphaF(0.12);
      auto* badge = new QWidget(box);
      badge->setObjectName(QStringLiteral("changeBadge"));
      badge->setAttribute(Qt::WA_StyledBackground);
      badge->setStyleSheet(QStringLiteral("QWidget#changeBadge { background: %1; border-radius: 4px; }").arg(fill.name(QColor::HexArgb)));
      auto* badgeRow = new QHBoxLayout(badge);
      badgeRow->setContentsMargins(6, 2, 8, 2);
      badgeRow->setSpacing(4);
      badgeRow->addWidget(pageIcon(changeCategoryGlyph(entry.category), color, 14, badge));
      auto* label = pageText(changeCategoryBadge(entry.category), 11, 600, color, badge);
      label->setObjectName(QStringLiteral("changeBadgeLabel"));
      badgeRow->addWidget(label);
      // Measured after the icon and label are in, so the hint covers both; the fixed width leaves
      // the rest of the row to the text.
      badge->setFixedWidth(badge->sizeHint().width());
      // Top alignment keeps the badge at its own height beside an entry that wraps over several
      // lines.
      row->addWidget(badge, 0, Qt::AlignTop);
      auto* text = new MarkdownTextView(entry.text, box);
      row->addWidget(text, 1);
      boxColumn->addLayout(row);
    }
    column_->insertWidget(at++, new ContentCard(box, QMargins(20, 20, 20, 20), margin));
  }
}

}  // namespace kestrova
