/*
 * Builds the page of a sprint and the Markdown section it uses twice, for the goal and for the
 * description. Both texts live in the one stored description: the goal in its metadata block, the
 * rest as body. Each save therefore rebuilds the whole string from the latest record, changing its
 * own part and carrying the other over. A newer record enters through `setIssue`, which reseeds
 * the sections if the description changed and always rebuilds the chips and the progress. The
 * sections themselves stay, so text being typed survives such an update.
 */
#include "vorta/screens/issue_detail/sprint_overview_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/screens/issue_detail/attachment_section.h"
#include "vorta/screens/issue_detail/comment_thread.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/screens/issue_detail/issue_field_writes.h"
#include "vorta/utils/issue_metadata.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/widgets/date_range_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/utils/line_item_type_rules.h"

namespace vorta {

namespace {

// A description without a goal gives an empty string, which the section shows as its placeholder.
QString goalOf(const std::optional<QString>& description) {
  return IssueMetadata::parse(description).sprintGoal.value_or(QString());
}

}  // namespace

// ---- Editable Markdown

EditableMarkdownSection::EditableMarkdownSection(Texts texts, QString stored, Save save, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts)), stored_(std::move(stored)), save_(std::move(save)), input_(stored_) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  rebuild();
}

// While editing, only `stored_` moves on: the typed text stays, and "Cancel" then falls back to
// the newer text, not the one editing began with.
void EditableMarkdownSection::reseed(const QString& stored) {
  stored_ = stored;
  if (editing_) return;
  input_.setText(stored_);
  rebuild();
}

void EditableMarkdownSection::startEditing() {
  if (editing_) return;
  editing_ = true;
  rebuild();
}

// Editing ends only on success; after a failure the editor stays open with the typed text, and the
// error is reported. The read view shows `stored_`, which this doesn't touch: the saved text gets
// there through `reseed`.
void EditableMarkdownSection::saveNow() {
  brenk::spawnFor(
      this, save_(input_.text()),
      [this] {
        editing_ = false;
        rebuild();
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// Recreates every child widget for the current mode. The typed text lives in the member `input_`,
// outside those widgets, so it outlasts a rebuild.
void EditableMarkdownSection::rebuild() {
  clearLayout(column_);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  column_->addWidget(sectionLabel(texts_.label, this));
  if (editing_) {
    column_->addWidget(new MarkdownEditor(&input_, texts_.hint, texts_.minLines, texts_.maxLines, true, this));
    const CancelSave actions = cancelSaveRow(this, QStringLiteral("section_cancel"), QStringLiteral("section_save"));
    column_->addLayout(actions.row);
    connect(actions.cancel, &QPushButton::clicked, this, [this] {
      // Drops the typed text; otherwise the next edit would open with the abandoned draft.
      input_.setText(stored_);
      editing_ = false;
      rebuild();
    });
    connect(actions.save, &QPushButton::clicked, this, &EditableMarkdownSection::saveNow);
    return;
  }
  // Text of nothing but whitespace counts as empty, so there is still something to click.
  if (stored_.trimmed().isEmpty()) {
    QFont italic = theme.textTheme.bodyMedium.toFont(font());
    italic.setItalic(true);
    QLabel* placeholder = styledLabel(texts_.placeholder, italic, withAlpha255(theme.colorScheme.onSurface, 110), nullptr);
    column_->addWidget(new TapTarget(placeholder, [this](QWidget*) { startEditing(); }, this));
    return;
  }
  column_->addWidget(markdownReadView(stored_, [this] { startEditing(); }, this));
}

// ---- Sprint

QString SprintOverviewTab::withGoal(const std::optional<QString>& description, const QString& goal) {
  // With the body "Plan" and the goal "  Ship it ", the block gets "Ship it" and "Plan" is
  // embedded with it again. A goal of only spaces is stored as none.
  IssueMetadata block = IssueMetadata::parse(description);
  const QString trimmed = goal.trimmed();
  block.sprintGoal = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  return block.embed(IssueMetadata::stripMeta(description).trimmed());
}

QString SprintOverviewTab::withText(const std::optional<QString>& description, const QString& text) {
  // The block comes from the old description, so editing the body can't drop the goal.
  return IssueMetadata::parse(description).embed(text.trimmed());
}

SprintOverviewTab::SprintOverviewTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                     std::shared_ptr<brenk::LineItem> sprint, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)), sprint_(std::move(sprint)) {
  setObjectName(QStringLiteral("sprint_overview_tab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(20);
  name_ = new IssueNameSection(container_, sprint_, sprint_->id, page, QStringLiteral("Sprint name"),
                               QStringLiteral("Unnamed sprint"));
  column->addWidget(name_);
  // Only the empty boxes are made here and at `progress_`; `rebuildMeta` fills them, which is why
  // it runs last in this constructor.
  meta_ = boxColumn(page);
  meta_->parentWidget()->setObjectName(QStringLiteral("sprint_inline_meta"));
  column->addWidget(meta_->parentWidget());

  const QString id = sprint_->id;
  brenk::ProviderContainer* holders = &container_;
  goal_ = new EditableMarkdownSection(
      {QStringLiteral("Sprint goal"), QStringLiteral("Add a sprint goal\u2026"),
       QStringLiteral("What is this sprint trying to achieve?"), 2, 6},
      goalOf(sprint_->description),
      [this, holders, id](QString goal) {
        // Reads `sprint_` when saving, not when the section was made. Goal and description share
        // one field, so an old copy here would undo a description saved in the meantime.
        return holders->notifier(issueDetailProvider(id))
            .updateField(brenk::Json{{"description", withGoal(sprint_->description, goal).toStdString()}});
      },
      page);
  goal_->setObjectName(QStringLiteral("sprint_goal_section"));
  column->addWidget(goal_);
  progress_ = boxColumn(page);
  column->addWidget(progress_->parentWidget());
  description_ = new EditableMarkdownSection(
      {QStringLiteral("Description"), QStringLiteral("Add description\u2026"), QStringLiteral("Add a description..."), 4, 10},
      IssueMetadata::stripMeta(sprint_->description),
      [this, holders, id](QString text) {
        // As with the goal, the current record supplies the part this section doesn't edit.
        return holders->notifier(issueDetailProvider(id))
            .updateField(brenk::Json{{"description", withText(sprint_->description, text).toStdString()}});
      },
      page);
  description_->setObjectName(QStringLiteral("sprint_description_section"));
  column->addWidget(description_);
  auto* attachments = new QWidget(page);
  attachments->setObjectName(QStringLiteral("attachments_slot"));
  auto* attachmentsColumn = new QVBoxLayout(attachments);
  attachmentsColumn->setContentsMargins(0, 0, 0, 0);
  attachmentsColumn->addWidget(new AttachmentSection(container_, navigation_, sprint_->id, attachments));
  column->addWidget(attachments);
  auto* comments = new QWidget(page);
  comments->setObjectName(QStringLiteral("comments_slot"));
  auto* commentsColumn = new QVBoxLayout(comments);
  commentsColumn->setContentsMargins(0, 0, 0, 0);
  commentsColumn->addWidget(new CommentThread(container_, sprint_->id, comments));
  column->addWidget(comments);
  column->addStretch(1);
  scroll->setWidget(page);
  rebuildMeta();
}

void SprintOverviewTab::setIssue(std::shared_ptr<brenk::LineItem> sprint) {
  // Copied before `sprint_` is replaced, for the comparison below.
  const std::optional<QString> before = sprint_->description;
  sprint_ = std::move(sprint);
  name_->setIssue(sprint_);
  // Both sections are reseeded because either part of the shared field may have changed. An
  // unchanged description leaves their widgets alone.
  if (sprint_->description != before) {
    goal_->reseed(goalOf(sprint_->description));
    description_->reseed(IssueMetadata::stripMeta(sprint_->description));
  }
  rebuildMeta();
}

// The chips hold the values they were built with, so they are thrown away and made again for each
// new record, not updated.
void SprintOverviewTab::rebuildMeta() {
  clearLayout(meta_);
  clearLayout(progress_);
  QWidget* metaHost = meta_->parentWidget();
  auto* wrap = new QWidget(metaHost);
  auto* flow = new brenk::FlowLayout(8, 8, wrap);
  const IssueWriteTarget target{&container_, sprint_->id};
  // The badge shows a missing status as not started, but the picker gets the empty value. Picking
  // "not started" then differs from it and is written.
  const auto status = sprint_->status;
  auto* badge = new TapTarget(new StatusBadge(status.value_or(brenk::ProcessingStatus::notStarted)),
                              [target, status](QWidget* anchor) { brenk::spawn(pickStatus(anchor, target, status)); }, wrap);
  badge->setObjectName(QStringLiteral("sprint_status_badge"));
  flow->addWidget(badge);
  flow->addWidget(typePill(sprint_->lineItemType.value_or(QStringLiteral("SPRINT")), false, wrap));
  // `pickAssignees` changes this very record and restores it on failure. The copied pointer keeps
  // it alive even if `setIssue` replaces `sprint_` while the picker is open.
  const std::shared_ptr<brenk::LineItem> sprint = sprint_;
  auto* assignees = new TapTarget(assigneeChip(sprint_->assignedUser, nullptr),
                                  [target, sprint](QWidget* anchor) { brenk::spawn(pickAssignees(anchor, target, sprint)); },
                                  wrap);
  assignees->setObjectName(QStringLiteral("sprint_assignee"));
  flow->addWidget(assignees);
  // The task is returned to the chip instead of being spawned as for the two above, so its end and
  // its failure are the chip's to handle.
  flow->addWidget(new DateRangeChip(sprint_->timeStart, sprint_->timeEnd,
                                    [target](DateRangeEditResult result) { return saveDates(target, result); }, wrap));
  // The timer and progress chips depend on the type, tested separately, so a record can have both,
  // one or neither.
  if (isWorkItemType(sprint_->lineItemType)) flow->addWidget(timerChip(container_, sprint_, wrap));
  if (isContainerType(sprint_->lineItemType)) flow->addWidget(new ProgressChip(IssueRollup::of(*sprint_), wrap));
  meta_->addWidget(wrap);

  QWidget* progressHost = progress_->parentWidget();
  // One rollup feeds both the chip and the bar, so their figures agree.
  const IssueRollup rollup = IssueRollup::of(*sprint_);
  auto* header = new QHBoxLayout;
  header->addWidget(sectionLabel(QStringLiteral("Progress"), progressHost));
  header->addStretch(1);
  header->addWidget(new ProgressChip(rollup, progressHost));
  progress_->addLayout(header);
  progress_->addSpacing(8);
  progress_->addWidget(progressBar(rollup.done, rollup.total, progressHost));
}

}  // namespace vorta
