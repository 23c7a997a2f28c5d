/*
 * Shows one project as an app bar, a row of tabs and the view of the selected tab. onProjects()
 * takes the record from the project list provider; buildLayout() makes the frame for the narrow or
 * wide form and opens the List tab through showTab(), which destroys the old tab view and creates
 * the next. A change of form replaces the whole frame, so pointers such as upload_ and tabArea_
 * belong to the latest one. Requests to publish the chat are gathered into one zero timer. An
 * upload is a coroutine that may outlive the screen, so it checks that the screen still exists.
 */
#include "vorta/screens/project_detail_screen.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_files_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/services/project_upload_api.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/project_chat_adapter.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_app_bar.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr int kScrollingStripWidth = 560;

QPushButton* appBarFilledButton(char16_t glyph, const QString& label, const QString& key, QWidget* parent) {
  auto* button = new QPushButton(brenk::iconFontIcon(glyph, brenk::themeFor(parent).colorScheme.onPrimary, 16), label, parent);
  button->setObjectName(key);
  button->setProperty("buttonKind", QStringLiteral("filled"));
  button->setIconSize(QSize(16, 16));
  button->setMinimumHeight(36);
  return button;
}

// The parameters are taken by value because a coroutine keeps its own copies of them across
// co_await; references could dangle once the caller has returned. The id is wrapped in an optional
// to fit the FileRegistration callback that runUpload() passes to the upload service.
QCoro::Task<std::optional<QString>> registerUploadedProjectFile(std::shared_ptr<brenk::HttpClientWrapper> http,
                                                                QString projectId, bool isImage,
                                                                brenk::UploadedFileData data) {
  const ProjectUploadApi api(http);
  const QString id = co_await api.registerProjectFile(projectId, data, isImage);
  co_return std::optional<QString>(id);
}

}  // namespace

// ---- ProjectTabButton

ProjectTabButton::ProjectTabButton(const ProjectTabEntry& entry, bool narrow, QWidget* parent)
    : QWidget(parent), entry_(entry), narrow_(narrow) {
  setObjectName(entry.key);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(entry.label);
  // Wide buttons expand to share the strip, while narrow ones keep their hinted width and the
  // stretch after them takes the rest.
  setSizePolicy(narrow ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProjectTabButton::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QSize ProjectTabButton::sizeHint() const {
  // The text is measured in DemiBold, the font of the selected state, so selecting a tab does not
  // change its hint or cut its label.
  const QFontMetrics metrics(taskFont(this, narrow_ ? 11 : 13, QFont::DemiBold));
  const int text = metrics.horizontalAdvance(entry_.label);
  // A label 22 wide gives the minimum of 56, one 60 wide gives 80.
  if (narrow_) return QSize(qMax(56, text + 20), 50);
  // Icon 16, gap 4, the text and 28 of free space: a label 40 wide asks for 88.
  return QSize(16 + 4 + text + 28, 44);
}

void ProjectTabButton::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (narrow_) {
    const QColor color = selected_ ? scheme.primary : scheme.onSurfaceVariant;
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha255(scheme.primary, 30));
      p.drawRoundedRect(QRectF(rect()).adjusted(3, 4, -3, -4), 10, 10);
    }
    brenk::iconFontIcon(entry_.icon, color, 16).paint(&p, QRect((width() - 16) / 2, 8, 16, 16));
    p.setPen(color);
    p.setFont(taskFont(this, 11, selected_ ? QFont::DemiBold : QFont::Normal));
    p.drawText(QRect(0, 26, width(), 18), Qt::AlignCenter, entry_.label);
    return;
  }
  const QColor color = selected_ ? scheme.primary : withAlpha255(scheme.onSurface, 160);
  const QFont font = taskFont(this, 13, selected_ ? QFont::DemiBold : QFont::Normal);
  const int text = QFontMetrics(font).horizontalAdvance(entry_.label);
  // Icon, gap and label are centred as one block. At width 200 with a label 40 wide the block is
  // 60, so left is 70.
  const int left = (width() - (16 + 4 + text)) / 2;
  brenk::iconFontIcon(entry_.icon, color, 16).paint(&p, QRect(left, (height() - 16) / 2, 16, 16));
  p.setPen(color);
  p.setFont(font);
  // The 2 extra pixels leave room for glyphs that reach past the measured advance.
  p.drawText(QRect(left + 20, 0, text + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, entry_.label);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.primary);
    // The underline reaches 4 beyond the block on both sides: in the example above it starts at 66
    // and is 68 wide.
    p.drawRoundedRect(QRectF(left - 4, height() - 2.5, 16 + 4 + text + 8, 2.5), 1.25, 1.25);
  }
}

void ProjectTabButton::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the button cancels the click, as with a normal push button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---- ProjectDetailScreen

ProjectDetailScreen::ProjectDetailScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                         QString projectId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      chatHost_(container, brenk::ChatPanelMode::primary, /*shellHosted=*/true) {
  setObjectName(QStringLiteral("project_detail_screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The first onProjects() is called by hand below. It runs before buildLayout(), so the app bar
  // can start with the project's name if the list is already loaded.
  watch_ = container.listen(projectProvider, this, [this](const auto&) { onProjects(); }, false);
  narrow_ = AppShell::isNarrow(this);
  onProjects();
  buildLayout();
}

// Withdraws the chat while the members it works with still exist.
ProjectDetailScreen::~ProjectDetailScreen() { chatHost_.deactivate(); }

QString ProjectDetailScreen::currentTabKey() const {
  return current_ >= 0 && current_ < entries_.size() ? entries_.at(current_).key : QString();
}

brenk::FloatingChatPanel* ProjectDetailScreen::chatPanel() const { return qobject_cast<brenk::FloatingChatPanel*>(tabView_.data()); }

void ProjectDetailScreen::onProjects() {
  const auto value = container_.read(projectProvider);
  // list points into value, so value has to stay alive for as long as the list is read.
  const ProjectList* list = value.valueOrNull();
  std::shared_ptr<brenk::Assessment> found;
  if (list && !value.isLoading()) {
    for (const auto& project : *list) {
      if (project && project->id == projectId_) {
        found = project;
        break;
      }
    }
    // A project absent from the loaded list gets a record that holds just its id. An earlier
    // record of that kind is reused, so two updates in a row without the project keep the same
    // pointer and do not count as a change.
    if (!found) found = project_ && !project_->name && project_->id == projectId_ ? project_ : std::make_shared<brenk::Assessment>(projectId_);
  } else {
    // Loading or failed: no project record until the list is there again.
    found = value.isLoading() ? project_ : nullptr;
  }
  // Pointers are compared, not contents: a reloaded list with a new object for the same project
  // counts as changed.
  const bool changed = found != project_;
  project_ = found;
  // The constructor gets here before any widget exists; from this point on appBar_ and the buttons
  // are used.
  if (!built_) return;
  appBar_->setTitle(project_ && project_->name ? *project_->name : QStringLiteral("Project"));
  if (changed && currentTabKey() == QLatin1String("tab_team")) {
    // An open Team tab takes the new record in place, which keeps its search and selection. Other
    // tabs received their record through ProjectTabContext when they were created.
    if (auto* team = qobject_cast<TeamTab*>(tabView_.data()); team && project_) {
      team->setProject(project_);
    } else {
      showTab(current_);
    }
  }
  // Whether New Task shows depends on project_, which may just have come or gone.
  refreshActions();
  scheduleChatSync();
}

void ProjectDetailScreen::buildLayout() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  if (frame_) {
    // The tab view is destroyed at once, before its successor is made, and the QPointer turns null
    // with it. The rest of the old frame is hidden, so the layout gives it no space, and goes when
    // control returns to the event loop.
    if (tabView_) delete tabView_;
    frame_->hide();
    frame_->deleteLater();
  }
  tabButtons_.clear();
  entries_ = projectTabEntries(narrow_);
  frame_ = new QWidget(this);
  frame_->setObjectName(narrow_ ? QStringLiteral("project_layout_narrow") : QStringLiteral("project_layout_wide"));
  layout()->addWidget(frame_);
  auto* column = new QVBoxLayout(frame_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new VortaAppBar(project_ && project_->name ? *project_->name : QStringLiteral("Project"), navigation_,
                            QStringLiteral("menu_button_project_") + projectId_, frame_);
  newTask_ = appBarFilledButton(projectglyphs::add, QStringLiteral("New Task"), QStringLiteral("create_issue_") + projectId_, appBar_);
  connect(newTask_, &QPushButton::clicked, this, [this] {
    // There is no record while the list is first loading or after it failed.
    if (!project_) return;
    brenk::spawnFor(this, showCreateTask(this, container_, project_), [](std::shared_ptr<brenk::LineItem>) {},
                    [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
  });
  appBar_->addActionWidget(newTask_);
  upload_ = appBarFilledButton(projectglyphs::upload, QStringLiteral("Upload File"), QStringLiteral("upload_file_") + projectId_, appBar_);
  uploadSpinner_ = new brenk::ProgressRing(16, 2, scheme.onPrimary, upload_);
  // The ring takes the place of the icon that setUploading() removes; 10 centres its 16 in the
  // button height of 36.
  uploadSpinner_->move(12, 10);
  uploadSpinner_->hide();
  connect(upload_, &QPushButton::clicked, this, &ProjectDetailScreen::uploadFile);
  appBar_->addActionWidget(upload_);
  QToolButton* reload = appBar_->addAction(projectglyphs::refresh, QStringLiteral("Refresh"), QStringLiteral("refresh_project_") + projectId_);
  connect(reload, &QToolButton::clicked, this, &ProjectDetailScreen::refresh);
  column->addWidget(appBar_);

  auto* strip = new QScrollArea(frame_);
  strip->setObjectName(narrow_ ? QStringLiteral("project_bottom_bar") : QStringLiteral("project_tab_strip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One pixel more than the button height of 50 or 44, for the border line. The row's margin of 1
  // keeps the buttons off that line: at the top when narrow, at the bottom when wide.
  strip->setFixedHeight(narrow_ ? 50 + 1 : 44 + 1);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(narrow_ ? 4 : 0, narrow_ ? 1 : 0, narrow_ ? 4 : 0, narrow_ ? 0 : 1);
  rowLayout->setSpacing(0);
  for (int i = 0; i < entries_.size(); ++i) {
    auto* button = new ProjectTabButton(entries_.at(i), narrow_, row);
    // The captured index stays valid because tabButtons_ and entries_ are replaced together.
    connect(button, &ProjectTabButton::clicked, this, [this, i] { showTab(i); });
    rowLayout->addWidget(button);
    tabButtons_.append(button);
  }
  if (narrow_) rowLayout->addStretch(1);
  strip->setWidget(row);
  const QColor border = narrow_ ? scheme.outlineVariant : withAlpha255(scheme.outlineVariant, 120);
  strip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-%3: 1px solid %4; }")
                           .arg(strip->objectName(), narrow_ ? scheme.surfaceContainerLowest.name() : QStringLiteral("transparent"),
                                narrow_ ? QStringLiteral("top") : QStringLiteral("bottom"), border.name(QColor::HexArgb)));
  strip->viewport()->setAutoFillBackground(false);
  row->setAutoFillBackground(false);
  // The strip shares the full width from 560 px and scrolls below it.
  strip->setWidgetResizable(!narrow_ && width() >= kScrollingStripWidth);
  tabArea_ = new QWidget(frame_);
  tabArea_->setObjectName(QStringLiteral("project_tab_area"));
  auto* area = new QVBoxLayout(tabArea_);
  area->setContentsMargins(0, 0, 0, 0);
  if (narrow_) {
    column->addWidget(tabArea_, 1);
    column->addWidget(strip);
  } else {
    column->addWidget(strip);
    column->addWidget(tabArea_, 1);
  }
  // Must be set before showTab(), since refreshActions() does nothing until then.
  built_ = true;
  frame_->show();
  int list = 0;
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_.at(i).key == QLatin1String("tab_list")) list = i;
  }
  // Without this reset showTab() would return early if the List tab had the same index as the tab
  // open before the rebuild, and the new tab area would stay empty.
  current_ = -1;
  showTab(list);
}

QWidget* ProjectDetailScreen::makeTabView(const ProjectTabEntry& entry, QWidget* parent) {
  if (entry.key == QLatin1String("tab_chat")) {
    brenk::FloatingChatPanel::Options options;
    options.sessionKey = projectId_;
    options.adapter = chatAdapter();
    // The size is read once, when the panel is made.
    options.availableSize = tabArea_->size();
    options.mode = brenk::ChatPanelMode::primary;
    options.embedded = true;
    auto* panel = new brenk::FloatingChatPanel(container_, options, parent);
    panel->setObjectName(QStringLiteral("project_chat_panel"));
    return panel;
  }
  ProjectTabContext context;
  context.container = &container_;
  context.navigation = navigation_;
  context.projectId = projectId_;
  // May be null while the project list is loading or has failed, so a tab factory has to accept
  // that.
  context.project = project_;
  const ProjectTabFactory factory = projectTabFactory(entry.key);
  // A key without a factory gets an empty widget, so showTab() has a view to add in every case.
  return factory ? factory(context, parent) : new QWidget(parent);
}

void ProjectDetailScreen::showTab(int index) {
  if (index < 0 || index >= entries_.size() || index == current_) return;
  // The tab that goes is destroyed, so it can save what it holds.
  if (tabView_) delete tabView_;
  // Set before refreshActions(), which finds the current tab through it.
  current_ = index;
  for (int i = 0; i < tabButtons_.size(); ++i) tabButtons_.at(i)->setSelected(i == index);
  QWidget* view = makeTabView(entries_.at(index), tabArea_);
  tabArea_->layout()->addWidget(view);
  view->show();
  tabView_ = view;
  refreshActions();
}

// A key that is not in the present form's entries leaves the open tab as it is.
void ProjectDetailScreen::selectTab(const QString& key) {
  for (int i = 0; i < entries_.size(); ++i) {
    if (entries_.at(i).key == key) showTab(i);
  }
}

void ProjectDetailScreen::refreshActions() {
  if (!built_) return;
  const QString key = currentTabKey();
  newTask_->setVisible(project_ && key == QLatin1String("tab_list"));
  upload_->setVisible(key == QLatin1String("tab_files"));
}

// Reloads the project's issues and files, whichever tab is open. The project list is not reloaded
// here.
void ProjectDetailScreen::refresh() {
  brenk::spawn(container_.notifier(issueProvider(projectId_)).refresh());
  brenk::spawn(container_.notifier(projectFilesProvider(projectId_)).refresh());
}

void ProjectDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = AppShell::isNarrow(this);
  if (narrow != narrow_) {
    narrow_ = narrow;
    buildLayout();
  } else if (!narrow_ && built_) {
    // The form stays the same, so the tabs are kept and just the stretching changes: at 600 the
    // row fills the strip, at 540 it no longer follows the strip's width.
    if (auto* strip = frame_->findChild<QScrollArea*>(QStringLiteral("project_tab_strip"))) {
      strip->setWidgetResizable(event->size().width() >= kScrollingStripWidth);
    }
  }
  scheduleChatSync();
}

void ProjectDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The form is checked again because it may have changed since the constructor measured it, or
  // while the screen was hidden.
  const bool narrow = AppShell::isNarrow(this);
  if (narrow != narrow_) {
    narrow_ = narrow;
    buildLayout();
  }
  scheduleChatSync();
}

void ProjectDetailScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system, for example when the window is minimised; the
  // chat stays published then. It is withdrawn when the application itself hides the screen, and
  // showEvent() schedules it again.
  if (event->spontaneous()) return;
  chatHost_.deactivate();
}

void ProjectDetailScreen::scheduleChatSync() {
  // Several requests in one pass of the event loop, such as a resize together with a show, end in
  // a single syncChat().
  if (chatSyncScheduled_) return;
  chatSyncScheduled_ = true;
  QPointer<ProjectDetailScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // Cleared before the call, so a request made during syncChat() gets a timer of its own.
    self->chatSyncScheduled_ = false;
    self->syncChat();
  });
}

void ProjectDetailScreen::syncChat() {
  // A project update can arrive while the screen is hidden; without this check it would publish
  // the chat that hideEvent() withdrew.
  if (!isVisible()) return;
  chatHost_.sync(chatAdapter(), narrow_);
}

void ProjectDetailScreen::uploadFile() {
  if (uploading_) return;
  brenk::spawnFor(this, runUpload(), [] {}, [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

void ProjectDetailScreen::setUploading(bool uploading) {
  uploading_ = uploading;
  upload_->setEnabled(!uploading);
  upload_->setText(uploading ? QStringLiteral("Uploading...") : QStringLiteral("Upload File"));
  // The icon is removed while the ring is shown, as both use the same spot.
  upload_->setIcon(uploading ? QIcon() : brenk::iconFontIcon(projectglyphs::upload, brenk::themeFor(this).colorScheme.onPrimary, 16));
  uploadSpinner_->setVisible(uploading);
}

QCoro::Task<> ProjectDetailScreen::runUpload() {
  // The screen and its window can be destroyed during any co_await. Both are held weakly, and what
  // the upload needs from the screen is copied to locals before the long waits.
  QPointer<ProjectDetailScreen> self(this);
  QPointer<QWidget> messages(window());
  const std::optional<brenk::PickedFile> picked = co_await pickAttachmentFile();
  // A cancelled picker ends here, with the button untouched.
  if (!self || !picked) co_return;
  setUploading(true);
  const brenk::PickedFile file = *picked;
  const QString projectId = projectId_;
  // The container is reached through this pointer after the screen may be gone, so it has to
  // outlive the upload.
  brenk::ProviderContainer* container = &container_;
  try {
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    // "scan.tar.gz" gives "gz"; a name without a dot, such as "README", is passed on whole.
    const QString extension = dot < 0 ? file.name : file.name.mid(dot + 1);
    const QString contentType = brenk::BaseUploadService::getContentType(extension);
    const bool isImage = contentType.startsWith(QLatin1String("image/"));
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container->future(brenk::httpClientProvider);
    // The lambda is a plain function that hands copies to the registering coroutine, so the
    // coroutine does not depend on the lambda's captures staying alive.
    brenk::FileRegistration registration = [http, projectId, isImage](brenk::UploadedFileData data) {
      return registerUploadedProjectFile(http, projectId, isImage, data);
    };
    QCoro::Task<std::optional<QString>> upload =
        brenk::FileUploadService::uploadAndIndexFile(projectId, http, false, file, registration, contentType);
    const std::optional<QString> id = co_await std::move(upload);
    // Thrown so that a missing id takes the same path as other failures: log entry and error
    // message.
    if (!id) throw brenk::StateError(QStringLiteral("The file was not registered"));
    // The file list is reloaded before success is announced.
    QCoro::Task<> reload = container->notifier(projectFilesProvider(projectId)).refresh();
    co_await std::move(reload);
    if (messages) showTaskMessage(messages, QStringLiteral("Uploaded ") + file.name);
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Failed to upload file: ") + error);
    if (messages) showTaskError(messages, QStringLiteral("Upload failed: ") + error);
  }
  // Reached after success and failure alike; a screen that is gone has no button to reset.
  if (self) setUploading(false);
}

// Each call makes a new adapter that is given nothing but the project id, so callers need not
// share or keep one.
std::shared_ptr<brenk::ChatDomainAdapter> ProjectDetailScreen::chatAdapter() const {
  return std::make_shared<ProjectChatAdapter>(projectId_);
}

}  // namespace vorta
