/*
 * Builds a project page out of two providers and writes single-field edits back through the
 * project notifier. A change in either provider leads to build(), which picks the record, seeds
 * the input fields, refills the varying parts and then lets refreshModes() turn the editing flags
 * into visible widgets. Name and slug are written on request, while the description also goes
 * through a timer and a shared DescriptionWrites, so that overlapping saves become one running
 * write plus one follow-up. The coroutines hold shared or copied state, because the tab may be
 * deleted while they are suspended.
 */
#include "vorta/screens/project/tabs/overview_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/services/project_api.h"
#include "vorta/services/request_parts.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/utils/project_list_rules.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/markdown_text_controller.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// A section in viewing mode: a click anywhere on it starts editing.
class OverviewTapArea : public QWidget {
 public:
  // Cursor and click belong to the whole area, so the section needs no separate edit button. The
  // callback is stored by value and may be empty, which the release handler checks.
  OverviewTapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Two modes of a section, viewing and editing: only the shown one takes room.
class OverviewModes : public QWidget {
 public:
  // Pages are addressed by the order in which they were added: the sections add the view first and
  // the editor second, and refreshModes() relies on 0 and 1 meaning just that.
  explicit OverviewModes(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
  }
  void addWidget(QWidget* page) {
    page->setParent(this);
    layout()->addWidget(page);
    // setParent() hides a widget, so visibility is set explicitly here: the first page is shown
    // and a later one stays hidden until setCurrentIndex() picks it.
    page->setVisible(layout()->count() == 1);
  }
  void setCurrentIndex(int index) {
    for (int i = 0; i < layout()->count(); ++i) layout()->itemAt(i)->widget()->setVisible(i == index);
  }
};

// A rounded pill of the meta row and the team list: its content in a row on a faint fill.
QWidget* overviewPill(QWidget* parent, const QString& name) {
  // The caller fills the pill through its layout and adds it to a flow layout. The fixed size
  // policy keeps it at the size of its content.
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* pill = new QWidget(parent);
  pill->setObjectName(name);
  pill->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits fill and border to the pill itself. Without it the labels inside would
  // inherit the rule and draw boxes of their own.
  pill->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                          .arg(name, scheme.surfaceContainerHigh.name(), withAlpha255(scheme.outlineVariant, 120).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(8, 3, 10, 3);
  row->setSpacing(6);
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

QLabel* overviewText(const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Names and e-mails come from records, so they are shown literally; the automatic format could
  // take a text with tags for rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(taskFont(parent, pixels, weight));
  // An invalid colour means "leave it alone": no style sheet is set and the label keeps the colour
  // it inherits.
  if (color.isValid()) label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  return label;
}

// An empty optional never equals a role, so a missing role takes the last colour, as does a role
// not named here. The same fallthrough gives rank 3 in overviewRoleRank().
QColor overviewRoleColor(const QWidget* context, std::optional<brenk::Role> role) {
  if (role == brenk::Role::owner) return semanticEntry(context, 3);
  if (role == brenk::Role::admin) return semanticEntry(context, 2);
  if (role == brenk::Role::manager) return semanticEntry(context, 4);
  return semanticEntry(context, 6);
}

// "Cancel" and "Save" aligned right.
QHBoxLayout* editActions(QPushButton* cancel, QPushButton* save) {
  // The row has no parent yet; the caller must hand it to addLayout(), which takes ownership. The
  // buttons already belong to the edit page.
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  save->setProperty("buttonKind", QStringLiteral("filled"));
  row->addWidget(cancel);
  row->addWidget(save);
  return row;
}

void logAutosaveFailure(std::exception_ptr failure) {
  brenk::logWarning(QStringLiteral("Failed to autosave project description: ") + brenk::errorText(failure));
}

// One autosave: a failure is only logged.
QCoro::Task<> autosaveProjectDescription(std::shared_ptr<DescriptionWrites> writes, brenk::ProviderContainer* container,
                                         std::shared_ptr<brenk::Assessment> project,
                                         std::optional<std::optional<QString>> currentDescription) {
  try {
    std::optional<QString> current;
    // The two levels of optional differ in meaning. An empty outer one leaves the choice to
    // saveProjectDescriptionIfDirty(), which takes the project's description; an empty inner one
    // says the project has no description, which compares as empty text.
    if (currentDescription) current = currentDescription->value_or(QString());
    QCoro::Task<> save = saveProjectDescriptionIfDirty(writes, container, project, std::nullopt, current);
    co_await std::move(save);
  } catch (...) {
    logAutosaveFailure(std::current_exception());
  }
}

// A thin bar filled to a share in the primary colour.
class OverviewProgressBar : public QWidget {
 public:
  // The share is fixed at construction, so a new value means a new bar; rebuildDynamicParts()
  // replaces the widget on each pass. The property makes the value readable from outside.
  OverviewProgressBar(double share, QWidget* parent) : QWidget(parent), share_(share) {
    setObjectName(QStringLiteral("overview_progress_bar"));
    setProperty("share", share);
    setFixedHeight(6);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.surfaceContainerHighest);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    // At zero just the track is drawn. Above that the width is the share of the bar, capped at its
    // full length: 0.25 of 200 pixels fills 50, and 1.2 would fill 200, not 240.
    if (share_ <= 0) return;
    p.setBrush(scheme.primary);
    p.drawRoundedRect(QRectF(0, 0, width() * qMin(1.0, share_), height()), 3, 3);
  }

 private:
  double share_;
};

}  // namespace

// A smaller number sorts first. The values matter only relative to each other, in the sort of the
// team list.
int overviewRoleRank(std::optional<brenk::Role> role) {
  if (role == brenk::Role::owner) return 0;
  if (role == brenk::Role::admin) return 1;
  if (role == brenk::Role::manager) return 2;
  return 3;
}

// An absent and an empty name are treated alike. "ann" with "lee" gives "AL", "ann" alone gives
// "A", and the e-mail is consulted only when both names yield nothing.
QString overviewInitials(const brenk::User& user) {
  QString out;
  if (user.firstName && !user.firstName->isEmpty()) out += user.firstName->left(1);
  if (user.lastName && !user.lastName->isEmpty()) out += user.lastName->left(1);
  out = out.toUpper();
  if (!out.isEmpty()) return out;
  if (user.email && !user.email->isEmpty()) return user.email->left(1).toUpper();
  return QStringLiteral("?");
}

QString overviewMemberName(const brenk::User& user) {
  // The space is added whether or not both names exist, and trimming removes it again: a last name
  // alone gives " Lee" and then "Lee", and two missing names give an empty text that falls through
  // to the e-mail.
  const QString name = (user.firstName.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString())).trimmed();
  if (!name.isEmpty()) return name;
  if (user.email && !user.email->isEmpty()) return *user.email;
  return QStringLiteral("Unnamed user");
}

// Example: the project says "A" and the editor "AB", so "AB" is sent. Meanwhile "ABC" is typed and
// a second call only sets the pending mark. When "AB" has been written, the follow-up compares
// "ABC" with "AB" and sends "ABC". However many calls came in between, one follow-up carries the
// newest text.
QCoro::Task<> saveProjectDescriptionIfDirty(std::shared_ptr<DescriptionWrites> writes, brenk::ProviderContainer* container,
                                            std::shared_ptr<brenk::Assessment> project, std::optional<QString> text,
                                            std::optional<QString> currentDescription) {
  if (!project) co_return;
  // Both sides are trimmed, so a change of outer spaces or blank lines alone causes no write, and
  // the text sent is the trimmed one.
  const QString wanted = (text ? *text : writes->latestText).trimmed();
  const QString current = (currentDescription ? *currentDescription : project->description.value_or(QString())).trimmed();
  if (wanted == current) co_return;
  if (writes->inFlight) {
    // The mark carries no text. The follow-up reads latestText when it starts, so the editor's
    // state at that moment counts and not the one at this call.
    writes->pending = true;
    co_return;
  }
  // Set before the first suspension, so that a call arriving during the wait sees it.
  writes->inFlight = true;
  try {
    ProjectNotifier& notifier = container->notifier(projectProvider);
    QCoro::Task<std::shared_ptr<brenk::Assessment>> write = notifier.updateProject(project, jsonWith("description", wanted.toStdString()));
    co_await std::move(write);
  } catch (...) {
    // The flag must be cleared on failure too; otherwise each later call would stop at the pending
    // mark and nothing would be written again.
    writes->inFlight = false;
    throw;
  }
  writes->inFlight = false;
  if (writes->pending) {
    // Cleared before the follow-up starts, so a change made while that one is running can set the
    // mark anew.
    writes->pending = false;
    // The record in hand still has the old description, so the text just written is passed as the
    // current one. If the editor holds that same text, the follow-up ends without a request.
    QCoro::Task<> followUp = saveProjectDescriptionIfDirty(writes, container, project, std::nullopt, wanted);
    co_await std::move(followUp);
  }
}

// The fields and the text controller are created before the sections, which move the fields into
// their edit pages and hand the controller to the editor. Text is first put into them by build()
// at the end, when the widgets touched by the change handlers exist.
OverviewTab::OverviewTab(brenk::ProviderContainer& container, QString projectId, QWidget* parent,
                         std::chrono::milliseconds autosaveDelay)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("overview_tab"));
  // Single shot, so one pause in typing gives one save; the next change starts the timer again.
  autosave_.setSingleShot(true);
  autosave_.setInterval(autosaveDelay);
  connect(&autosave_, &QTimer::timeout, this, &OverviewTab::autosaveNow);
  nameField_ = new QLineEdit(this);
  slugField_ = new QLineEdit(this);
  descText_ = new MarkdownTextController(QString(), this);
  connect(descText_, &MarkdownTextController::textChanged, this, &OverviewTab::onDescriptionChanged);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  content_ = new QStackedWidget(this);
  outer->addWidget(content_);
  // Added first and therefore page 0 of the stack; the scroll area becomes page 1. build()
  // switches between them by these numbers.
  auto* loading = new QWidget(content_);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, loading), 0,
                           Qt::AlignCenter);
  content_->addWidget(loading);

  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("overview_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent; setWidget() below gives it to the scroll area, which then owns it.
  // The section builders use page_ as parent, so it has to exist before they are called.
  page_ = new QWidget;
  page_->setAutoFillBackground(false);
  column_ = new QVBoxLayout(page_);
  column_->setContentsMargins(24, 20, 24, 24);
  column_->setSpacing(16);
  column_->addWidget(buildNameSection());
  // This row, the progress block and the team block are created as empty holders with a layout.
  // rebuildDynamicParts() fills them, so their place in the column stays fixed while their content
  // changes.
  metaRow_ = new QWidget(page_);
  new brenk::FlowLayout(8, 8, metaRow_);
  column_->addWidget(metaRow_);
  progress_ = new QWidget(page_);
  new QVBoxLayout(progress_);
  progress_->layout()->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(progress_);
  column_->addWidget(buildDescriptionSection());
  team_ = new QWidget(page_);
  new QVBoxLayout(team_);
  team_->layout()->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(team_);
  column_->addWidget(buildSlugSection());
  column_->addStretch(1);
  scroll->setWidget(page_);
  content_->addWidget(scroll);

  watchProjects_ = container.listen(projectProvider, this, [this](const auto&) { build(); }, false);
  watchIssues_ = container.listen(issueProvider(projectId_), this, [this](const auto&) { build(); }, false);
  // Called once by hand so that the page reflects what the providers hold right now, be it the
  // loading ring or the project.
  build();
}

OverviewTab::~OverviewTab() {
  // The pending timer is dropped because the write below covers the same text. Only the
  // description is rescued this way: a name or slug still being edited is discarded.
  autosave_.stop();
  // What was typed in the last moments before the tab went is still written.
  if (everBuilt_ && project_) brenk::spawn(autosaveProjectDescription(writes_, &container_, project_, project_->description));
}

QWidget* OverviewTab::buildNameSection() {
  // The member is a plain QWidget pointer because OverviewModes is local to this source, hence the
  // casts wherever pages are added or switched.
  nameStack_ = new OverviewModes(page_);
  nameStack_->setObjectName(QStringLiteral("overview_name"));
  auto* view = new OverviewTapArea([this] { startEditingName(); }, nameStack_);
  auto* viewRow = new QVBoxLayout(view);
  viewRow->setContentsMargins(0, 0, 0, 0);
  nameLabel_ = overviewText(QString(), 26, QFont::Bold, QColor(), view);
  nameLabel_->setObjectName(QStringLiteral("overview_name_text"));
  nameLabel_->setWordWrap(true);
  viewRow->addWidget(nameLabel_);
  static_cast<OverviewModes*>(nameStack_)->addWidget(view);
  auto* edit = new QWidget(nameStack_);
  auto* editColumn = new QVBoxLayout(edit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  nameField_->setParent(edit);
  nameField_->setObjectName(QStringLiteral("overview_name_field"));
  nameField_->setPlaceholderText(QStringLiteral("Project name"));
  nameField_->setFont(taskFont(this, 22, QFont::Bold));
  nameField_->setMinimumHeight(44);
  // Enter works even while the Save button is disabled for a blank name, so saveName() has to deal
  // with blank text itself.
  connect(nameField_, &QLineEdit::returnPressed, this, &OverviewTab::saveName);
  editColumn->addWidget(nameField_);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), edit);
  cancel->setObjectName(QStringLiteral("overview_name_cancel"));
  nameSave_ = new QPushButton(QStringLiteral("Save"), edit);
  nameSave_->setObjectName(QStringLiteral("overview_name_save"));
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Cancelling restores the name from the record, since the field is not reseeded while the
    // editing flag is set and would otherwise keep the rejected text.
    nameField_->setText(project_ ? project_->name.value_or(QString()) : QString());
    editingName_ = false;
    refreshModes();
  });
  connect(nameSave_, &QPushButton::clicked, this, &OverviewTab::saveName);
  // nameSave_ is used by this handler, so the button has to be created before the text can change.
  connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) { nameSave_->setEnabled(!text.trimmed().isEmpty()); });
  editColumn->addLayout(editActions(cancel, nameSave_));
  static_cast<OverviewModes*>(nameStack_)->addWidget(edit);
  return nameStack_;
}

// The controller made in the constructor is shared: the editor shows it, onDescriptionChanged()
// listens to it and seedControllers() fills it. The view label is separate and takes its text from
// the record, not from the editor.
QWidget* OverviewTab::buildDescriptionSection() {
  auto* section = new QWidget(page_);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new SectionLabelText(QStringLiteral("Description"), section));
  descStack_ = new OverviewModes(section);
  descStack_->setObjectName(QStringLiteral("overview_description"));
  auto* view = new OverviewTapArea([this] { startEditingDescription(); }, descStack_);
  auto* viewColumn = new QVBoxLayout(view);
  viewColumn->setContentsMargins(0, 0, 0, 0);
  descView_ = new QLabel(view);
  descView_->setObjectName(QStringLiteral("overview_description_text"));
  descView_->setWordWrap(true);
  descView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  descView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  viewColumn->addWidget(descView_);
  static_cast<OverviewModes*>(descStack_)->addWidget(view);
  auto* edit = new QWidget(descStack_);
  auto* editColumn = new QVBoxLayout(edit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  descEditor_ = new MarkdownEditor(descText_, QStringLiteral("What is this project about?"), 6, 16, false, edit);
  descEditor_->setObjectName(QStringLiteral("overview_description_editor"));
  editColumn->addWidget(descEditor_);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), edit);
  cancel->setObjectName(QStringLiteral("overview_description_cancel"));
  auto* save = new QPushButton(QStringLiteral("Save"), edit);
  save->setObjectName(QStringLiteral("overview_description_save"));
  connect(cancel, &QPushButton::clicked, this, &OverviewTab::cancelDescription);
  connect(save, &QPushButton::clicked, this, &OverviewTab::saveDescription);
  editColumn->addLayout(editActions(cancel, save));
  static_cast<OverviewModes*>(descStack_)->addWidget(edit);
  column->addWidget(descStack_);
  return section;
}

QWidget* OverviewTab::buildSlugSection() {
  auto* section = new QWidget(page_);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new SectionLabelText(QStringLiteral("Slug"), section));
  slugStack_ = new OverviewModes(section);
  slugStack_->setObjectName(QStringLiteral("overview_slug"));
  auto* view = new OverviewTapArea([this] { startEditingSlug(); }, slugStack_);
  auto* viewColumn = new QVBoxLayout(view);
  viewColumn->setContentsMargins(0, 0, 0, 0);
  slugView_ = new QLabel(view);
  slugView_->setObjectName(QStringLiteral("overview_slug_text"));
  viewColumn->addWidget(slugView_);
  static_cast<OverviewModes*>(slugStack_)->addWidget(view);
  auto* edit = new QWidget(slugStack_);
  auto* editColumn = new QVBoxLayout(edit);
  editColumn->setContentsMargins(0, 0, 0, 0);
  slugField_->setParent(edit);
  slugField_->setObjectName(QStringLiteral("overview_slug_field"));
  slugField_->setPlaceholderText(QStringLiteral("project-slug"));
  slugField_->setMinimumHeight(36);
  connect(slugField_, &QLineEdit::returnPressed, this, &OverviewTab::saveSlug);
  // Each change re-evaluates whether Save is enabled, as a blank slug cannot be saved from the
  // button.
  connect(slugField_, &QLineEdit::textChanged, this, [this] { refreshModes(); });
  editColumn->addWidget(slugField_);
  slugCancel_ = new QPushButton(QStringLiteral("Cancel"), edit);
  slugCancel_->setObjectName(QStringLiteral("overview_slug_cancel"));
  slugSave_ = new QPushButton(QStringLiteral("Save"), edit);
  slugSave_->setObjectName(QStringLiteral("overview_slug_save"));
  // During a save the button's text is removed in favour of a spinner; the minimum width keeps the
  // button from collapsing.
  slugSave_->setMinimumWidth(72);
  connect(slugCancel_, &QPushButton::clicked, this, [this] {
    // A save on its way cannot be recalled, so the editor stays open until runSlugSave() has
    // finished.
    if (savingSlug_) return;
    slugField_->setText(project_ ? project_->slug.value_or(QString()) : QString());
    editingSlug_ = false;
    refreshModes();
  });
  connect(slugSave_, &QPushButton::clicked, this, &OverviewTab::saveSlug);
  editColumn->addLayout(editActions(slugCancel_, slugSave_));
  static_cast<OverviewModes*>(slugStack_)->addWidget(edit);
  column->addWidget(slugStack_);
  return section;
}

// Safe to repeat for any provider change, since the steps depend only on the current record and
// the editing flags. The order matters: project_ must be set before the fields are seeded and the
// parts rebuilt, because both dereference it without a check.
void OverviewTab::build() {
  const auto value = container_.read(projectProvider);
  const ProjectList* list = value.valueOrNull();
  if (!list) {
    // Without a value there is nothing to show but the ring. project_ and the editing flags are
    // left untouched, so an edit goes on when a list arrives.
    content_->setCurrentIndex(0);
    return;
  }
  std::shared_ptr<brenk::Assessment> found;
  for (const auto& project : *list) {
    if (project && project->id == projectId_) {
      found = project;
      break;
    }
  }
  // A list without this project: a blank record of the id alone.
  if (!found) found = std::make_shared<brenk::Assessment>(projectId_);
  project_ = found;
  everBuilt_ = true;
  seedControllers();
  rebuildDynamicParts();
  refreshModes();
  content_->setCurrentIndex(1);
}

// The first call fills all three inputs. Later calls touch an input only if it is not being edited
// and its text differs, so a record arriving from elsewhere does not wipe out typing.
void OverviewTab::seedControllers() {
  const QString name = project_->name.value_or(QString());
  const QString description = project_->description.value_or(QString());
  const QString slug = project_->slug.value_or(QString());
  auto seedDescription = [this](const QString& text) {
    // The flag tells onDescriptionChanged() that this change comes from the program, so no
    // autosave is started. latestText is read back from the controller, so that it matches what
    // the editor really holds.
    seedingDescription_ = true;
    descText_->setText(text);
    writes_->latestText = descText_->text();
    seedingDescription_ = false;
  };
  if (!seeded_) {
    nameField_->setText(name);
    seedDescription(description);
    slugField_->setText(slug);
    seeded_ = true;
    return;
  }
  if (!editingName_ && nameField_->text() != name) nameField_->setText(name);
  // While a write of the description is on its way the editor keeps what was typed: the
  // follow-up write compares that text, not the record that just came back.
  const bool writing = writes_->inFlight || writes_->pending;
  if (!editingDescription_ && !writing && descText_->text() != description) seedDescription(description);
  if (!editingSlug_ && slugField_->text() != slug) slugField_->setText(slug);
}

// Shows the record, not the inputs. The status, progress and team widgets are deleted and made
// anew on each call, so pointers to them must not be kept; the name, description and slug labels
// stay and just get new text and style.
void OverviewTab::rebuildDynamicParts() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  nameLabel_->setText(project_->name ? *project_->name : QStringLiteral("Unnamed project"));

  QLayout* meta = metaRow_->layout();
  while (QLayoutItem* item = meta->takeAt(0)) {
    // takeAt() hands over the layout item but does not delete the widget it points to, so both are
    // deleted. The same applies to the two loops below.
    delete item->widget();
    delete item;
  }
  auto* badge = new StatusBadge(project_->status.value_or(brenk::ProcessingStatus::notStarted), metaRow_);
  badge->setObjectName(QStringLiteral("overview_status"));
  badge->setCursor(Qt::PointingHandCursor);
  auto* badgeButton = new QPushButton(metaRow_);
  badgeButton->setObjectName(QStringLiteral("overview_status_button"));
  badgeButton->setFlat(true);
  badgeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
  auto* badgeRow = new QHBoxLayout(badgeButton);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badge->setParent(badgeButton);
  // The badge covers the button, so mouse events must pass through it for the button to be
  // clicked.
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  badgeRow->addWidget(badge);
  // A push button derives its size from its own text and icon, not from a layout inside it. The
  // size is therefore taken from the badge, with two extra pixels in each direction.
  badgeButton->setFixedSize(badge->sizeHint() + QSize(2, 2));
  connect(badgeButton, &QPushButton::clicked, this, &OverviewTab::pickStatus);
  meta->addWidget(badgeButton);
  auto addPill = [&](char16_t glyph, const QString& text, const QString& name) {
    QWidget* pill = overviewPill(metaRow_, name);
    pill->layout()->addWidget(taskGlyphLabel(glyph, scheme.onSurfaceVariant, 14, pill));
    QLabel* label = overviewText(text, 12, QFont::Normal, scheme.onSurfaceVariant, pill);
    label->setObjectName(name + QStringLiteral("_text"));
    pill->layout()->addWidget(label);
    meta->addWidget(pill);
  };
  // Times that are not set get no pill, so the blank record that build() makes for an unknown id
  // shows just the status.
  if (project_->updatedAt) {
    addPill(projectglyphs::history, QStringLiteral("Updated ") + formatOverviewRelative(*project_->updatedAt),
            QStringLiteral("overview_updated"));
  }
  if (project_->createdAt) {
    addPill(projectglyphs::event, QStringLiteral("Created ") + formatOverviewDate(*project_->createdAt),
            QStringLiteral("overview_created"));
  }

  // Progress over the leaf tasks and bugs of the project's issues.
  QLayout* progress = progress_->layout();
  while (QLayoutItem* item = progress->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  IssueRollup rollup;
  const auto issues = container_.read(issueProvider(projectId_));
  if (const IssueRecords* list = issues.valueOrNull(); list && !list->isEmpty()) {
    // IssueRollup::of() takes a single item, so the project's issues are hung under a temporary
    // parent that exists only for this count.
    brenk::LineItem parent(projectId_);
    parent.childLineItems = *list;
    rollup = IssueRollup::of(parent);
  }
  auto* header = new QWidget(progress_);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addWidget(new SectionLabelText(QStringLiteral("Progress"), header));
  headerRow->addStretch(1);
  auto* chip = new ProgressChip(rollup, header);
  chip->setObjectName(QStringLiteral("overview_progress_chip"));
  headerRow->addWidget(chip);
  progress->addWidget(header);
  // The check avoids a division by zero when nothing is counted. The casts keep the fraction: 3
  // done of 4 gives 0.75, where whole numbers would give 0.
  const double share = rollup.total == 0 ? 0.0 : double(rollup.done) / double(rollup.total);
  auto* bar = new OverviewProgressBar(share, progress_);
  progress->addWidget(bar);

  const QString description = project_->description.value_or(QString()).trimmed();
  if (description.isEmpty()) {
    // The label is reused, so format, font and style are set in both branches; otherwise the look
    // of the placeholder would stay on a real description, or the other way round.
    descView_->setTextFormat(Qt::PlainText);
    descView_->setText(QStringLiteral("Add a description\u2026"));
    QFont italic = taskFont(this, 14);
    italic.setItalic(true);
    descView_->setFont(italic);
    descView_->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(scheme.onSurface, 120).name(QColor::HexArgb)));
  } else {
    descView_->setTextFormat(Qt::MarkdownText);
    descView_->setText(description);
    descView_->setFont(taskFont(this, 14));
    descView_->setStyleSheet(QString());
  }

  QLayout* team = team_->layout();
  while (QLayoutItem* item = team->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  team->addWidget(new SectionLabelText(QStringLiteral("Team"), team_));
  QList<std::shared_ptr<brenk::UserRole>> members;
  for (const auto& role : project_->userRoles) {
    // Entries without a user or role are left out. The loop below dereferences both without
    // checking and depends on this filter.
    if (role && role->user && role->role) members.append(role);
  }
  // The stable sort keeps members of equal rank in the record's order: manager A, owner B, manager
  // C becomes B, A, C.
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return overviewRoleRank(a->role) < overviewRoleRank(b->role); });
  if (members.isEmpty()) {
    QLabel* none = overviewText(QStringLiteral("No team members yet"), 12, QFont::Normal, withAlpha255(scheme.onSurface, 120), team_);
    QFont italic = none->font();
    italic.setItalic(true);
    none->setFont(italic);
    none->setObjectName(QStringLiteral("overview_no_team"));
    team->addWidget(none);
  } else {
    auto* chips = new QWidget(team_);
    chips->setObjectName(QStringLiteral("overview_team"));
    auto* flow = new brenk::FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 4, 0, 0);
    for (const auto& member : members) {
      QWidget* pill = overviewPill(chips, QStringLiteral("team_member_") + member->user->id);
      QLabel* avatar = overviewText(overviewInitials(*member->user), 10, QFont::DemiBold, scheme.onPrimaryContainer, pill);
      // A square of 22 pixels with a corner radius of 11 is drawn as a circle.
      avatar->setFixedSize(22, 22);
      avatar->setAlignment(Qt::AlignCenter);
      avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; }")
                                .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
      pill->layout()->addWidget(avatar);
      QLabel* name = overviewText(overviewMemberName(*member->user), 13, QFont::Medium, QColor(), pill);
      name->setObjectName(QStringLiteral("member_name"));
      pill->layout()->addWidget(name);
      const QColor color = overviewRoleColor(this, member->role);
      QLabel* tag = overviewText(brenk::toWire(*member->role), 10, QFont::Bold, color, pill);
      tag->setObjectName(QStringLiteral("member_role"));
      // This replaces the style sheet that overviewText() set, so the text colour has to be
      // repeated. The background is the same role colour, made faint.
      tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; padding: 1px 5px; }")
                             .arg(color.name(), withAlpha255(color, 30).name(QColor::HexArgb)));
      pill->layout()->addWidget(tag);
      flow->addWidget(pill);
    }
    team->addWidget(chips);
  }

  const QString slug = project_->slug.value_or(QString());
  if (slug.isEmpty()) {
    slugView_->setText(QStringLiteral("Set a slug\u2026"));
    QFont italic = taskFont(this, 14);
    italic.setItalic(true);
    slugView_->setFont(italic);
    slugView_->setStyleSheet(QStringLiteral("color: %1;").arg(withAlpha255(scheme.onSurface, 120).name(QColor::HexArgb)));
  } else {
    slugView_->setText(slug);
    QFont mono(QStringLiteral("Cascadia Code"));
    // If the named font is not installed, the hint lets Qt choose another fixed-width one.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    slugView_->setFont(mono);
    slugView_->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.primary.name()));
  }
}

// The one place where flags become visible state. Code that changes an editing flag or savingSlug_
// has to call it afterwards; repeated calls do no harm. The three editing flags are independent,
// so several sections can be open together.
void OverviewTab::refreshModes() {
  static_cast<OverviewModes*>(nameStack_)->setCurrentIndex(editingName_ ? 1 : 0);
  static_cast<OverviewModes*>(descStack_)->setCurrentIndex(editingDescription_ ? 1 : 0);
  static_cast<OverviewModes*>(slugStack_)->setCurrentIndex(editingSlug_ ? 1 : 0);
  nameSave_->setEnabled(!nameField_->text().trimmed().isEmpty());
  slugCancel_->setEnabled(!savingSlug_);
  slugSave_->setEnabled(!savingSlug_ && !slugField_->text().trimmed().isEmpty());
  slugSave_->setText(savingSlug_ ? QString() : QStringLiteral("Save"));
  // The spinner is created at the first save and found again as a child of the button later, so
  // saves do not pile up spinners.
  auto* spinner = slugSave_->findChild<brenk::ProgressRing*>();
  if (savingSlug_ && !spinner) {
    spinner = new brenk::ProgressRing(14, 2, brenk::themeFor(this).colorScheme.onPrimary, slugSave_);
  }
  if (spinner) {
    // No layout places the spinner, so it is centred by hand: in a button 72 pixels wide, a 14
    // pixel ring starts at 29.
    spinner->move((slugSave_->width() - 14) / 2, (slugSave_->height() - 14) / 2);
    spinner->setVisible(savingSlug_);
  }
}

void OverviewTab::startEditingName() {
  editingName_ = true;
  // The edit page is shown first, because a hidden widget does not accept focus until it is shown.
  // The other two start methods keep the same order.
  refreshModes();
  nameField_->setFocus();
}

void OverviewTab::startEditingDescription() {
  editingDescription_ = true;
  refreshModes();
  descEditor_->setFocus();
}

void OverviewTab::startEditingSlug() {
  editingSlug_ = true;
  refreshModes();
  slugField_->setFocus();
}

void OverviewTab::saveName() {
  if (!project_) return;
  const QString name = nameField_->text().trimmed();
  // A blank name is never sent. It counts as a cancel: the old name returns to the field and the
  // editor closes.
  if (name.isEmpty()) {
    nameField_->setText(project_->name.value_or(QString()));
    editingName_ = false;
    refreshModes();
    return;
  }
  // The editor closes only after the write has succeeded. On failure the flag stays set, so the
  // typed name remains in the field for another try.
  brenk::spawnFor(
      this, container_.notifier(projectProvider).updateProject(project_, jsonWith("name", name.toStdString())),
      [this](std::shared_ptr<brenk::Assessment>) {
        editingName_ = false;
        refreshModes();
      },
      [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

// latestText follows every change, including those made by the program, since saves read it
// instead of the editor. Just typing in editing mode starts the timer.
void OverviewTab::onDescriptionChanged(const QString& text) {
  writes_->latestText = text;
  if (!editingDescription_ || seedingDescription_) return;
  // start() restarts a running timer. With a delay of 600 ms, changes at 0, 400 and 900 ms lead to
  // one save at 1500 ms.
  autosave_.start();
}

// The empty last argument means the comparison is made with the description in the project record.
// No owner is passed to spawn(), unlike the saves that change the tab's widgets when they end.
void OverviewTab::autosaveNow() { brenk::spawn(autosaveProjectDescription(writes_, &container_, project_, std::nullopt)); }

void OverviewTab::saveDescription() {
  // The explicit save covers the text the timer was waiting to write.
  autosave_.stop();
  brenk::spawnFor(
      this, saveProjectDescriptionIfDirty(writes_, &container_, project_),
      [this] {
        editingDescription_ = false;
        refreshModes();
      },
      [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

// Goes back to the description in the record last received and sends nothing, so an autosave that
// is already part of that record is not undone.
void OverviewTab::cancelDescription() {
  autosave_.stop();
  seedingDescription_ = true;
  descText_->setText(project_ ? project_->description.value_or(QString()) : QString());
  // The discarded text must leave latestText as well, or the destructor would still write it.
  writes_->latestText = descText_->text();
  seedingDescription_ = false;
  editingDescription_ = false;
  refreshModes();
}

void OverviewTab::saveSlug() {
  // The slug field stays enabled during a save, so Enter can arrive a second time; the flag turns
  // that into a no-op.
  if (!project_ || savingSlug_) return;
  const QString slug = slugField_->text().trimmed();
  const QString current = project_->slug.value_or(QString());
  // Comparing first means an unchanged slug costs no request. It also covers an empty field on a
  // project without a slug, so the blank case below is left with restoring an existing slug.
  if (slug == current) {
    editingSlug_ = false;
    refreshModes();
    return;
  }
  if (slug.isEmpty()) {
    slugField_->setText(current);
    editingSlug_ = false;
    refreshModes();
    return;
  }
  brenk::spawnFor(this, runSlugSave(slug), [] {}, [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

// The slug comes by value, so typing during the save does not alter what is checked and written.
QCoro::Task<> OverviewTab::runSlugSave(QString slug) {
  // The pointer becomes null when the tab is deleted. After each wait it is tested before the tab
  // is touched, while container and project are used through local copies.
  QPointer<OverviewTab> self(this);
  brenk::ProviderContainer* container = &container_;
  std::shared_ptr<brenk::Assessment> project = project_;
  savingSlug_ = true;
  refreshModes();
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container->future(brenk::httpClientProvider);
    const ProjectApi api(http);
    const bool available = co_await api.isSlugAvailable(slug, project->id);
    if (available) {
      QCoro::Task<std::shared_ptr<brenk::Assessment>> write =
          container->notifier(projectProvider).updateProject(project, jsonWith("slug", slug.toStdString()));
      co_await std::move(write);
      // The editor closes only here. When the slug is taken or the request fails, it stays open
      // with the typed text, under an error toast.
      if (self) self->editingSlug_ = false;
    } else if (self) {
      showErrorToast(self, QStringLiteral("Slug \"") + slug + QStringLiteral("\" is already in use"));
    }
  } catch (...) {
    if (self) showErrorToast(self, QStringLiteral("Failed to save slug: ") + brenk::errorText(std::current_exception()));
  }
  if (!self) co_return;
  // Reached after success, a taken slug and a failure alike, since the exceptions of the save are
  // caught above. If the flag stayed set, saveSlug() would refuse further saves and Cancel would
  // stay disabled.
  savingSlug_ = false;
  refreshModes();
}

void OverviewTab::pickStatus() {
  brenk::spawnFor(this, runStatusPick(), [] {}, [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

QCoro::Task<> OverviewTab::runStatusPick() {
  QPointer<OverviewTab> self(this);
  // The record is held from before the picker opens, so the choice is compared with and written to
  // the project the picker was opened for, even if build() replaces project_ meanwhile.
  std::shared_ptr<brenk::Assessment> project = project_;
  // Looked up by name because rebuildDynamicParts() makes a new button each time; the tab itself
  // serves as anchor if there is none.
  QWidget* anchor = metaRow_->findChild<QWidget*>(QStringLiteral("overview_status_button"));
  const std::optional<brenk::ProcessingStatus> chosen = co_await showStatusPicker(anchor ? anchor : this, project->status);
  // An empty choice or the current status writes nothing. A project without a status shows the
  // not-started badge, yet choosing that status is still written, because an empty optional
  // differs from a set one.
  if (!self || !chosen || chosen == project->status) co_return;
  QCoro::Task<std::shared_ptr<brenk::Assessment>> write =
      self->container_.notifier(projectProvider).updateProject(project, jsonWith("status", brenk::toWire(*chosen).toStdString()));
  // An exception from the write is not caught here; it travels to the handler given in
  // pickStatus().
  co_await std::move(write);
}

}  // namespace vorta
