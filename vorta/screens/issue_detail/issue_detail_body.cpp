/*
 * Builds an issue's page and its editable name, and keeps both in step with a shared issue object.
 * `setIssue` swaps that object, hands it to the long-lived sections and then has `rebuild`
 * recreate the badges, rows, breadcrumb and footers from it. Edits travel the other way: taps open
 * pickers that carry an `IssueWriteTarget`, the name goes through the detail notifier, and nothing
 * here changes the issue itself, so a new value shows up with the next `setIssue`. The sidebar and
 * the inline fields are both kept built, and `applyWidth` picks which is visible.
 */
#include "vorta/screens/issue_detail/issue_detail_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/attachment_section.h"
#include "vorta/screens/issue_detail/comment_thread.h"
#include "vorta/screens/issue_detail/custom_field_section.h"
#include "vorta/screens/issue_detail/dependencies_section.h"
#include "vorta/screens/issue_detail/issue_app_bar.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/screens/issue_detail/issue_field_writes.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/widgets/date_range_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/timer_controls.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"
#include "vorta/utils/line_item_type_rules.h"

namespace vorta {

namespace {

// A named holder without margins. Callers reach its layout through `layout()` to put a section in,
// so the holder can be found or moved as one piece whatever it contains.
QWidget* slotWidget(const QString& name, QWidget* parent) {
  auto* slot = new QWidget(parent);
  slot->setObjectName(name);
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  return slot;
}

// The line is the style sheet's background filling a one-pixel-high frame, so the frame's own
// border is switched off.
QFrame* thinDivider(const QColor& color, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(color)));
  return line;
}

}  // namespace

// ---- Name

IssueNameSection::IssueNameSection(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue,
                                   QString issueId, QWidget* parent, QString hint, QString unnamed)
    : QWidget(parent),
      container_(container),
      issue_(std::move(issue)),
      issueId_(std::move(issueId)),
      unnamed_(std::move(unnamed)) {
  setObjectName(QStringLiteral("issue_name_section"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  modes_ = new QStackedWidget(this);
  column->addWidget(modes_);

  headline_ = new QLabel(this);
  headline_->setObjectName(QStringLiteral("issue_name"));
  headline_->setWordWrap(true);
  QFont big = theme.textTheme.headlineMedium.toFont(headline_->font());
  big.setWeight(QFont::Bold);
  headline_->setFont(big);
  // Added first, the headline becomes page 0 of the stack and the input, added further down, page
  // 1. `showMode` selects pages by these numbers, so the two `addWidget` calls must keep their
  // order.
  modes_->addWidget(new TapTarget(headline_, [this](QWidget*) { startEditing(); }, modes_));

  auto* edit = new QWidget(modes_);
  auto* editColumn = new QVBoxLayout(edit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  input_ = new QLineEdit(issue_->name.value_or(QString()), edit);
  input_->setObjectName(QStringLiteral("issue_name_input"));
  input_->setPlaceholderText(hint);
  QFont editFont = theme.textTheme.headlineSmall.toFont(input_->font());
  editFont.setWeight(QFont::Bold);
  input_->setFont(editFont);
  editColumn->addWidget(input_);
  const CancelSave actions = cancelSaveRow(edit, QStringLiteral("issue_name_cancel"), QStringLiteral("issue_name_save"));
  QPushButton* cancel = actions.cancel;
  save_ = actions.save;
  editColumn->addLayout(actions.row);
  modes_->addWidget(edit);
  // Connected only after `save_` is assigned, since the handler dereferences it. The input
  // received its first text before this connection existed, so no signal reported it, and the
  // button's starting state has to be set by hand below.
  connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) { save_->setEnabled(!text.trimmed().isEmpty()); });
  connect(input_, &QLineEdit::returnPressed, this, &IssueNameSection::save);
  connect(save_, &QPushButton::clicked, this, &IssueNameSection::save);
  connect(cancel, &QPushButton::clicked, this, &IssueNameSection::cancel);
  save_->setEnabled(!input_->text().trimmed().isEmpty());
  showMode();
}

// The old name is copied before the pointer is replaced, as the comparison needs both. With "A"
// stored and "AB" being typed, a refresh to "C" leaves "AB" in the input, but a later cancel
// yields "C". The issue must not be null.
void IssueNameSection::setIssue(std::shared_ptr<brenk::LineItem> issue) {
  const std::optional<QString> before = issue_->name;
  issue_ = std::move(issue);
  if (!editing_ && issue_->name != before) input_->setText(issue_->name.value_or(QString()));
  showMode();
}

void IssueNameSection::startEditing() {
  editing_ = true;
  showMode();
  input_->setFocus();
}

// Restores the name from the current issue rather than the text present when editing began.
// `setText` also fires `textChanged` when the text differs, which brings the "Save" button's state
// back in line.
void IssueNameSection::cancel() {
  input_->setText(issue_->name.value_or(QString()));
  editing_ = false;
  showMode();
}

// Enter reaches this even while the "Save" button is disabled, so the blank check is needed here
// as well. A blank name is never sent; it ends the edit as a cancel.
void IssueNameSection::save() {
  const QString trimmed = input_->text().trimmed();
  if (trimmed.isEmpty()) {
    cancel();
    return;
  }
  // Sends only the name field, trimmed: "  Fix login " is written as "Fix login". The text in the
  // input itself is left as typed.
  QCoro::Task<> write = container_.notifier(issueDetailProvider(issueId_)).updateField(brenk::Json{{"name", trimmed.toStdString()}});
  // Editing ends only in the success callback. If the write fails, the error is reported and the
  // input stays open with the typed text, so the user can try again. The headline then shows
  // whatever `issue_` holds at that moment, because saving does not touch it.
  brenk::spawnFor(
      this, std::move(write),
      [this] {
        editing_ = false;
        showMode();
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// An empty name counts as a missing one and gives the placeholder. A `QStackedWidget` asks for the
// size of its largest page, so the height is pinned to the page in view; without that the headline
// would reserve room for the taller editor. Call this after any change of the name or of
// `editing_`.
void IssueNameSection::showMode() {
  headline_->setText(issue_->name && !issue_->name->isEmpty() ? *issue_->name : unnamed_);
  modes_->setCurrentIndex(editing_ ? 1 : 0);
  modes_->setFixedHeight(modes_->currentWidget()->sizeHint().height());
}

// ---- Body

IssueDetailBody::IssueDetailBody(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                 std::shared_ptr<brenk::LineItem> issue, QString issueId, QString projectId,
                                 bool embedded, QWidget* parent, std::chrono::milliseconds autosaveDelay)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      issue_(std::move(issue)),
      issueId_(std::move(issueId)),
      projectId_(std::move(projectId)),
      embedded_(embedded) {
  setObjectName(QStringLiteral("issue_detail_body"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // An embedded page leaves `appBar_` null, which `rebuild` checks for. The title starts empty
  // because `rebuild` sets it at the end of this constructor.
  if (!embedded_) {
    appBar_ = new IssueAppBar(navigation_, QString(), QStringLiteral("menu_button_issue_") + issue_->id, this);
    outer->addWidget(appBar_);
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  outer->addLayout(row, 1);

  auto* mainScroll = new QScrollArea(this);
  mainScroll->setObjectName(QStringLiteral("issue_main_column"));
  mainScroll->setWidgetResizable(true);
  mainScroll->setFrameShape(QFrame::NoFrame);
  mainScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* main = new QWidget;
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(16);
  // `boxColumn` returns the inner layout, while its parent widget is what goes into the page. A
  // rebuild can thus empty and refill the layout without disturbing the section's position among
  // its neighbours.
  breadcrumb_ = boxColumn(main);
  column->addWidget(breadcrumb_->parentWidget());
  name_ = new IssueNameSection(container_, issue_, issueId_, main);
  column->addWidget(name_);
  narrowMetaLayout_ = boxColumn(main);
  narrowMeta_ = narrowMetaLayout_->parentWidget();
  narrowMeta_->setObjectName(QStringLiteral("issue_inline_meta"));
  column->addWidget(narrowMeta_);
  // An empty layout that marks the place of the custom fields in the narrow arrangement.
  // `sidebarFieldsHolder_` is its counterpart in the sidebar, and a single slot widget moves
  // between the two.
  narrowFieldsHolder_ = new QVBoxLayout;
  column->addLayout(narrowFieldsHolder_);
  task_ = new TaskDetailBody(container_, navigation_, issue_, projectId_, main, autosaveDelay);
  column->addWidget(task_);
  QWidget* attachments = slotWidget(QStringLiteral("attachments_slot"), main);
  attachments->layout()->addWidget(new AttachmentSection(container_, navigation_, issueId_, attachments));
  column->addWidget(attachments);
  dependencies_ = new DependenciesSection(container_, navigation_, issue_, issueId_, projectId_, main);
  column->addWidget(dependencies_);
  QWidget* comments = slotWidget(QStringLiteral("comments_slot"), main);
  comments->layout()->addWidget(new CommentThread(container_, issueId_, comments));
  column->addWidget(comments);
  narrowFooterLayout_ = boxColumn(main);
  narrowFooter_ = narrowFooterLayout_->parentWidget();
  column->addWidget(narrowFooter_);
  column->addStretch(1);
  // `main` was created without a parent; the scroll area takes ownership of it here. The same
  // holds for `side` and the sidebar's scroll area.
  mainScroll->setWidget(main);
  row->addWidget(mainScroll, 1);

  divider_ = new QFrame(this);
  divider_->setFixedWidth(1);
  divider_->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(cs.outline)));
  row->addWidget(divider_);
  sidebarScroll_ = new QScrollArea(this);
  sidebarScroll_->setObjectName(QStringLiteral("issue_sidebar"));
  sidebarScroll_->setFixedWidth(kSidebarWidth);
  sidebarScroll_->setWidgetResizable(true);
  sidebarScroll_->setFrameShape(QFrame::NoFrame);
  sidebarScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const QColor sidebarFill = cs.surfaceContainerLow.isValid() ? cs.surfaceContainerLow : cs.surface;
  auto* side = new QWidget;
  side->setObjectName(QStringLiteral("issue_sidebar_content"));
  // The rule is bound to the object name so that the fill applies to this widget alone. A bare
  // `background` would also be taken up by the widgets inside it.
  side->setStyleSheet(QStringLiteral("QWidget#issue_sidebar_content { background: %1; }").arg(brenk::cssColor(sidebarFill)));
  auto* sideColumn = new QVBoxLayout(side);
  sideColumn->setContentsMargins(16, 16, 16, 16);
  sideColumn->setSpacing(0);
  sidebarTop_ = boxColumn(side);
  sideColumn->addWidget(sidebarTop_->parentWidget());
  sidebarFieldsHolder_ = new QVBoxLayout;
  sideColumn->addLayout(sidebarFieldsHolder_);
  sidebarBottom_ = boxColumn(side);
  sideColumn->addWidget(sidebarBottom_->parentWidget());
  sideColumn->addStretch(1);
  sidebarScroll_->setWidget(side);
  row->addWidget(sidebarScroll_);

  customFieldsSlot_ = slotWidget(QStringLiteral("custom_fields_slot"), main);
  customFields_ = new CustomFieldSection(container_, projectId_, issue_, customFieldsSlot_);
  customFieldsSlot_->layout()->addWidget(customFields_);
  narrowFieldsHolder_->addWidget(customFieldsSlot_);

  // `wide_` has to agree with the holder the slot was just put in, because `applyWidth` moves it
  // only when the value changes. Both calls come last: they dereference layouts and sections
  // created throughout the constructor.
  wide_ = false;
  rebuild();
  applyWidth();
}

QWidget* IssueDetailBody::sidebar() const { return sidebarScroll_; }

QWidget* IssueDetailBody::inlineMeta() const { return narrowMeta_; }

void IssueDetailBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

// A width of 959 gives the inline arrangement and 960 the sidebar. Visibility is set on every
// call, while the custom fields move only when the threshold is crossed. Adding the slot to the
// other layout takes it out of the old one and reparents it, so the same section, with its present
// state, serves both arrangements.
void IssueDetailBody::applyWidth() {
  const bool wide = width() >= kWideFrom;
  const bool changed = wide != wide_;
  wide_ = wide;
  sidebarScroll_->setVisible(wide_);
  divider_->setVisible(wide_);
  narrowMeta_->setVisible(!wide_);
  narrowFooter_->setVisible(!wide_);
  if (changed || customFieldsSlot_->parentWidget() == nullptr) {
    if (wide_) {
      sidebarFieldsHolder_->addWidget(customFieldsSlot_);
    } else {
      narrowFieldsHolder_->addWidget(customFieldsSlot_);
    }
  }
}

// The long-lived sections are updated in place, so a name being edited survives a refresh; only
// the parts made by `rebuild` are thrown away. The issue must not be null and must be the same one
// as before, since `issueId_` and `projectId_` keep their constructor values and the attachments
// and comments are bound to that id.
void IssueDetailBody::setIssue(std::shared_ptr<brenk::LineItem> issue) {
  issue_ = std::move(issue);
  name_->setIssue(issue_);
  task_->setIssue(issue_);
  dependencies_->setIssue(issue_);
  customFields_->setIssue(issue_);
  rebuild();
}

// Fills both arrangements whatever the width, so crossing the threshold needs no rebuild. As a
// result names such as "issue_status_badge" and "issue_date_footer" occur twice in the page; to
// find a particular badge, search from `sidebar()` or `inlineMeta()`.
void IssueDetailBody::rebuild() {
  if (appBar_) appBar_->setTitle(issue_->name && !issue_->name->isEmpty() ? *issue_->name : QStringLiteral("Issue"));
  buildBreadcrumb();
  buildInlineMeta();
  buildSidebar();
  clearLayout(narrowFooterLayout_);
  narrowFooterLayout_->addWidget(buildFooter(narrowFooter_));
}

void IssueDetailBody::buildBreadcrumb() {
  // Clearing comes before the early return, so an issue that has lost its ancestors also loses its
  // old breadcrumb.
  clearLayout(breadcrumb_);
  const QList<std::shared_ptr<brenk::LineItem>> ancestors = breadcrumbAncestors(*issue_);
  if (ancestors.isEmpty()) return;
  QWidget* host = breadcrumb_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  auto* line = new QWidget(host);
  line->setObjectName(QStringLiteral("issue_breadcrumb"));
  auto* flow = new brenk::FlowLayout(6, 4, line);
  bool first = true;
  for (const auto& ancestor : ancestors) {
    // A separator goes before each crumb but the first: two ancestors A and B give "A › B", and
    // one gives just "A".
    if (!first) {
      QLabel* separator = styledLabel(QStringLiteral("\u203A"), theme.textTheme.labelSmall.toFont(font()),
                                      withAlpha255(theme.colorScheme.onSurface, 130), line);
      flow->addWidget(separator);
    }
    first = false;
    const QString type = ancestor->lineItemType.value_or(QString());
    auto* crumb = new QWidget;
    auto* layout = new QHBoxLayout(crumb);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* icon = new QLabel(crumb);
    icon->setPixmap(brenk::iconFontIcon(IssueTypeStyle::iconFor(type), IssueTypeStyle::colorFor(type), 12).pixmap(12, 12));
    layout->addWidget(icon);
    QFont crumbFont = theme.textTheme.labelSmall.toFont(font());
    crumbFont.setWeight(QFont::DemiBold);
    // Only a missing name falls back to the id; a name that is present but empty is shown as it
    // is.
    auto* name = new brenk::ElidedLabel(ancestor->name.value_or(ancestor->id), crumb);
    name->setFont(crumbFont);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(theme.colorScheme.primary)));
    name->setMaximumWidth(220);
    // Keeps the crumb from being squeezed below its text, up to the cap. Text 150 pixels wide gets
    // a minimum of 152; text 300 wide gets 220, equal to the maximum, and does not fit in full.
    name->setMinimumWidth(qMin(220, QFontMetrics(crumbFont).horizontalAdvance(name->text()) + 2));
    layout->addWidget(name);
    // The handler keeps a copy of the id, not the ancestor. The page it opens is looked up under
    // this issue's project.
    const QString id = ancestor->id;
    auto* tap = new TapTarget(crumb, [this, id](QWidget*) { openIssuePage(this, navigation_, projectId_, id); }, line);
    tap->setObjectName(QStringLiteral("crumb_") + id);
    flow->addWidget(tap);
  }
  breadcrumb_->addWidget(line);
}

QWidget* IssueDetailBody::statusBadge(double, QWidget* parent) {
  // A missing status is drawn as `notStarted`, but the picker below receives the original optional
  // and can still tell "unset" from a real choice.
  auto* badge = new StatusBadge(issue_->status.value_or(brenk::ProcessingStatus::notStarted));
  // The target carries the container's address and a copy of the id. The click handler therefore
  // captures no pointer to this body, but the container has to outlive any picker still running.
  // The other badge buttons follow the same pattern.
  const IssueWriteTarget target{&container_, issueId_};
  const auto status = issue_->status;
  auto* tap = new TapTarget(badge, [target, status](QWidget* anchor) { brenk::spawn(pickStatus(anchor, target, status)); }, parent);
  tap->setObjectName(QStringLiteral("issue_status_badge"));
  return tap;
}

QWidget* IssueDetailBody::priorityBadge(QWidget* parent) {
  auto* badge = new PriorityBadge(issue_->priority, 11);
  const IssueWriteTarget target{&container_, issueId_};
  const auto priority = issue_->priority;
  auto* tap = new TapTarget(badge, [target, priority](QWidget* anchor) { brenk::spawn(pickPriority(anchor, target, priority)); },
                            parent);
  tap->setObjectName(QStringLiteral("issue_priority_badge"));
  return tap;
}

QWidget* IssueDetailBody::typePillButton(QWidget* parent) {
  QWidget* pill = typePill(issue_->lineItemType.value_or(QStringLiteral("TASK")), true, nullptr);
  const IssueWriteTarget target{&container_, issueId_};
  const brenk::LineItemType current = brenk::lineItemTypeFromString(issue_->lineItemType);
  std::optional<brenk::LineItemType> parentType;
  // The parent's type is handed to the picker only if the issue carries its parent; otherwise the
  // picker gets an empty optional.
  if (issue_->parentLineItem) parentType = brenk::lineItemTypeFromString(issue_->parentLineItem->lineItemType);
  auto* tap = new TapTarget(pill, [target, current, parentType](QWidget* anchor) {
    brenk::spawn(pickType(anchor, target, current, parentType));
  }, parent);
  tap->setObjectName(QStringLiteral("issue_type_pill"));
  return tap;
}

// The caller supplies the chip because the inline fields and the sidebar draw the assignees
// differently, while the click behaviour is shared. The handler holds its own reference to the
// issue, so the picker works on the object this button was built from even if `setIssue` replaces
// `issue_` meanwhile.
QWidget* IssueDetailBody::assigneeButton(QWidget* chip, QWidget* parent) {
  const IssueWriteTarget target{&container_, issueId_};
  const std::shared_ptr<brenk::LineItem> issue = issue_;
  auto* tap = new TapTarget(chip, [target, issue](QWidget* anchor) { brenk::spawn(pickAssignees(anchor, target, issue)); },
                            parent);
  tap->setObjectName(QStringLiteral("issue_assignee"));
  return tap;
}

void IssueDetailBody::buildInlineMeta() {
  clearLayout(narrowMetaLayout_);
  auto* wrap = new QWidget(narrowMeta_);
  auto* flow = new brenk::FlowLayout(8, 8, wrap);
  flow->addWidget(statusBadge(11, wrap));
  flow->addWidget(priorityBadge(wrap));
  flow->addWidget(typePillButton(wrap));
  flow->addWidget(assigneeButton(assigneeChip(issue_->assignedUser, nullptr), wrap));
  const IssueWriteTarget target{&container_, issueId_};
  // The chip gets a callback instead of a tap wrapper: it hands over the edited range and receives
  // the task that `saveDates` returns. The target is captured by value, as this function has long
  // returned by then.
  flow->addWidget(new DateRangeChip(issue_->timeStart, issue_->timeEnd,
                                    [target](DateRangeEditResult result) { return saveDates(target, result); }, wrap));
  // The timer and the progress chip depend on two separate tests of the type. A type change takes
  // effect here on the next rebuild, when the chips are chosen afresh.
  if (isWorkItemType(issue_->lineItemType)) flow->addWidget(timerChip(container_, issue_, wrap));
  if (isContainerType(issue_->lineItemType)) flow->addWidget(new ProgressChip(IssueRollup::of(*issue_), wrap));
  narrowMetaLayout_->addWidget(wrap);
  narrowMetaLayout_->addWidget(sidebarRow(QStringLiteral("Reporter"), reporterCompact(issue_->createdBy, nullptr), narrowMeta_));
}

void IssueDetailBody::buildSidebar() {
  clearLayout(sidebarTop_);
  clearLayout(sidebarBottom_);
  QWidget* top = sidebarTop_->parentWidget();
  QWidget* bottom = sidebarBottom_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const brenk::ColorScheme& cs = theme.colorScheme;
  const QColor line = cs.outlineVariant;
  sidebarTop_->addWidget(sidebarSectionTitle(QStringLiteral("Details"), top));
  sidebarTop_->addSpacing(8);
  // The row's object name is derived from its label: "Status" becomes "sidebar_row_status".
  // Rewording a label therefore also changes the name the row is found by. The lambda captures by
  // reference, so it must not outlive this function.
  const auto addRow = [&](const QString& label, QWidget* value) {
    QWidget* row = sidebarRow(label, value, top);
    row->setObjectName(QStringLiteral("sidebar_row_") + label.toLower());
    sidebarTop_->addWidget(row);
    sidebarTop_->addWidget(thinDivider(line, top));
  };
  addRow(QStringLiteral("Status"), statusBadge(11, nullptr));
  addRow(QStringLiteral("Type"), typePillButton(nullptr));
  addRow(QStringLiteral("Priority"), priorityBadge(nullptr));
  // The assignee list can contain null pointers, which are skipped; the rest are copied as values
  // for the inline widget.
  QList<brenk::User> users;
  for (const auto& user : issue_->assignedUser) {
    if (user) users << *user;
  }
  addRow(QStringLiteral("Assignee"), assigneeButton(new AssigneeInline(users, 11), nullptr));
  addRow(QStringLiteral("Reporter"), reporterCompact(issue_->createdBy, nullptr));
  const IssueWriteTarget target{&container_, issueId_};
  const auto start = issue_->timeStart;
  const auto end = issue_->timeEnd;
  // "Start" and "Due" open the same editor with both dates, so either row can be used to change
  // the whole range. The dates are copied as they were when the rows were built.
  const auto openDates = [target, start, end](QWidget* anchor) { brenk::spawn(editDates(anchor, target, start, end)); };
  addRow(QStringLiteral("Start"), new TapTarget(dateSidebarCell(start, false, nullptr), openDates));
  addRow(QStringLiteral("Due"), new TapTarget(dateSidebarCell(end, true, nullptr), openDates));

  sidebarBottom_->addWidget(thinDivider(line, bottom));
  sidebarBottom_->addSpacing(12);
  if (isWorkItemType(issue_->lineItemType)) {
    sidebarBottom_->addWidget(sidebarSectionTitle(QStringLiteral("Time tracking"), bottom));
    // An icon, a label, room, then the value.
    const auto addIconRow = [&](char16_t glyph, const QString& label, QWidget* value, QMargins margins) {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(margins);
      auto* icon = new QLabel(bottom);
      icon->setPixmap(brenk::iconFontIcon(glyph, withAlpha255(cs.onSurface, 160), 16).pixmap(16, 16));
      row->addWidget(icon);
      row->addWidget(styledLabel(label, theme.textTheme.bodySmall.toFont(font()), cs.onSurface, bottom));
      row->addStretch(1);
      row->addWidget(value);
      sidebarBottom_->addLayout(row);
    };
    addIconRow(glyphs::timer, QStringLiteral("Elapsed"), new TimerDisplay(container_, issue_, bottom), QMargins(0, 8, 0, 4));
    auto* controls = new QHBoxLayout;
    controls->addStretch(1);
    controls->addWidget(new TimerControls(container_, issue_, false, bottom));
    sidebarBottom_->addLayout(controls);
    // Tests whether an estimate is present, not its size, so a stored zero still gets a row.
    if (issue_->timeEstimated) {
      QLabel* hours = styledLabel(formatHours(*issue_->timeEstimated), theme.textTheme.bodySmall.toFont(font()), cs.onSurface, bottom);
      hours->setObjectName(QStringLiteral("estimated_hours"));
      addIconRow(glyphs::schedule, QStringLiteral("Estimated"), hours, QMargins(0, 4, 0, 8));
    }
    sidebarBottom_->addWidget(thinDivider(line, bottom));
    sidebarBottom_->addSpacing(12);
  }
  if (isContainerType(issue_->lineItemType)) {
    // Computed once and used for both the bar and the chip, so the two show the same counts.
    const IssueRollup rollup = IssueRollup::of(*issue_);
    sidebarBottom_->addWidget(sidebarSectionTitle(QStringLiteral("Progress"), bottom));
    auto* progress = new QHBoxLayout;
    progress->setContentsMargins(0, 8, 0, 8);
    progress->setSpacing(8);
    progress->addWidget(progressBar(rollup.done, rollup.total, bottom), 1);
    progress->addWidget(new ProgressChip(rollup, bottom));
    sidebarBottom_->addLayout(progress);
    sidebarBottom_->addWidget(thinDivider(line, bottom));
    sidebarBottom_->addSpacing(12);
  }
  sidebarBottom_->addWidget(buildFooter(bottom));
}

// Called once for the sidebar and once for the inline arrangement, because a widget can have only
// one parent. The footer is returned even when the issue has neither timestamp, so callers can add
// it without a check.
QWidget* IssueDetailBody::buildFooter(QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  auto* footer = new QWidget(parent);
  footer->setObjectName(QStringLiteral("issue_date_footer"));
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  const QFont small = theme.textTheme.labelSmall.toFont(font());
  const QColor dim = withAlpha255(theme.colorScheme.onSurface, 120);
  const auto addLine = [&](const QString& label, const QString& value, const QString& key) {
    auto* row = new QHBoxLayout;
    row->addWidget(styledLabel(label, small, dim, footer));
    row->addStretch(1);
    auto* text = new QLabel(value, footer);
    text->setObjectName(key);
    text->setFont(small);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(dim)));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(text, 1);
    column->addLayout(row);
  };
  if (issue_->createdAt) {
    QString created = formatDayMonthYear(*issue_->createdAt);
    // The creator is appended after a middle dot, and only when known; a creator without a
    // creation time is not shown at all.
    if (issue_->createdBy) created += QStringLiteral(" \u00B7 ") + userFullName(*issue_->createdBy);
    addLine(QStringLiteral("Created"), created, QStringLiteral("footer_created"));
  }
  // The relative age is worked out when the footer is built and then stays as plain text until the
  // next rebuild.
  if (issue_->updatedAt) addLine(QStringLiteral("Updated"), formatRelativeAge(*issue_->updatedAt), QStringLiteral("footer_updated"));
  return footer;
}

}  // namespace vorta
