/*
 * Builds the form that creates one issue, and opens it either as a modal dialog or as a page
 * covering the window. User edits land in a few members (type_, start_, due_, picked_, touched_
 * and form_). Most handlers change those and then call refresh(), which redraws the controls from
 * them. Submitting packs the current values into a set of steps for submitCreateForm, which works
 * on the same form_ that the widgets read. The result leaves through the finished signal, which
 * showCreateTask turns into the value its caller awaits. The constructor has to build every
 * control before the first refresh(), because refresh() uses them unchecked.
 */
#include "vorta/widgets/create_task_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/services/issue_attachment_api.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/markdown_text_controller.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/pending_file_chips.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr int kContentWidth = 480;

// The fixed type of a form that offers one type (or none): icon and label on a tinted box.
class FixedTypeChip : public QWidget {
 public:
  // The chip stays at its size hint in both directions, so the layout cannot stretch the tinted
  // box beyond its icon and label.
  FixedTypeChip(brenk::LineItemType type, QWidget* parent) : QWidget(parent), type_(type) {
    setObjectName(QStringLiteral("create_task_type_chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(taskFont(this, 11, QFont::Medium));
    // Left padding 8, icon 14, gap 4, label, right padding 8: a label 30 wide gives 64. paintEvent
    // starts the text at 26, which is 8 + 14 + 4, so the two sets of numbers must change together.
    return QSize(8 + 14 + 4 + metrics.horizontalAdvance(brenk::lineItemTypeLabel(type_)) + 8, 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor color = IssueTypeStyle::colorFor(brenk::toWire(type_));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the 1-wide outline on whole pixels. Without it the antialiased
    // border would blur across two pixels and be cut at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(path, withAlpha255(color, 38));
    p.setPen(QPen(withAlpha255(color, 120), 1));
    p.drawPath(path);
    taskTypeIcon(type_, 14).paint(&p, QRect(8, (height() - 14) / 2, 14, 14));
    p.setPen(color);
    p.setFont(taskFont(this, 11, QFont::Medium));
    p.drawText(rect().adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, brenk::lineItemTypeLabel(type_));
  }

 private:
  brenk::LineItemType type_;
};

QPushButton* outlinedRowButton(const QString& key, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(key);
  button->setMinimumHeight(36);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setIconSize(QSize(16, 16));
  return button;
}

}  // namespace

// The order of the returned list matters: the dropdown is filled in this order, and its index is
// used directly as an index into allowed_.
QList<brenk::LineItemType> CreateTaskDialog::allowedTypes(const std::shared_ptr<brenk::LineItem>& parentIssue) {
  using T = brenk::LineItemType;
  if (!parentIssue) return {T::sprint, T::epic, T::feature, T::story, T::task, T::bug};
  return LineItemTypeRules::childrenFor(brenk::lineItemTypeFromString(parentIssue->lineItemType));
}

QString CreateTaskDialog::dialogTitle(const std::shared_ptr<brenk::LineItem>& parentIssue) {
  if (!parentIssue) return QStringLiteral("New task");
  return QStringLiteral("Add ") +
         LineItemTypeRules::childrenLabel(brenk::lineItemTypeFromString(parentIssue->lineItemType)).toLower();
}

// The first check lets the later ones dereference freely: past it at least one date is set, so a
// missing start means due has a value, and a missing due means start has one.
QString CreateTaskDialog::datesLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& due) {
  if (!start && !due) return QStringLiteral("Set start / due dates");
  if (!start) return QStringLiteral("Due ") + formatShortDate(*due);
  if (!due) return QStringLiteral("From ") + formatShortDate(*start);
  return formatShortDate(*start) + QStringLiteral(" \u2192 ") + formatShortDate(*due);
}

CreateTaskDialog::CreateTaskDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project,
                                   std::shared_ptr<brenk::LineItem> parentIssue, bool asPage, QWidget* parent)
    : QWidget(parent),
      container_(container),
      project_(std::move(project)),
      parentIssue_(std::move(parentIssue)),
      asPage_(asPage) {
  setObjectName(asPage_ ? QStringLiteral("create_task_page") : QStringLiteral("create_task_dialog"));
  // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
  // makes it do so.
  setAttribute(Qt::WA_StyledBackground);
  allowed_ = allowedTypes(parentIssue_);
  // Task is preselected whenever it is offered, and is also the fallback when the parent allows no
  // children. Otherwise the first allowed type is taken. At the top level task is the fifth of
  // six, so the dropdown starts at index 4 rather than at sprint.
  type_ = allowed_.contains(brenk::LineItemType::task) || allowed_.isEmpty() ? brenk::LineItemType::task : allowed_.first();
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  // The rule selects by object name so the background and rounding do not spread to child widgets.
  // The name therefore has to be set before this line.
  setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                    .arg(objectName(), scheme.surfaceContainerHigh.name(), asPage_ ? QStringLiteral("0") : QStringLiteral("16")));

  auto* column = new QVBoxLayout(this);
  title_ = new QLabel(dialogTitle(parentIssue_), this);
  title_->setObjectName(QStringLiteral("create_task_title"));
  title_->setFont(taskFont(this, asPage_ ? 18 : 20, QFont::Medium));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("create_task_cancel"));
  create_ = new QPushButton(QStringLiteral("Create"), this);
  create_->setObjectName(QStringLiteral("create_task_confirm"));
  create_->setProperty("filled", true);
  create_->setDefault(true);
  // The ring is a child of the button and lies on top of it outside any layout, so refresh() has
  // to position it by hand.
  createSpinner_ = new brenk::ProgressRing(16, 2, scheme.onPrimary, create_);
  createSpinner_->hide();
  connect(create_, &QPushButton::clicked, this, &CreateTaskDialog::submit);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // An upload in progress cannot be abandoned from here; the form waits until the submission has
    // ended.
    if (!form_.submitting) emit finished(nullptr);
  });

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("create_task_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(buildForm());
  // These two calls have to follow setWidget(), which turns automatic background filling on for
  // the widget it receives. With filling left on, the form would cover the dialog's own surface
  // colour.
  scroll->viewport()->setAutoFillBackground(false);
  scroll->widget()->setAutoFillBackground(false);

  if (asPage_) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("create_task_page_bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    // On a page the cancel button is hidden but still in use: the bar's close button clicks it, so
    // both layouts leave through the same handler and the same check for a running submission.
    cancel_->hide();
    auto* close = taskIconButton(taskglyphs::close, scheme.onSurface, 22, QStringLiteral("Cancel"),
                                 QStringLiteral("create_task_close"), bar);
    connect(close, &QToolButton::clicked, cancel_, &QPushButton::click);
    connect(this, &QWidget::windowTitleChanged, close, [] {});
    barRow->addWidget(close);
    barRow->addWidget(title_, 1);
    barRow->addWidget(create_);
    column->addWidget(bar);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column->addWidget(line);
    scroll->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll, 1);
    close->setProperty("closeButton", true);
  } else {
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(title_);
    // The extra 16 leaves space beside the 480 of content for the form's right margin and the
    // vertical scroll bar.
    scroll->setFixedWidth(kContentWidth + 16);
    scroll->setMinimumHeight(460);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(create_);
    column->addLayout(actions);
  }
  // Brings texts, enabled states and the assignee row in line with the initial values. It has to
  // come after buildForm() and after the page bar, whose close button refresh() looks up by name.
  refresh();
  name_->setFocus();
}

// Creates the scrolled part of the form and fills in the member pointers for its controls. It
// reads allowed_, type_ and asPage_, so those must be settled first. The returned widget has no
// parent; the scroll area takes ownership of it.
QWidget* CreateTaskDialog::buildForm() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("create_task_form"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(asPage_ ? 16 : 0, asPage_ ? 16 : 4, asPage_ ? 16 : 8, 8);
  column->setSpacing(8);
  auto addSection = [&](const QString& label) { column->addWidget(new SectionLabelText(label, form)); };

  // A choice is offered only when there is one to make. With one allowed type, or none, the chip
  // is shown and typeDropdown_ stays null, which is why other methods test that pointer.
  if (allowed_.size() > 1) {
    auto* label = new QLabel(QStringLiteral("Type"), form);
    column->addWidget(label);
    typeDropdown_ = new QComboBox(form);
    typeDropdown_->setObjectName(QStringLiteral("create_task_type_dropdown"));
    typeDropdown_->setIconSize(QSize(14, 14));
    for (brenk::LineItemType type : allowed_) {
      typeDropdown_->addItem(taskTypeIcon(type, 14), brenk::lineItemTypeLabel(type), static_cast<int>(type));
    }
    typeDropdown_->setCurrentIndex(static_cast<int>(allowed_.indexOf(type_)));
    // Connected only after the items are in and the index is set. A combo box selects its first
    // item as soon as one is added, so an earlier connection would overwrite type_ with
    // allowed_.first(). The range check also covers index -1, which means no selection.
    connect(typeDropdown_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (index >= 0 && index < allowed_.size()) type_ = allowed_.at(index);
    });
    column->addWidget(typeDropdown_);
  } else {
    fixedTypeChip_ = new FixedTypeChip(type_, form);
    column->addWidget(fixedTypeChip_, 0, Qt::AlignLeft);
  }

  column->addWidget(new QLabel(QStringLiteral("Name"), form));
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("create_task_name_field"));
  name_->setPlaceholderText(QStringLiteral("e.g. Fix login button"));
  name_->setMinimumHeight(36);
  connect(name_, &QLineEdit::returnPressed, this, &CreateTaskDialog::submit);
  column->addWidget(name_);

  addSection(QStringLiteral("Description"));
  // The text controller belongs to the dialog rather than to the form widget, and description()
  // reads from it instead of from the editor.
  descriptionText_ = new MarkdownTextController(QString(), this);
  descriptionEdit_ = new MarkdownEditor(descriptionText_, QStringLiteral("Add a description\u2026"), 8, 16, false, form);
  descriptionEdit_->setObjectName(QStringLiteral("create_task_description"));
  column->addWidget(descriptionEdit_);

  addSection(QStringLiteral("Dates"));
  auto* datesRow = new QHBoxLayout();
  dates_ = outlinedRowButton(QStringLiteral("create_task_dates"), form);
  dates_->setIcon(brenk::iconFontIcon(taskglyphs::event, scheme.onSurface, 16));
  connect(dates_, &QPushButton::clicked, this, [this] {
    brenk::spawnFor(this, pickDates(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
  });
  datesRow->addWidget(dates_, 1);
  clearDates_ = taskIconButton(taskglyphs::close, withAlpha255(scheme.onSurface, 140), 16, QStringLiteral("Clear dates"),
                               QStringLiteral("create_task_clear_dates"), form);
  connect(clearDates_, &QToolButton::clicked, this, [this] { setDates(std::nullopt, std::nullopt); });
  datesRow->addWidget(clearDates_);
  column->addLayout(datesRow);

  addSection(QStringLiteral("Assignee"));
  auto* assigneeRow = new QHBoxLayout();
  assignee_ = outlinedRowButton(QStringLiteral("create_task_assignee"), form);
  // A push button can show only an icon and a text, so the assignee line is a small widget laid
  // out inside the button. refresh() replaces that widget each time.
  assigneeInner_ = new QVBoxLayout(assignee_);
  assigneeInner_->setContentsMargins(10, 0, 10, 0);
  connect(assignee_, &QPushButton::clicked, this, [this] {
    brenk::spawnFor(this, pickAssignees(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
  });
  assigneeRow->addWidget(assignee_, 1);
  unassign_ = taskIconButton(taskglyphs::close, withAlpha255(scheme.onSurface, 140), 16, QStringLiteral("Unassign"),
                             QStringLiteral("create_task_unassign"), form);
  connect(unassign_, &QToolButton::clicked, this, &CreateTaskDialog::unassign);
  assigneeRow->addWidget(unassign_);
  column->addLayout(assigneeRow);

  auto* attachRow = new QHBoxLayout();
  attachRow->addWidget(new SectionLabelText(QStringLiteral("Attachments"), form));
  attachRow->addStretch(1);
  attach_ = new QPushButton(brenk::iconFontIcon(taskglyphs::attachFile, scheme.primary, 16), QStringLiteral("Attach files"), form);
  attach_->setObjectName(QStringLiteral("create_task_attach"));
  attach_->setProperty("buttonKind", QStringLiteral("text"));
  connect(attach_, &QPushButton::clicked, this, [this] {
    brenk::spawnFor(this, attachFiles(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
  });
  attachRow->addWidget(attach_);
  column->addLayout(attachRow);
  fileChips_ = new PendingFileChips(QStringLiteral("create_task_file_"), 6, PendingFileChips::WhileBusy::disabled, form);
  fileChips_->setObjectName(QStringLiteral("create_task_files"));
  // The index refers to the list last passed to setFiles(), which is form_.pending, so it is
  // checked against the current list before use. Files cannot be taken out while a submission is
  // working through them.
  connect(fileChips_, &PendingFileChips::removeRequested, this, [this](int index) {
    if (form_.submitting || index < 0 || index >= form_.pending.size()) return;
    form_.pending.removeAt(index);
    refresh();
  });
  column->addWidget(fileChips_);
  column->addStretch(1);
  return form;
}

QString CreateTaskDialog::title() const { return title_->text(); }

// A type that is not offered is ignored. Moving the dropdown runs its own handler, which stores
// the same value again, so type_ and the shown entry agree whether or not a dropdown exists.
void CreateTaskDialog::setType(brenk::LineItemType type) {
  if (!allowed_.contains(type)) return;
  type_ = type;
  if (typeDropdown_) typeDropdown_->setCurrentIndex(static_cast<int>(allowed_.indexOf(type)));
}

// Two cases give null here: the session has no value yet, or it has a value that holds no user.
// Callers need a single check.
std::shared_ptr<brenk::User> CreateTaskDialog::signedIn() const {
  const auto session = container_.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// touched_ separates "nobody chosen yet" from "deliberately nobody". Before the first choice the
// signed-in user is shown as the default; after unassign() the list is empty and stays empty.
QList<brenk::User> CreateTaskDialog::shownAssignees() const {
  if (touched_ || !picked_.isEmpty()) return picked_;
  if (const auto user = signedIn()) return {*user};
  return {};
}

QString CreateTaskDialog::assigneeText() const {
  const QList<brenk::User> shown = shownAssignees();
  return shown.isEmpty() ? QStringLiteral("Unassigned") : AssigneeInline::nameLine(shown);
}

// People are matched by id, and the first occurrence keeps its place. With u1 signed in and roles
// held by u2, u1 and u2, the result is u1, u2. Missing roles and roles without a user are skipped.
QList<brenk::User> CreateTaskDialog::projectUsers() const {
  QList<brenk::User> out;
  QStringList seen;
  auto add = [&](const std::shared_ptr<brenk::User>& user) {
    if (!user || seen.contains(user->id)) return;
    seen << user->id;
    out << *user;
  };
  add(signedIn());
  if (project_) {
    for (const auto& role : project_->userRoles) {
      if (role) add(role->user);
    }
  }
  return out;
}

// Counts as a choice even when the list is empty; that is how unassign() turns off the signed-in
// default.
void CreateTaskDialog::setPickedAssignees(QList<brenk::User> users) {
  picked_ = std::move(users);
  touched_ = true;
  refresh();
}

void CreateTaskDialog::unassign() {
  if (form_.submitting) return;
  setPickedAssignees({});
}

// Both dates are replaced together, so passing one as empty clears it. Ignored during a
// submission, which already holds its own copy of the dates.
void CreateTaskDialog::setDates(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> due) {
  if (form_.submitting) return;
  start_ = std::move(start);
  due_ = std::move(due);
  refresh();
}

QString CreateTaskDialog::description() const { return descriptionText_->text(); }

void CreateTaskDialog::setDescription(const QString& text) { descriptionText_->setText(text); }

QCoro::Task<> CreateTaskDialog::pickDates() {
  // Once the issue exists, submitting again only links files, so dates changed at that point would
  // not reach it.
  if (form_.submitting || form_.created) co_return;
  // The dialog may be destroyed while the editor is open. The guarded pointer turns null in that
  // case and must be tested before any member is touched after the await.
  QPointer<CreateTaskDialog> self(this);
  const std::optional<DateRangeEditResult> result = co_await showDateRangeEditor(this, start_, due_);
  // No result means the editor was dismissed and the old dates stay. A result whose dates are both
  // empty clears them.
  if (self && result) setDates(result->start, result->end);
}

// Adds to the files already waiting and does not look for duplicates, so a file picked twice is
// listed twice.
void CreateTaskDialog::addPendingFiles(const QList<brenk::PickedFile>& files) {
  form_.pending.append(files);
  refresh();
}

// Makes the controls match the state and can be called at any time after construction. Two
// conditions lock them: a running submission locks everything handled here, while an already
// created issue locks only the type, dates and assignee. Attaching stays possible after creation,
// so files can be added or removed before trying again.
void CreateTaskDialog::refresh() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool idle = !form_.submitting;
  if (typeDropdown_) typeDropdown_->setEnabled(idle && !form_.created);
  dates_->setText(datesLabel(start_, due_));
  dates_->setEnabled(idle && !form_.created);
  clearDates_->setVisible(start_ || due_);
  clearDates_->setEnabled(idle && !form_.created);

  // takeAt() hands over only the layout item; the widget remains a child of the button. Both have
  // to be deleted, or old assignee lines would pile up inside the button.
  while (QLayoutItem* item = assigneeInner_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QList<brenk::User> shown = shownAssignees();
  auto* inner = new QWidget(assignee_);
  // Lets clicks pass through to the button beneath. Otherwise the labels covering it would receive
  // them and the picker would not open.
  inner->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* innerRow = new QHBoxLayout(inner);
  innerRow->setContentsMargins(0, 0, 0, 0);
  innerRow->setSpacing(6);
  if (shown.isEmpty()) {
    innerRow->addWidget(taskGlyphLabel(taskglyphs::personOff, scheme.onSurface, 16, inner));
    auto* label = new QLabel(QStringLiteral("Unassigned"), inner);
    label->setObjectName(QStringLiteral("create_task_assignee_text"));
    innerRow->addWidget(label);
  } else {
    auto* line = new AssigneeInline(shown, 11, std::nullopt, inner);
    line->setObjectName(QStringLiteral("create_task_assignee_text"));
    innerRow->addWidget(line);
  }
  innerRow->addStretch(1);
  assigneeInner_->addWidget(inner);
  assignee_->setEnabled(idle && !form_.created);
  // Shown only for people who were actually picked, not for the signed-in user displayed by
  // default.
  unassign_->setVisible(touched_ && !picked_.isEmpty());
  unassign_->setEnabled(idle && !form_.created);

  attach_->setEnabled(idle);
  fileChips_->setFiles(form_.pending, !idle);

  cancel_->setEnabled(idle);
  // This button exists only in the page layout and has no member pointer, so the lookup finds
  // nothing in the dialog layout.
  if (QToolButton* close = findChild<QToolButton*>(QStringLiteral("create_task_close"))) close->setEnabled(idle);
  create_->setEnabled(idle);
  // The label is emptied while busy to make room for the ring. The minimum width of 80 set next
  // keeps the button from shrinking around the missing text.
  create_->setText(idle ? QStringLiteral("Create") : QString());
  create_->setMinimumWidth(qMax(create_->minimumWidth(), 80));
  createSpinner_->setVisible(!idle);
  // Centres the 16-wide ring using the button's current size: at a width of 80 it goes to x = 32.
  createSpinner_->move((create_->width() - 16) / 2, (create_->height() - 16) / 2);
}

QCoro::Task<> CreateTaskDialog::pickAssignees() {
  if (form_.submitting) co_return;
  QPointer<CreateTaskDialog> self(this);
  // The picker starts from picked_, not from shownAssignees(), so a signed-in user shown only by
  // default is not passed as an existing pick. It is still among the candidates, since
  // projectUsers() lists that user first.
  const std::optional<PickedUsers> result = co_await showUserPicker(assignee_, container_, picked_, projectUsers());
  if (!self || !result) co_return;
  setPickedAssignees(result->picked);
}

QCoro::Task<> CreateTaskDialog::attachFiles() {
  if (form_.submitting) co_return;
  QPointer<CreateTaskDialog> self(this);
  const QList<brenk::PickedFile> files = co_await pickAttachmentFiles();
  // An empty list leaves the waiting files as they are.
  if (self && !files.isEmpty()) addPendingFiles(files);
}

// Reached from both the Create button and Return in the name field, so the guards live here and a
// second trigger during a submission does nothing. A blank name stops the first attempt without a
// message. The name is not checked again once the issue exists, because then only files remain to
// be linked.
void CreateTaskDialog::submit() {
  if (form_.submitting) return;
  if (!form_.created && name_->text().trimmed().isEmpty()) return;
  brenk::spawnFor(this, runSubmit(), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

QCoro::Task<> CreateTaskDialog::runSubmit() {
  QPointer<CreateTaskDialog> self(this);
  std::optional<QList<std::shared_ptr<brenk::User>>> assignees;
  // An unset value and an empty list are different arguments for createIssue: unset means the user
  // never chose, empty means the user removed everyone.
  if (touched_) {
    QList<std::shared_ptr<brenk::User>> chosen;
    for (const brenk::User& user : picked_) chosen << std::make_shared<brenk::User>(user);
    assignees = chosen;
  }
  const QString trimmed = description().trimmed();
  std::optional<QString> text;
  // A description of nothing but white space is passed as absent rather than as an empty string.
  if (!trimmed.isEmpty()) text = trimmed;
  brenk::ProviderContainer& container = container_;
  CreateFormSteps<brenk::LineItem> steps;
  // The captures copy the field values at the moment of submitting, so typing in the form while
  // the request runs does not alter what is sent. The container is captured directly, which keeps
  // this step from reading the dialog's members.
  steps.create = [&container, type = brenk::toWire(type_), name = name_->text().trimmed(), parent = parentIssue_,
                  project = project_, due = due_, start = start_, text,
                  assignees]() -> QCoro::Task<std::shared_ptr<brenk::LineItem>> {
    IssueNotifier& issues = container.notifier(issueProvider(project->id));
    co_return co_await issues.createIssue(type, name, parent, project, due, start, text, assignees);
  };
  steps.attach = [](std::shared_ptr<brenk::HttpClientWrapper> http, std::shared_ptr<brenk::LineItem> issue,
                    brenk::PickedFile file) -> QCoro::Task<> {
    // Links one uploaded file to the issue. The new link is also appended to the issue object in
    // memory, so whoever receives the issue from finished sees its attachments without loading it
    // again. If the request throws, the append is not reached and the object lists only files that
    // were linked.
    brenk::FileRegistration registerFile = [http, issue](brenk::UploadedFileData data) -> QCoro::Task<std::optional<QString>> {
      const IssueAttachmentApi api(http);
      const brenk::AssessmentFile linked = co_await api.add(issue->id, data);
      issue->attachments.append(std::make_shared<brenk::AssessmentFile>(linked));
      co_return std::optional<QString>(linked.id);
    };
    co_await brenk::FileUploadService::uploadAndIndexFile(std::nullopt, http, true, file, registerFile);
  };
  steps.redraw = [this] { refresh(); };
  steps.failurePrefix = QStringLiteral("Failed to create task: ");
  const bool done = co_await submitCreateForm(this, form_, container_, std::move(steps));
  // The form closes only on full success; otherwise it stays open with form_ as the attempt left
  // it. The pointer is tested first because form_ is a member and the dialog may have gone during
  // the await.
  if (self && done) emit finished(form_.created);
}

// ---- FullWindowPageHost

FullWindowPageHost::FullWindowPageHost(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("fullWindowPage"));
  // The page is a child of the window but sits in none of its layouts, so nothing resizes it
  // automatically. The filter watches the window, and eventFilter() copies its size after each
  // resize.
  window->installEventFilter(this);
  setGeometry(window->rect());
}

// Call it once, since a widget can have only one layout. The explicit show() is needed because
// changing a widget's parent hides it.
void FullWindowPageHost::setContent(QWidget* content) {
  if (!content) return;
  content->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  content->show();
}

bool FullWindowPageHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // The event is passed on rather than consumed, so the window still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void FullWindowPageHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A plain child widget paints no background, so without this fill the window's content would
  // show through wherever the page's content does not cover it.
  p.fillRect(rect(), brenk::themeFor(this).colorScheme.surface);
}

QCoro::Task<std::shared_ptr<brenk::LineItem>> showCreateTask(QWidget* context, brenk::ProviderContainer& container,
                                                           std::shared_ptr<brenk::Assessment> project,
                                                           std::shared_ptr<brenk::LineItem> parentIssue) {
  // Decided once on opening; resizing the window later does not switch an open form between page
  // and dialog.
  const bool asPage = AppShell::isNarrow(context);
  using Result = std::shared_ptr<brenk::LineItem>;
  auto builder = [&container, project, parentIssue, asPage](QWidget* host, brenk::OverlayComplete<Result> complete) -> QWidget* {
    auto* dialog = new CreateTaskDialog(container, project, parentIssue, asPage, host);
    // Translates the signal for the overlay: a created issue completes it with that value, a null
    // issue completes it with none.
    QObject::connect(dialog, &CreateTaskDialog::finished, dialog, [complete](Result issue) {
      if (issue) {
        complete(issue);
      } else {
        complete(std::nullopt);
      }
    });
    if (!asPage) {
      // Fits the dialog to the host and replaces the fixed 460 from the constructor. A host 600
      // high gives a maximum of 552 and a scroll area of at least 380; at 900 these are 852 and
      // 460; at 400 they are 352 and 200.
      dialog->setMaximumHeight(qMax(320, host->height() - 48));
      dialog->findChild<QScrollArea*>()->setMinimumHeight(qMin(460, qMax(200, host->height() - 220)));
    }
    return dialog;
  };
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<Result>)> build = builder;
  std::optional<Result> result;
  if (asPage) {
    QWidget* window = context->window();
    auto* host = new FullWindowPageHost(window);
    // A child added to a window that is already visible stays hidden until shown, and raise() puts
    // it above its siblings.
    host->show();
    host->raise();
    result = co_await brenk::detail::runOverlay<Result>(host, host, &FullWindowPageHost::dismissed, build);
  } else {
    result = co_await brenk::showOverlayDialog<Result>(context, build);
  }
  // Both ways of opening give an empty result when the form closes without an issue; the caller
  // sees that as a null pointer.
  co_return result ? *result : nullptr;
}

}  // namespace vorta
