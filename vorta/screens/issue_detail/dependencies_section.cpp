/*
 * Lists the issues that the shown issue depends on and lets the user open, add or remove them.
 * Adding reads the project's issues, filters out those that cannot be chosen and waits for the
 * picker's answer. Additions and removals then go the same way: the notifier of the issue's detail
 * provider writes the change, and only after success is the shared issue object edited, the
 * section rebuilt and the providers invalidated. A failed write is logged and shown as a message,
 * and the list stays as it was.
 */
#include "vorta/screens/issue_detail/dependencies_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

using brenk::Json;
using brenk::LineItem;

// The style sheet needs the explicit "border: none" so that the one pixel of height is filled by
// the background colour alone.
QFrame* divider(const QColor& color, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(color)));
  return line;
}

// Runs a dependency write and logs its failure before passing it on.
QCoro::Task<> loggedWrite(QCoro::Task<> write, QString prefix) {
  // The write is a by-value parameter, so this coroutine's frame owns it until it finishes.
  try {
    co_await std::move(write);
  } catch (...) {
    brenk::logError(prefix + brenk::errorText(std::current_exception()));
    // Without the rethrow the failed write would look like a success, and the caller's success
    // callback would change the list.
    throw;
  }
}

// The id "b7" gives [{"id": "b7"}], a list with one entry, which is the form that both adding and
// removing send.
Json idList(const QString& id) { return Json::array({Json{{"id", id.toStdString()}}}); }

}  // namespace

// Keeps the project's order and drops null entries, the issue itself and what it already depends
// on. With project issues a, b and c, and issue a depending on b, only c is left. Only direct
// dependencies are compared, by id.
IssueList dependencyCandidates(const IssueList& projectIssues, const LineItem& issue) {
  IssueList out;
  for (const auto& candidate : projectIssues) {
    if (!candidate || candidate->id == issue.id) continue;
    bool linked = false;
    for (const auto& dependency : issue.dependencyLineItems) linked = linked || (dependency && dependency->id == candidate->id);
    if (!linked) out.append(candidate);
  }
  return out;
}

// Reports through done: the picked issue for a tapped row, none for "Cancel". It does not close
// itself. The candidates must not be null, because the rows read them unchecked;
// dependencyCandidates takes care of that.
DependencyPickerDialog::DependencyPickerDialog(const IssueList& candidates,
                                               std::function<void(std::optional<std::shared_ptr<LineItem>>)> done,
                                               QWidget* parent)
    : brenk::AppCard(parent) {
  setObjectName(QStringLiteral("dependency_picker"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  setElevated(true);
  setPadding(QMargins(24, 20, 24, 12));
  QVBoxLayout* column = contentLayout();
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Add dependency"), this);
  title->setFont(theme.textTheme.titleLarge.toFont(title->font()));
  column->addWidget(title);
  auto* content = new QWidget(this);
  // The fixed size keeps the dialog equally large with no candidates or with many; a long list
  // scrolls inside it.
  content->setFixedSize(400, 360);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  if (candidates.isEmpty()) {
    QFont italic = theme.textTheme.bodySmall.toFont(font());
    italic.setItalic(true);
    QLabel* none = styledLabel(QStringLiteral("No other tasks available."), italic, withAlpha255(cs.onSurface, 140), content);
    none->setObjectName(QStringLiteral("no_dependency_candidates"));
    contentLayout->addWidget(none, 1, Qt::AlignCenter);
  } else {
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because the scroll area takes ownership in setWidget below.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    bool first = true;
    for (const auto& candidate : candidates) {
      // The line goes before each row except the first, so three candidates get two lines and none
      // trails at the end.
      if (!first) rows->addWidget(divider(withAlpha255(cs.outline, 60), list));
      first = false;
      auto* row = new QWidget;
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(8, 6, 8, 6);
      auto* text = new QVBoxLayout;
      text->setSpacing(0);
      auto* name = new brenk::ElidedLabel(candidate->name.value_or(QStringLiteral("Unnamed")), row);
      name->setFont(theme.textTheme.bodyMedium.toFont(font()));
      text->addWidget(name);
      text->addWidget(styledLabel(candidate->lineItemType.value_or(QStringLiteral("TASK")),
                                  theme.textTheme.bodySmall.toFont(font()), withAlpha255(cs.onSurface, 150), row));
      layout->addLayout(text, 1);
      layout->addWidget(new StatusBadge(candidate->status.value_or(brenk::ProcessingStatus::notStarted), row));
      // Each row's handler holds its own copy of done and shares ownership of its candidate, so
      // the answer is the very object from the candidate list.
      auto* tap = new TapTarget(row, [done, candidate](QWidget*) { done(candidate); }, list);
      tap->setObjectName(QStringLiteral("dep_candidate_") + candidate->id);
      rows->addWidget(tap);
    }
    // The scroll area stretches its content to the viewport, and this stretch takes up the spare
    // height so that a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    contentLayout->addWidget(scroll);
  }
  column->addWidget(content);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("dependency_picker_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  actions->addWidget(cancel);
  column->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, [done] { done(std::nullopt); });
}

// The candidates are copied into the builder, so it does not rely on the caller's list. The result
// has two levels, an optional around a shared pointer, and the caller checks both.
QCoro::Task<std::optional<std::shared_ptr<LineItem>>> showDependencyPicker(QWidget* context, IssueList candidates) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<std::shared_ptr<LineItem>>)> builder =
      [candidates](QWidget* host, brenk::OverlayComplete<std::shared_ptr<LineItem>> complete) -> QWidget* {
    return new DependencyPickerDialog(candidates, std::move(complete), host);
  };
  auto chosen = co_await brenk::showOverlayDialog<std::shared_ptr<LineItem>>(context, std::move(builder));
  co_return chosen;
}

// Holds a subscription to the project's issues as a member, for as long as the section lives. It
// has no callback, so changes there do not redraw anything; addDependency reads the list when it
// is needed. The column has to be set up before the first rebuild.
DependenciesSection::DependenciesSection(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                         std::shared_ptr<LineItem> issue, QString issueId, QString projectId,
                                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      issue_(std::move(issue)),
      issueId_(std::move(issueId)),
      projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("dependencies_section"));
  projectIssues_ = container_.subscribe(issueProvider(projectId_));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  rebuild();
}

// The issue is shared and not copied: later additions and removals edit this same object. It must
// not be null, as rebuild reads it straight away.
void DependenciesSection::setIssue(std::shared_ptr<LineItem> issue) {
  issue_ = std::move(issue);
  rebuild();
}

// Clears the column and builds it again from the issue's current list, so it has to be called
// after each change to that list. The header with its add button is made in both cases; an empty
// list then gets a placeholder box and returns early.
void DependenciesSection::rebuild() {
  clearLayout(column_);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& cs = theme.colorScheme;
  const auto& dependencies = issue_->dependencyLineItems;
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(sectionLabel(QStringLiteral("Dependencies"), this));
  if (!dependencies.isEmpty()) {
    QLabel* count = styledLabel(QString::number(dependencies.size()), theme.textTheme.labelSmall.toFont(font()),
                                withAlpha255(cs.onSurface, 120), this);
    count->setObjectName(QStringLiteral("dependency_count"));
    header->addWidget(count);
  }
  header->addStretch(1);
  QPushButton* add = compactAddButton(QStringLiteral("Dependency"), QStringLiteral("add_dependency"), this);
  connect(add, &QPushButton::clicked, this, &DependenciesSection::addDependency);
  header->addWidget(add);
  column_->addLayout(header);

  if (dependencies.isEmpty()) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("no_dependencies"));
    // The rule names the box by its object name because QLabel is itself a QFrame: a plain QFrame
    // selector would draw the border around the label inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#no_dependencies { border: 1px solid %1; border-radius: 10px; background: %2; }")
                           .arg(brenk::cssColor(cs.outline), brenk::cssColor(cs.surfaceContainerLow)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    QFont italic = theme.textTheme.bodySmall.toFont(font());
    italic.setItalic(true);
    layout->addWidget(styledLabel(QStringLiteral("No dependencies"), italic, withAlpha255(cs.onSurface, 120), box));
    column_->addWidget(box);
    return;
  }
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("dependency_rows"));
  box->setStyleSheet(QStringLiteral("QFrame#dependency_rows { border: 1px solid %1; border-radius: 10px; }")
                         .arg(brenk::cssColor(cs.outline)));
  auto* rows = new QVBoxLayout(box);
  // The margin of one pixel keeps the rows off the box's own border.
  rows->setContentsMargins(1, 1, 1, 1);
  rows->setSpacing(0);
  bool first = true;
  for (const auto& dependency : dependencies) {
    // A skipped null entry leaves the flag alone, so the first row really shown still gets no line
    // above it.
    if (!dependency) continue;
    if (!first) rows->addWidget(divider(withAlpha255(cs.outline, 120), box));
    first = false;
    auto* row = new QWidget(box);
    row->setObjectName(QStringLiteral("dependency_row_") + dependency->id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(8);
    auto* content = new QWidget;
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(12, 8, 0, 8);
    contentLayout->setSpacing(8);
    auto* icon = new QLabel(content);
    icon->setPixmap(brenk::iconFontIcon(glyphs::link, withAlpha255(cs.onSurface, 140), 14).pixmap(14, 14));
    contentLayout->addWidget(icon);
    auto* name = new brenk::ElidedLabel(dependency->name.value_or(QStringLiteral("Unnamed")), content);
    name->setFont(theme.textTheme.bodyMedium.toFont(font()));
    contentLayout->addWidget(name, 1);
    contentLayout->addWidget(new StatusBadge(dependency->status.value_or(brenk::ProcessingStatus::notStarted), content));
    // The handlers below keep this copy of the id, so they do not depend on the dependency object
    // or on the list being unchanged.
    const QString id = dependency->id;
    // Only the icon, name and badge lie inside the tap target. The remove button is its sibling in
    // the row, so pressing it does not also open the issue.
    auto* open = new TapTarget(content, [this, id](QWidget*) { openIssuePage(this, navigation_, projectId_, id); }, row);
    layout->addWidget(open, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("remove_dependency_") + id);
    remove->setToolTip(QStringLiteral("Remove dependency"));
    remove->setAccessibleName(QStringLiteral("Remove dependency"));
    remove->setAutoRaise(true);
    remove->setIcon(brenk::iconFontIcon(glyphs::close, withAlpha255(cs.onSurface, 160), 16));
    connect(remove, &QToolButton::clicked, this, [this, id] { removeDependency(id); });
    layout->addWidget(remove);
    rows->addWidget(row);
  }
  column_->addWidget(box);
}

// While the project's issues are not loaded the candidates are an empty list, and the picker then
// shows its message for no tasks. The candidates are worked out at the click and stay fixed while
// the picker is open.
void DependenciesSection::addDependency() {
  const auto projectIssues = container_.read(issueProvider(projectId_));
  const IssueList* loaded = projectIssues.valueOrNull();
  const IssueList candidates = dependencyCandidates(loaded ? *loaded : IssueList(), *issue_);
  brenk::ProviderContainer* container = &container_;
  const QString issueId = issueId_;
  brenk::spawnFor(
      this, showDependencyPicker(this, candidates),
      [this, container, issueId](std::optional<std::shared_ptr<LineItem>> chosen) {
        // Stops both for a picker closed without a choice and for a choice that holds a null
        // pointer.
        if (!chosen || !*chosen) return;
        const std::shared_ptr<LineItem> picked = *chosen;
        // Only the picked id is sent, not the whole list: picking "b7" sends
        // {"dependencyLineItems": [{"id": "b7"}]} as the first argument. Removal uses the second
        // argument instead.
        QCoro::Task<> write = container->notifier(issueDetailProvider(issueId))
                                  .updateField(Json{{"dependencyLineItems", idList(picked->id)}});
        brenk::spawnFor(
            this, loggedWrite(std::move(write), QStringLiteral("Failed to add dependency: ")),
            [this, picked] {
              // The issue may have been replaced through setIssue while the write ran and may
              // already hold the new entry; the test by id prevents a second row for it.
              bool present = false;
              for (const auto& d : issue_->dependencyLineItems) present = present || (d && d->id == picked->id);
              if (!present) issue_->dependencyLineItems.append(picked);
              rebuild();
              // The rows are redrawn from the local edit first, so the result shows without
              // waiting for the providers. The second call names the issue provider without a
              // project id.
              container_.invalidate(issueDetailProvider(issueId_));
              container_.invalidate(issueProvider);
            },
            [this](std::exception_ptr error) { showFailure(QStringLiteral("Failed to add dependency: "), error); });
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// The first argument is an empty object, as nothing is added, and the second carries the id to
// take away.
void DependenciesSection::removeDependency(const QString& dependencyId) {
  QCoro::Task<> write = container_.notifier(issueDetailProvider(issueId_))
                            .updateField(Json::object(), Json{{"dependencyLineItems", idList(dependencyId)}});
  brenk::spawnFor(
      this, loggedWrite(std::move(write), QStringLiteral("Failed to remove dependency: ")),
      [this, dependencyId] {
        // Removes each entry with this id and leaves null entries alone. If the issue was replaced
        // meanwhile and no longer has the entry, nothing is removed and the rebuild does no harm.
        issue_->dependencyLineItems.removeIf([&](const auto& d) { return d && d->id == dependencyId; });
        rebuild();
        container_.invalidate(issueDetailProvider(issueId_));
        container_.invalidate(issueProvider);
      },
      [this](std::exception_ptr error) { showFailure(QStringLiteral("Failed to remove dependency: "), error); });
}

// Without a snack bar host around the section no message appears, but loggedWrite has already
// logged the error. The error container colour is preferred, and the plain error colour is used
// when the theme does not set it.
void DependenciesSection::showFailure(const QString& prefix, std::exception_ptr error) {
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  if (SnackBarHost* host = SnackBarHost::of(this)) {
    host->show(prefix + brenk::errorText(error), cs.errorContainer.isValid() ? cs.errorContainer : cs.error);
  }
}

}  // namespace vorta
