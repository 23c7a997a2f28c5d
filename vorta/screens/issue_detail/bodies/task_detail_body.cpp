/*
 * Shows and edits an issue's description and lists its children, writing text changes through the
 * issue's notifier. Typing runs from input_ through onInputChanged into the shared save state and
 * restarts a timer; the timer, Save and the destructor then pass that state's latest text to
 * saveDescriptionIfDirty. The state is held by shared_ptr because a write can still be running
 * after the widget is gone. Both halves are redrawn by clearing their layout and filling it again,
 * so a change of editing_ needs rebuildDescription and a change of the child list needs
 * rebuildChildren.
 */
#include "vorta/screens/issue_detail/bodies/task_detail_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/utils/issue_metadata.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/quick_add_subtask_row.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// Wraps the save for callers that have nobody to hand an error to: the timer and the destructor.
// Arguments are taken by value so that they live in the coroutine and not in the widget, which may
// be gone before the write ends.
QCoro::Task<> autosave(std::shared_ptr<DescriptionSaveState> state, QPointer<IssueDetailNotifier> notifier, QString text,
                       std::optional<QString> currentDescription) {
  try {
    co_await saveDescriptionIfDirty(std::move(state), std::move(notifier), std::move(text), std::move(currentDescription));
  } catch (...) {
    brenk::logWarning(QStringLiteral("Failed to autosave task description: ") + brenk::errorText(std::current_exception()));
  }
}

bool isDone(const brenk::LineItem& issue) {
  return issue.status == brenk::ProcessingStatus::succeeded || issue.status == brenk::ProcessingStatus::approved;
}

}  // namespace

QCoro::Task<> saveDescriptionIfDirty(std::shared_ptr<DescriptionSaveState> state, QPointer<IssueDetailNotifier> notifier,
                                     QString text, std::optional<QString> currentDescription) {
  const QString trimmed = text.trimmed();
  // Both sides are trimmed, so added outer blanks alone cause no write: a stored "Fix login" and a
  // typed "Fix login " end here. The destructor relies on this check, since it starts a save
  // whether or not anything was typed.
  if (trimmed == IssueMetadata::stripMeta(currentDescription).trimmed()) co_return;
  // Only the flag is kept, not this call's text; the running call reads pendingText when its write
  // ends, so three changes during one write still give one follow-up.
  if (state->saving) {
    state->queued = true;
    co_return;
  }
  // Set before the first suspension, so a call made while the write is awaited sees it. Each way
  // out below has to reset it, or later saves would only queue.
  state->saving = true;
  if (!notifier) {
    brenk::logWarning(QStringLiteral("Failed to autosave task description: issue notifier unavailable"));
    state->saving = false;
    co_return;
  }
  // The metadata block is taken from the stored description, because the input is seeded without
  // it; writing the plain text alone would drop the block.
  const IssueMetadata block = IssueMetadata::parse(currentDescription);
  std::optional<QString> written;
  brenk::Json set = brenk::Json::object();
  std::optional<brenk::Json> remove;
  if (trimmed.isEmpty() && block == IssueMetadata::empty()) {
    remove = brenk::Json{{"description", true}};
  } else {
    written = block.embed(trimmed);
    set["description"] = written->toStdString();
  }
  try {
    co_await notifier->updateField(std::move(set), std::move(remove));
  } catch (...) {
    state->saving = false;
    throw;
  }
  state->saving = false;
  // The follow-up compares against what was just written, not against the description this call
  // started from. With "A" stored, "B" written and "BC" typed meanwhile, it compares "BC" with "B"
  // and writes again. queued is cleared first so that changes during the second write can queue
  // once more.
  if (state->queued) {
    state->queued = false;
    const QString latest = state->pendingText;
    co_await saveDescriptionIfDirty(state, notifier, latest, written);
  }
}

TaskDetailBody::TaskDetailBody(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                               std::shared_ptr<brenk::LineItem> issue, QString projectId, QWidget* parent,
                               std::chrono::milliseconds autosaveDelay)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      issue_(std::move(issue)),
      projectId_(std::move(projectId)),
      input_(IssueMetadata::stripMeta(issue_->description)) {
  setObjectName(QStringLiteral("task_detail_body"));
  // Seeded with the unchanged text so that a body destroyed without any typing compares equal and
  // writes nothing.
  saveState_->pendingText = input_.text();
  debounce_.setSingleShot(true);
  debounce_.setInterval(autosaveDelay);
  connect(&debounce_, &QTimer::timeout, this, [this] {
    brenk::spawn(autosave(saveState_, QPointer<IssueDetailNotifier>(notifier()), saveState_->pendingText,
                          issue_->description));
  });
  connect(&input_, &MarkdownTextController::textChanged, this, &TaskDetailBody::onInputChanged);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  auto* description = new QWidget(this);
  description_ = new QVBoxLayout(description);
  description_->setContentsMargins(0, 0, 0, 0);
  description_->setSpacing(8);
  column->addWidget(description);
  auto* children = new QWidget(this);
  children_ = new QVBoxLayout(children);
  children_->setContentsMargins(0, 0, 0, 0);
  children_->setSpacing(8);
  column->addWidget(children);
  rebuildDescription();
  rebuildChildren();
}

TaskDetailBody::~TaskDetailBody() {
  debounce_.stop();
  // Leaving the issue keeps what was typed: the save runs on its own with what it was given.
  brenk::spawn(autosave(saveState_, QPointer<IssueDetailNotifier>(notifier()), saveState_->pendingText,
                        issue_->description));
  // Members are destroyed before the QWidget base drops its connections, so without this a signal
  // from input_ during teardown could reach a half-destroyed body.
  disconnect(&input_, nullptr, this, nullptr);
}

IssueDetailNotifier* TaskDetailBody::notifier() const { return &container_.notifier(issueDetailProvider(issue_->id)); }

void TaskDetailBody::onInputChanged(const QString& text) {
  saveState_->pendingText = text;
  if (!editing_ || suppress_) return;
  // Starting a running timer begins its interval again, so with the default 600 ms a write is due
  // 600 ms after the last change, not the first.
  debounce_.start();
}

void TaskDetailBody::reseedInput(const QString& text) {
  // Without the flag, replacing the text while editing_ is still set, as cancelEditing does, would
  // start the autosave timer.
  suppress_ = true;
  input_.setText(text);
  suppress_ = false;
  saveState_->pendingText = text;
}

void TaskDetailBody::setIssue(std::shared_ptr<brenk::LineItem> issue) {
  // Copied before issue_ is replaced, as the assignment may release the old record. While editing,
  // the typed text stays, yet later saves compare with the new record's description and keep its
  // metadata block.
  const std::optional<QString> before = issue_->description;
  issue_ = std::move(issue);
  if (!editing_ && issue_->description != before) {
    reseedInput(IssueMetadata::stripMeta(issue_->description));
    rebuildDescription();
  }
  rebuildChildren();
}

void TaskDetailBody::startEditing() {
  if (editing_) return;
  editing_ = true;
  rebuildDescription();
}

void TaskDetailBody::cancelEditing() {
  // Stopped first, so a pending autosave cannot fire after the editor has closed. editing_ is
  // cleared before the redraw, because rebuildDescription picks its view from it.
  debounce_.stop();
  reseedInput(IssueMetadata::stripMeta(issue_->description));
  editing_ = false;
  rebuildDescription();
}

void TaskDetailBody::save() {
  debounce_.stop();
  // Calls the save directly and not through autosave, which would swallow the error: on failure
  // the second callback reports it and the editor stays open. An unchanged text ends without a
  // write and still closes the editor.
  brenk::spawnFor(
      this,
      saveDescriptionIfDirty(saveState_, QPointer<IssueDetailNotifier>(notifier()), saveState_->pendingText,
                             issue_->description),
      [this] {
        editing_ = false;
        rebuildDescription();
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

void TaskDetailBody::rebuildDescription() {
  clearLayout(description_);
  editor_ = nullptr;
  QWidget* host = description_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  description_->addWidget(sectionLabel(QStringLiteral("Description"), host));
  if (editing_) {
    editor_ = new MarkdownEditor(&input_, QStringLiteral("Add a description..."), 4, 10, true, host);
    description_->addWidget(editor_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), host);
    cancel->setObjectName(QStringLiteral("description_cancel"));
    brenk::setButtonKind(cancel, brenk::ButtonKind::text);
    auto* save = new QPushButton(QStringLiteral("Save"), host);
    save->setObjectName(QStringLiteral("description_save"));
    brenk::setButtonKind(save, brenk::ButtonKind::filled);
    actions->addWidget(cancel);
    actions->addWidget(save);
    description_->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &TaskDetailBody::cancelEditing);
    connect(save, &QPushButton::clicked, this, &TaskDetailBody::save);
    return;
  }
  const QString text = IssueMetadata::stripMeta(issue_->description);
  QWidget* shown = nullptr;
  if (text.isEmpty()) {
    QFont italic = theme.textTheme.bodyMedium.toFont(font());
    italic.setItalic(true);
    shown = styledLabel(QStringLiteral("Add description\u2026"), italic, withAlpha255(theme.colorScheme.onSurface, 110), nullptr);
  } else {
    auto* view = new brenk::MarkdownView;
    view->setMarkdown(text);
    connect(view, &brenk::MarkdownView::linkActivated, view, [](const QString& target) { brenk::openContentLink(QUrl(target)); });
    view->setObjectName(QStringLiteral("description_view"));
    shown = view;
  }
  auto* tap = new TapTarget(shown, [this](QWidget*) { startEditing(); }, host);
  tap->setObjectName(QStringLiteral("description_read"));
  description_->addWidget(tap);
}

void TaskDetailBody::rebuildChildren() {
  clearLayout(children_);
  QWidget* host = children_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::LineItemType type = brenk::lineItemTypeFromString(issue_->lineItemType);
  const auto& kids = issue_->childLineItems;
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(sectionLabel(LineItemTypeRules::childrenLabel(type), host));
  if (!kids.isEmpty()) {
    int done = 0;
    // A null child adds nothing to done but still counts in the total: with one succeeded, one
    // approved and one null child the label reads "2 / 3".
    for (const auto& child : kids) done += child && isDone(*child);
    QLabel* count = styledLabel(QString::number(done) + QStringLiteral(" / ") + QString::number(kids.size()),
                                theme.textTheme.labelSmall.toFont(font()), withAlpha255(theme.colorScheme.onSurface, 120), host);
    count->setObjectName(QStringLiteral("children_count"));
    header->addWidget(count);
  }
  header->addStretch(1);
  const bool takesChildren = LineItemTypeRules::canHaveChildren(type);
  if (takesChildren) {
    auto* add = new QPushButton(brenk::iconFontIcon(glyphs::add, theme.colorScheme.primary, 16), QStringLiteral("Subtask"), host);
    add->setObjectName(QStringLiteral("add_subtask"));
    connect(add, &QPushButton::clicked, this, &TaskDetailBody::createSubtask);
    header->addWidget(add);
  }
  children_->addLayout(header);
  children_->addWidget(subIssuesBox(kids, projectId_, navigation_, host));
  if (takesChildren) children_->addWidget(new QuickAddSubtaskRow(container_, issue_, projectId_, host));
}

void TaskDetailBody::createSubtask() {
  if (!LineItemTypeRules::canHaveChildren(brenk::lineItemTypeFromString(issue_->lineItemType))) return;
  const auto projects = container_.read(projectProvider);
  const ProjectList* loaded = projects.valueOrNull();
  if (!loaded) return;
  std::shared_ptr<brenk::Assessment> project;
  for (const auto& candidate : *loaded) {
    if (candidate && candidate->id == projectId_) project = candidate;
  }
  if (!project) project = std::make_shared<brenk::Assessment>(projectId_);
  brenk::spawnFor(
      this, showCreateTask(this, container_, project, issue_),
      [this](std::shared_ptr<brenk::LineItem> created) {
        if (!created) return;
        // The child is added to the local record at once, so it shows before the refresh brings
        // the stored state. issue_ is read when the form answers, so a record replaced by setIssue
        // while it was open is the one extended.
        issue_->childLineItems.append(created);
        rebuildChildren();
        brenk::spawn(notifier()->refresh());
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

}  // namespace vorta
