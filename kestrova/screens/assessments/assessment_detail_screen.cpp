/*
 * Runs the workspace for one assessment: a photo gallery, tabs, a details panel and a chat, laid
 * out wide or narrow by the window's width. The widgets are built once in the constructor, while
 * loading starts only after the first show. Provider changes and most user actions just record a
 * selection or call the controller and then ask for a render; requests made in one turn fold into
 * one pass. That pass reads the controller's state, picks the loading, error or workspace page,
 * and fills the header and the layout in use. Both layouts share one set of pages, which move
 * between them. What is selected is split between the controller, which holds the image and damage
 * item, and the screen, which holds the line item and the kind of selection.
 */
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/assessment_detail_screen.h"

#include "kestrova/screens/assessments/line_items/line_item_handler.h"
#include "kestrova/screens/memory/memory_neighbours.h"

#include <algorithm>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/route_table.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/assessments/handlers/damage_item_handler.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/handlers/dialog_handler.h"
#include "kestrova/screens/assessments/handlers/readable_error_message.h"
#include "kestrova/screens/assessments/photo_workspace_link.h"
#include "kestrova/screens/assessments/team/assessment_team_tab.h"
#include "kestrova/screens/assessments/export/export_neighbour.h"
#include "kestrova/screens/assessments/snapshots/snapshots_neighbour.h"
#include "kestrova/screens/assessments/widgets/assessment_header.h"
#include "kestrova/screens/assessments/widgets/assessment_items_tab.h"
#include "kestrova/screens/assessments/widgets/empty_state_upload_widget.h"
#include "kestrova/screens/assessments/widgets/files_tab_view.h"
#include "kestrova/screens/assessments/widgets/flexible_details_panel.h"
#include "kestrova/screens/assessments/widgets/main_content.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/screens/assessments/widgets/responsive_assessment_layout.h"
#include "kestrova/screens/assessments/widgets/run_detection_prompt_dialog.h"
#include "kestrova/widgets/layouts/weighted_splitter.h"
#include "kestrova/screens/assessments/widgets/workspace_error_dialog.h"
#include "kestrova/screens/assessments/workspace_assistant.h"
#include "kestrova/screens/files/assessment_files_content.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/services/providers/agent_operations_provider.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/rbac_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/image_upload_handler.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/widgets/layouts/header_tab_bar.h"

namespace kestrova {

namespace {

// The gallery's least width: its title beside the upload button, and a location's name with its
// two buttons, read whole.
constexpr int kGalleryMinimumWidth = 300;
// These are positions in desktopTabs() and mobileTabs(), so they must change together with those
// lists. Files is 2 in the wide bar and 3 in the narrow one, Quote Requests 6 and 7.
constexpr int kDesktopDetailsTab = 0;
constexpr int kMobileImagesTab = 0;
constexpr int kMobileItemsTab = 1;
constexpr int kMobileChatTab = 2;
constexpr int kDesktopFilesTab = 2;
constexpr int kDesktopQuoteRequestsTab = 6;
constexpr int kDesktopCustomerQuotesTab = 7;
constexpr int kMobileQuoteRequestsTab = 7;
constexpr int kMobileCustomerQuotesTab = 8;

// A centred icon and text on the lowest surface colour (the tabs' hints).
QWidget* workspaceHint(char16_t glyph, const QString& text, QWidget* parent, const QString& name = QString()) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* page = new QWidget(parent);
  // A plain child widget does not paint its palette's Window colour by itself; without this the
  // ground set below would not show.
  page->setAutoFillBackground(true);
  QPalette ground = page->palette();
  ground.setColor(QPalette::Window, theme.colorScheme.surfaceContainerLowest);
  page->setPalette(ground);
  auto* column = new QVBoxLayout(page);
  auto* icon = new QLabel(page);
  icon->setPixmap(brenk::iconFontIcon(glyph, theme.colorScheme.onSurfaceVariant, 64).pixmap(64, 64));
  icon->setAlignment(Qt::AlignCenter);
  auto* label = new QLabel(text, page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  if (!name.isEmpty()) label->setObjectName(name);
  column->addStretch(1);
  column->addWidget(icon);
  column->addWidget(label);
  column->addStretch(1);
  return page;
}

// The layout is what moveInto() relies on to take a page in, and its zero margins let the page
// fill the slot to the edge.
QWidget* slotFor(QWidget* parent) {
  auto* slot = new QWidget(parent);
  auto* column = new QVBoxLayout(slot);
  column->setContentsMargins(0, 0, 0, 0);
  return slot;
}

// Adding a widget to a layout gives it the slot as its new parent and takes it out of the slot it
// was in. Qt hides a widget that changes parent, hence the show(). A page already in the slot is
// left alone, so repeated renders cost nothing, and a page that has not been built yet may be
// passed as null.
void moveInto(QWidget* slot, QWidget* content) {
  if (!slot || !content || content->parentWidget() == slot) return;
  slot->layout()->addWidget(content);
  content->show();
}

// An image without a recorded status counts as not active.
bool isActiveStatus(const std::optional<brenk::ProcessingStatus>& status) {
  return status && isActiveProcessingStatus(*status);
}

// Gives null while the session is still loading, has failed, or has no user, so callers must be
// ready for no user at all.
std::shared_ptr<brenk::User> screenUser(brenk::ProviderContainer& container) {
  const auto session = container.read(brenk::authControllerProvider);
  return session.hasValue() && !session.hasError() ? session.value() : nullptr;
}

}  // namespace

// The order is also the order in which buildWorkspace() adds the wide pages, because a tab's index
// is used directly as its page's index. From Files on, it must match the list in
// placeSharedPages() too.
const QStringList& AssessmentDetailScreen::desktopTabs() {
  static const QStringList tabs{QStringLiteral("Details"), QStringLiteral("Measure"),
                                QStringLiteral("Files"),   QStringLiteral("Team"),
                                QStringLiteral("Memory"),  QStringLiteral("Reports"),
                                QStringLiteral("Quote Requests"), QStringLiteral("Customer Quotes")};
  return tabs;
}

// Images, Items and Chat come first, then the same six shared tabs as in the wide list and in the
// same order. The glyph table in buildWorkspace() needs one entry for each name here.
const QStringList& AssessmentDetailScreen::mobileTabs() {
  static const QStringList tabs{QStringLiteral("Images"),  QStringLiteral("Items"),   QStringLiteral("Chat"),
                                QStringLiteral("Files"),   QStringLiteral("Team"),    QStringLiteral("Memory"),
                                QStringLiteral("Reports"), QStringLiteral("Quote Requests"),
                                QStringLiteral("Customer Quotes")};
  return tabs;
}

// The id is taken from the member because the parameter has already been moved from. That needs
// assessment_ to be declared before assessmentId_ in the class, as members are initialised in
// order of declaration.
AssessmentDetailScreen::AssessmentDetailScreen(brenk::ProviderContainer& container, AppRouter* router,
                                               brenk::Assessment assessment, bool isSnapshot, QWidget* parent)
    : QWidget(parent), container_(container), router_(router), assessment_(std::move(assessment)),
      assessmentId_(assessment_.id), isSnapshot_(isSnapshot) {
  setObjectName(screens::kAssessmentDetailScreen.name());
  // Comes before the listeners and the first render(), which use the widgets made here.
  buildPages();
  const auto member = assessmentDetailControllerProvider(assessmentId_);
  // The state passed in is ignored: the render runs a turn later and reads whatever is current by
  // then.
  subscriptions_.push_back(container_.listen(member, this, [this](const AssessmentDetailState&) { scheduleRender(); }));
  // Damage items changed elsewhere reload the selection's items, once per change of the counter.
  lastDamageVersion_ = container_.read(damageItemsVersionProvider);
  subscriptions_.push_back(container_.listen(damageItemsVersionProvider, this, [this](int version) {
    if (version == lastDamageVersion_) return;
    lastDamageVersion_ = version;
    brenk::spawn(controller().refreshDamageItems());
  }));
  // The edit right is read in render() and the user in effectiveUnitSystem(), so a change of
  // either one needs a new pass.
  subscriptions_.push_back(container_.listen(canEditAssessmentsProvider, this, [this](bool) { scheduleRender(); }));
  subscriptions_.push_back(container_.listen(brenk::authControllerProvider, this, [this](const auto&) { scheduleRender(); }));
  // Clear chat is offered while the assessment's session is idle.
  subscriptions_.push_back(container_.listen(brenk::goAgentSessionControllerProvider(assessmentId_), this,
                                             [this](const brenk::GoAgentSessionState& session) {
                                               // The session's state can change without its
                                               // processing flag changing. Only a flip of that flag
                                               // matters to the header, so other changes cause no
                                               // render.
                                               if (session.isProcessing == sessionProcessing_) return;
                                               sessionProcessing_ = session.isProcessing;
                                               scheduleRender();
                                             }));
  link_ = std::make_shared<PhotoWorkspaceLink>(*this);
  container_.read(assessmentWorkspaceLinksProvider)->registerLink(assessmentId_, link_);
  // Gives the screen a valid page at once, before it is shown and before loading has been asked
  // for.
  render();
}

// The link goes with the screen; the assistant's publication is released a turn later by its
// holder, a child of the screen (see `syncGlobalChat`).
AssessmentDetailScreen::~AssessmentDetailScreen() {
  container_.read(assessmentWorkspaceLinksProvider)->unregisterLink(assessmentId_, link_.get());
}

// Looks the controller up by the assessment's id at each call, so callbacks that run much later
// still reach it without holding a reference of their own.
AssessmentDetailController& AssessmentDetailScreen::controller() const {
  return container_.notifier(assessmentDetailControllerProvider(assessmentId_));
}

// Hands out a reference, not a copy. Code that runs in a later turn or after a co_await calls this
// again instead of keeping an earlier reference.
const AssessmentDetailState& AssessmentDetailScreen::state() const { return controller().state(); }

void AssessmentDetailScreen::buildPages() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);

  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new QProgressBar(loading);
  // Equal limits of 0 and 0 make Qt show a busy bar without a percentage, as the length of the
  // load is not known.
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(200);
  auto* loadingText = new QLabel(QStringLiteral("Loading assessment..."), loading);
  loadingText->setObjectName(QStringLiteral("loadingText"));
  loadingText->setAlignment(Qt::AlignCenter);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  loadingColumn->addWidget(loadingText);
  loadingColumn->addStretch(1);

  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* error = new QWidget(pages_);
  auto* errorColumn = new QVBoxLayout(error);
  auto* errorIcon = new QLabel(error);
  errorIcon->setPixmap(brenk::iconFontIcon(0xE000, theme.colorScheme.error, 64).pixmap(64, 64));
  errorIcon->setAlignment(Qt::AlignCenter);
  auto* errorTitle = new QLabel(QStringLiteral("Error loading assessment"), error);
  errorTitle->setObjectName(QStringLiteral("errorTitle"));
  errorTitle->setAlignment(Qt::AlignCenter);
  QFont titleFont = errorTitle->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::DemiBold);
  errorTitle->setFont(titleFont);
  errorText_ = new QLabel(error);
  errorText_->setObjectName(QStringLiteral("errorText"));
  // Error messages can hold angle brackets or other markup. Without this the label would guess the
  // format and might render them as rich text.
  errorText_->setTextFormat(Qt::PlainText);
  errorText_->setWordWrap(true);
  errorText_->setAlignment(Qt::AlignCenter);
  auto* retry = new QPushButton(QStringLiteral("Retry"), error);
  retry->setObjectName(QStringLiteral("retryButton"));
  connect(retry, &QPushButton::clicked, this, [this] {
    // A failed first load has no assessment to refresh, so it loads the screen's one again.
    if (state().assessment) {
      brenk::spawn(controller().refresh());
    } else {
      brenk::spawn(controller().loadAssessment(assessment_));
    }
  });
  errorColumn->addStretch(1);
  errorColumn->addWidget(errorIcon);
  errorColumn->addWidget(errorTitle);
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(retry, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);

  // The order fixes the indexes that render() and page() use: 0 for loading, 1 for the error, 2
  // for the workspace.
  pages_->addWidget(loading);
  pages_->addWidget(error);
  pages_->addWidget(buildWorkspace());
}

// Builds both layouts whatever the width is, so that crossing the width limit later only switches
// pages and moves the shared ones. Nothing here depends on the loaded state; the render methods
// fill that in.
QWidget* AssessmentDetailScreen::buildWorkspace() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* workspace = new QWidget(pages_);
  auto* column = new QVBoxLayout(workspace);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (isSnapshot_) {
    snapshotBanner_ = new QWidget(workspace);
    snapshotBanner_->setObjectName(QStringLiteral("snapshotBanner"));
    // A theme may leave its tertiary colour unset, which gives an invalid QColor; the secondary
    // colour then stands in. The same tone is used at full strength for the text and at 15 percent
    // for the ground.
    QColor tone = theme.colorScheme.tertiary.isValid() ? theme.colorScheme.tertiary : theme.colorScheme.secondary;
    QColor fill = tone;
    fill.setAlphaF(0.15);
    snapshotBanner_->setAutoFillBackground(true);
    QPalette p = snapshotBanner_->palette();
    p.setColor(QPalette::Window, fill);
    p.setColor(QPalette::WindowText, tone);
    snapshotBanner_->setPalette(p);
    auto* row = new QHBoxLayout(snapshotBanner_);
    row->setContentsMargins(8, 6, 8, 6);
    auto* icon = new QLabel(snapshotBanner_);
    icon->setPixmap(brenk::iconFontIcon(0xE3B0, tone, 16).pixmap(16, 16));
    auto* text = new QLabel(QStringLiteral("Snapshot - Read Only"), snapshotBanner_);
    text->setObjectName(QStringLiteral("snapshotBannerText"));
    QFont f = text->font();
    f.setWeight(QFont::DemiBold);
    text->setFont(f);
    row->addStretch(1);
    row->addWidget(icon);
    row->addWidget(text);
    row->addStretch(1);
    column->addWidget(snapshotBanner_);
  }

  header_ = new AssessmentHeader(container_, workspace);
  column->addWidget(header_);

  // An error of a later operation keeps the workspace and shows here.
  errorBanner_ = new QWidget(workspace);
  errorBanner_->setObjectName(QStringLiteral("workspaceErrorBanner"));
  errorBanner_->setAutoFillBackground(true);
  QPalette bannerPalette = errorBanner_->palette();
  bannerPalette.setColor(QPalette::Window, theme.colorScheme.errorContainer);
  bannerPalette.setColor(QPalette::WindowText, theme.colorScheme.onErrorContainer);
  errorBanner_->setPalette(bannerPalette);
  auto* bannerRow = new QHBoxLayout(errorBanner_);
  bannerRow->setContentsMargins(16, 8, 16, 8);
  auto* bannerIcon = new QLabel(errorBanner_);
  bannerIcon->setPixmap(brenk::iconFontIcon(0xE000, theme.colorScheme.onErrorContainer, 18).pixmap(18, 18));
  errorBannerText_ = new QLabel(errorBanner_);
  errorBannerText_->setTextFormat(Qt::PlainText);
  errorBannerText_->setWordWrap(true);
  bannerRow->addWidget(bannerIcon);
  bannerRow->addWidget(errorBannerText_, 1);
  // Stays hidden until render() finds an error that does not take the whole page.
  errorBanner_->hide();
  column->addWidget(errorBanner_);

  // Its pages are added in the order that render() counts on: 0 is the empty state, 1 the wide
  // layout, 2 the narrow one.
  content_ = new QStackedWidget(workspace);
  column->addWidget(content_, 1);

  // empty state
  emptySlot_ = slotFor(content_);
  content_->addWidget(emptySlot_);

  // wide: gallery | tabs
  gallery_ = workspaceNeighbours().gallery(container_, nullptr);
  // The shared pages are made without a parent. placeSharedPages() puts them into the slots of the
  // layout in use, and they take the slot as their parent then.
  files_ = new FilesTabView(container_, nullptr);
  memory_ = workspaceNeighbours().assessmentMemory(container_, assessmentId_, nullptr);

  // The first figure of each area is its share, and the two add up to 1. afterFirstFrame() sets
  // them again once the window's real width is known.
  gallerySplit_ = new WeightedSplitter({{0.125, 0.08, kGalleryMinimumWidth}, {0.875, 0.5}}, content_);
  gallerySplit_->setObjectName(QStringLiteral("gallerySplit"));
  desktopGallerySlot_ = slotFor(gallerySplit_);
  gallerySplit_->addWidget(desktopGallerySlot_);
  desktopPages_ = new QStackedWidget(gallerySplit_);
  gallerySplit_->addWidget(desktopPages_);
  // The bar belongs to the wide layout but is shown inside the header. It starts hidden here, and
  // renderHeader() hands it over when there are images and room for it.
  desktopTabs_ = new HeaderTabBar(workspace);
  desktopTabs_->setObjectName(QStringLiteral("workspaceTabs"));
  for (const QString& tab : desktopTabs()) desktopTabs_->addTab(tab);
  desktopTabs_->hide();
  // The tab index goes straight to the page stack, so pages must be added below in tab order. The
  // first page added becomes current by itself, which agrees with the bar starting on its first
  // tab.
  connect(desktopTabs_, &QTabBar::currentChanged, desktopPages_, &QStackedWidget::setCurrentIndex);

  // Page 0 is the hint and page 1 the main content; renderMainArea() switches between them by
  // these numbers.
  mainArea_ = new QStackedWidget;
  mainArea_->addWidget(workspaceHint(0xE3F4, QStringLiteral("Select an image to view details"), mainArea_,
                                     QStringLiteral("detailsHint")));
  mainContent_ = new MainContent(container_, mainArea_);
  mainArea_->addWidget(mainContent_);
  detailsLayout_ = new ResponsiveAssessmentLayout(mainArea_, desktopPages_);
  desktopPages_->addWidget(detailsLayout_);

  // Page 0 is the hint and page 1 the spinner. renderMeasure() adds the measurement view behind
  // them and switches to it by pointer, since its index is not fixed.
  measureStack_ = new QStackedWidget(desktopPages_);
  measureStack_->addWidget(workspaceHint(0xE3F4, QStringLiteral("Select an image to measure"), measureStack_,
                                         QStringLiteral("measureHint")));
  auto* measureLoading = new QWidget(measureStack_);
  auto* measureLoadingColumn = new QVBoxLayout(measureLoading);
  auto* measureSpinner = new QProgressBar(measureLoading);
  measureSpinner->setRange(0, 0);
  measureSpinner->setMaximumWidth(160);
  measureLoadingColumn->addStretch(1);
  measureLoadingColumn->addWidget(measureSpinner, 0, Qt::AlignCenter);
  measureLoadingColumn->addWidget(new QLabel(QStringLiteral("Loading measurements..."), measureLoading), 0, Qt::AlignCenter);
  measureLoadingColumn->addStretch(1);
  measureStack_->addWidget(measureLoading);
  desktopPages_->addWidget(measureStack_);
  // Details and Measure already have their own pages, so slots begin at 2. Eight tabs leave six
  // slots, one for each entry in placeSharedPages(); desktopSlots_[0] is the slot for Files.
  for (int i = 2; i < desktopTabs().size(); ++i) {
    QWidget* slot = slotFor(desktopPages_);
    desktopPages_->addWidget(slot);
    desktopSlots_ << slot;
  }
  content_->addWidget(gallerySplit_);

  // narrow: pages and the bottom tab bar
  auto* narrow = new QWidget(content_);
  auto* narrowColumn = new QVBoxLayout(narrow);
  narrowColumn->setContentsMargins(0, 0, 0, 0);
  narrowColumn->setSpacing(0);
  mobilePages_ = new QStackedWidget(narrow);
  mobileGallerySlot_ = slotFor(mobilePages_);
  mobilePages_->addWidget(mobileGallerySlot_);
  AssessmentItemsTab::Actions actions;
  actions.onDamageItemChosen = [this](DamageItemPtr item, QList<DamageItemPtr>) {
    // The choice is recorded as well as shown in a dialog. If the window then grows to the wide
    // layout, renderDetailsPanel() finds the same selection and can show its panel.
    controller().selectDamageItem(item);
    selectionType_ = SelectionType::damageItem;
    selectedLineItem_ = nullptr;
    scheduleRender();
    showMobileItemDetails(SelectionState::forDamageItem(item), item);
  };
  // A snapshot is read only, so these edit and add actions are left empty for it.
  if (!isSnapshot_) {
    actions.onDamageItemEdit = [this](DamageItemPtr item, QList<DamageItemPtr> group) {
      workspaceNeighbours().showEditDamageItem(this, container_, assessmentId_, group, item);
    };
    actions.onEditLineItem = [this](LineItemPtr item) { workspaceNeighbours().showEditLineItem(this, item); };
    actions.onAddChildLineItem = [this](LineItemPtr parent) { workspaceNeighbours().showAddChildLineItem(this, parent); };
  }
  actions.onLineItemChosen = [this](LineItemPtr item) {
    selectedLineItem_ = item;
    selectionType_ = SelectionType::lineItem;
    scheduleRender();
    showMobileItemDetails(SelectionState::forLineItem(item), nullptr);
  };
  QPointer<AssessmentDetailScreen> guard(this);
  actions.onDeleteLineItem = [guard](LineItemPtr item) -> QCoro::Task<> {
    // The delete action is set for snapshots as well, so the read-only rule is checked here. The
    // guard is a capture and lives in the lambda object, not in the coroutine's frame: anything
    // needed after the co_await would have to be copied into a local first.
    if (!guard || guard->isSnapshot_) co_return;
    co_await guard->deleteLineItemAndClear(item);
  };
  actions.onShowQuotes = [this] { handleShowQuotes(); };
  actions.onShowCustomerQuotes = [this] { handleShowCustomerQuotes(); };
  itemsTab_ = new AssessmentItemsTab(container_, assessmentId_, isSnapshot_, std::move(actions), mobilePages_);
  mobilePages_->addWidget(itemsTab_);
  chatSlot_ = slotFor(mobilePages_);
  mobilePages_->addWidget(chatSlot_);
  // Images, Items and Chat have pages of their own, so slots begin at 3. Nine tabs leave six
  // slots, as many as in the wide layout.
  for (int i = 3; i < mobileTabs().size(); ++i) {
    QWidget* slot = slotFor(mobilePages_);
    mobilePages_->addWidget(slot);
    mobileSlots_ << slot;
  }
  mobileTabs_ = new QTabBar(narrow);
  mobileTabs_->setObjectName(QStringLiteral("mobileTabs"));
  mobileTabs_->setDrawBase(false);
  // Nine tabs rarely fit a narrow window. They keep their natural width, and the scroll buttons
  // reach those that are cut off.
  mobileTabs_->setExpanding(false);
  mobileTabs_->setUsesScrollButtons(true);
  // One glyph for each name in mobileTabs(), in the same order. The loop below runs over the names
  // and indexes this table, so a new tab needs its glyph here or the read goes past the end.
  static const char16_t kMobileTabGlyphs[] = {0xE413, 0xE896, 0xE0B7, 0xE2C7, 0xE7FB, 0xEA4A, 0xE85C, 0xF1B6, 0xE8B0};
  for (int i = 0; i < mobileTabs().size(); ++i) {
    mobileTabs_->addTab(brenk::iconFontIcon(kMobileTabGlyphs[i], theme.colorScheme.onSurfaceVariant, 18), mobileTabs()[i]);
  }
  QFont tabFont = mobileTabs_->font();
  tabFont.setPixelSize(11);
  mobileTabs_->setFont(tabFont);
  auto* bottom = new QWidget(narrow);
  bottom->setObjectName(QStringLiteral("mobileBottomBar"));
  bottom->setAutoFillBackground(true);
  QPalette bottomPalette = bottom->palette();
  bottomPalette.setColor(QPalette::Window, theme.colorScheme.surfaceContainerLowest);
  bottom->setPalette(bottomPalette);
  auto* bottomColumn = new QVBoxLayout(bottom);
  bottomColumn->setContentsMargins(0, 0, 0, 0);
  bottomColumn->setSpacing(0);
  auto* topLine = new QFrame(bottom);
  topLine->setFrameShape(QFrame::HLine);
  bottomColumn->addWidget(topLine);
  bottomColumn->addWidget(mobileTabs_);
  narrowColumn->addWidget(mobilePages_, 1);
  narrowColumn->addWidget(bottom);
  connect(mobileTabs_, &QTabBar::currentChanged, mobilePages_, &QStackedWidget::setCurrentIndex);
  content_->addWidget(narrow);
  return workspace;
}

GalleryView* AssessmentDetailScreen::gallery() const { return gallery_; }

// Null while no item is selected, since renderDetailsPanel() takes the panel away then.
QWidget* AssessmentDetailScreen::detailsPanel() const { return detailsLayout_ ? detailsLayout_->detailsPanel() : nullptr; }

// Reads the answer from the page stack itself, so it cannot disagree with what render() last put
// on show.
AssessmentDetailScreen::Page AssessmentDetailScreen::page() const {
  switch (pages_->currentIndex()) {
    case 0: return Page::loading;
    case 1: return Page::error;
    default: return Page::workspace;
  }
}

// Qt sends a show event each time the screen is shown again; the flag keeps the first load from
// being started a second time. The zero timer lets this show finish first, and it is dropped if
// the screen is destroyed before it fires.
void AssessmentDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstFrameScheduled_) return;
  firstFrameScheduled_ = true;
  QTimer::singleShot(0, this, [this] { afterFirstFrame(); });
}

void AssessmentDetailScreen::afterFirstFrame() {
  // The gallery's share by the window's width at the first frame.
  const int width = window() ? window()->width() : this->width();
  // A window of 1200 gives the gallery 12.5 percent, one of 1199 gives it 15 percent, so that it
  // is not squeezed as much on smaller windows.
  const bool wide = width >= 1200;
  gallerySplit_->setAreas({{wide ? 0.125 : 0.15, 0.08, kGalleryMinimumWidth}, {wide ? 0.875 : 0.85, 0.5}});
  // Nothing waits for this load. Its progress, result or error comes back through the listener set
  // in the constructor, which schedules a render.
  brenk::spawn(controller().loadAssessment(assessment_));
  brenk::spawn(container_.notifier(integrationsControllerProvider).loadIntegrations());
}

void AssessmentDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Judged by the whole window and not by the screen, which may have other panels beside it.
  // handleShowQuotes() and handleShowCustomerQuotes() use the same measure.
  const bool mobile = isMobileWidth(window() ? window()->width() : event->size().width());
  if (mobile != mobile_) {
    // Must be set before the two calls below: carryTabAcrossLayouts() reads it as the layout being
    // entered, and render() picks the page by it. Resizes that stay on one side of the limit do
    // nothing here.
    mobile_ = mobile;
    carryTabAcrossLayouts();
    render();
  }
}

void AssessmentDetailScreen::carryTabAcrossLayouts() {
  // The bar now in use opens on the tab the user was on. Tabs of one layout only (Measure wide;
  // Items and Chat narrow) leave the other bar on its own tab, Images and Details stand for each
  // other, and the shared tabs from Files on sit one place further right in the narrow bar.
  if (mobile_) {
    const int wide = desktopTabs_->currentIndex();
    if (wide == kDesktopDetailsTab) {
      // Images and Items both correspond to Details, so a narrow bar left on Items stays there
      // instead of jumping to Images.
      if (mobileTabs_->currentIndex() != kMobileItemsTab) mobileTabs_->setCurrentIndex(kMobileImagesTab);
    } else if (wide >= kDesktopFilesTab) {
      // Team is 3 in the wide bar and becomes 4 here. Measure is 1 and meets neither condition, so
      // the narrow bar keeps its own tab.
      mobileTabs_->setCurrentIndex(wide + 1);
    }
  } else {
    const int narrow = mobileTabs_->currentIndex();
    if (narrow == kMobileImagesTab || narrow == kMobileItemsTab) {
      desktopTabs_->setCurrentIndex(kDesktopDetailsTab);
    } else if (narrow > kMobileChatTab) {
      // Customer Quotes is 8 in the narrow bar and becomes 7 here. Chat is 2 and meets neither
      // condition, so the wide bar keeps its own tab.
      desktopTabs_->setCurrentIndex(narrow - 1);
    }
  }
}

// Several changes in one turn, such as a new selection together with a state change in the
// controller, end in a single render.
void AssessmentDetailScreen::scheduleRender() {
  if (renderPending_) return;
  renderPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the call, so that a change made during the render can ask for another pass.
    renderPending_ = false;
    render();
  });
}

// False until the assessment is loaded, and for a snapshot whatever the user's rights are.
bool AssessmentDetailScreen::canEdit(const AssessmentDetailState& state) const {
  return !isSnapshot_ && state.assessment && canEditAssessment(*state.assessment, container_);
}

// A tree that is still loading or has failed counts as having no items. The listener set in
// render() brings a new pass when the tree arrives.
bool AssessmentDetailScreen::hasLineItems(const AssessmentDetailState& state) const {
  if (!state.assessment) return false;
  const auto tree = container_.read(assessmentLineItemsProvider(assessmentId_));
  return tree.hasValue() && !tree.hasError() && tree.value().totalCount > 0;
}

// Gives no value before the assessment is loaded. Afterwards the assessment's country, its own
// setting and the signed-in user all go into the choice, and the user may be null.
std::optional<QString> AssessmentDetailScreen::effectiveUnitSystem(
    const std::shared_ptr<brenk::Assessment>& assessment) const {
  if (!assessment) return std::nullopt;
  return brenk::units::resolveAssessmentUnitSystem(assessment->country, assessment->unitSystem, screenUser(container_));
}

// Brings the widgets in line with the current state and may run any number of times. Steps that
// build a widget first compare what it was built for, so a repeated pass keeps the existing one.
void AssessmentDetailScreen::render() {
  const AssessmentDetailState& current = state();
  // The line-item tree is watched while an assessment is loaded.
  if (current.assessment && !watchingLineItems_) {
    watchingLineItems_ = true;
    lineItemsWatch_ = container_.listen(assessmentLineItemsProvider(assessmentId_), this,
                                        [this](const auto&) { scheduleRender(); });
  }
  // The spinner takes over only while there is nothing to show; a reload keeps the workspace in
  // view. The test stands before the error test, so a retry after a failed first load shows the
  // spinner even if the old error is still set.
  if (current.isLoading && !current.assessment) {
    pages_->setCurrentIndex(0);
    return;
  }
  // An error takes the whole page if it came from loading or if no assessment is there. An error
  // from some other operation on a loaded assessment falls through to the banner instead.
  if (current.error && (current.errorFromLoad || !current.assessment)) {
    errorText_->setText(*current.error);
    pages_->setCurrentIndex(1);
    // Withdraws the chat for this assessment, since the workspace it would talk about is not on
    // show.
    syncAssistant(false, current);
    return;
  }
  pages_->setCurrentIndex(2);
  errorBanner_->setVisible(current.error.has_value());
  if (current.error) errorBannerText_->setText(*current.error);

  const bool editable = canEdit(current);
  // The general edit right is enough for the assistant, even where this particular assessment
  // cannot be edited.
  const bool mayUseAssistant = editable || container_.read(canEditAssessmentsProvider);
  const bool hasImages = !current.images.isEmpty();
  const bool chatAvailable = !isSnapshot_ && hasImages && current.assessment && mayUseAssistant;

  renderHeader(current, editable, chatAvailable);
  if (!hasImages) {
    const brenk::Assessment shown = current.assessment ? *current.assessment : [] {
      brenk::Assessment placeholder{QString()};
      placeholder.name = QStringLiteral("Loading...");
      return placeholder;
    }();
    // The upload widget is built for one assessment. A change of id, as when the loaded record
    // replaces the placeholder, builds a new one; other passes keep it. The old one goes by
    // deleteLater() because this render may be running inside one of its own handlers.
    if (!emptyState_ || emptyStateFor_ != shown.id) {
      if (emptyState_) emptyState_->deleteLater();
      emptyState_ = new EmptyStateUploadWidget(container_, shown, emptySlot_);
      emptySlot_->layout()->addWidget(emptyState_);
      emptyStateFor_ = shown.id;
    }
    content_->setCurrentIndex(0);
  } else if (mobile_) {
    content_->setCurrentIndex(2);
    // Moves the pages that exist already. renderSharedTabs() places once more at its end, for
    // pages it has just built.
    placeSharedPages(true);
    renderSharedTabs(current);
    renderMobile(current, chatAvailable);
  } else {
    content_->setCurrentIndex(1);
    placeSharedPages(false);
    renderSharedTabs(current);
    renderDesktop(current);
  }
  // The assistant follows after the frame, while the screen is shown.
  QPointer<AssessmentDetailScreen> self(this);
  // The availability is the one worked out in this pass, while the state is read afresh when the
  // timer fires.
  QTimer::singleShot(0, this, [self, chatAvailable] {
    if (self) self->syncAssistant(chatAvailable, self->state());
  });
}

void AssessmentDetailScreen::renderHeader(const AssessmentDetailState& state, bool editable, bool chatAvailable) {
  AssessmentHeaderInputs inputs;
  const bool hasImages = !state.images.isEmpty();
  inputs.tabBar = hasImages && !mobile_ ? desktopTabs_ : nullptr;
  // The header gets no bar for the narrow layout or the empty state, so the bar has to be hidden
  // here or it could stay visible from an earlier pass.
  if (!inputs.tabBar) desktopTabs_->hide();
  inputs.onRefresh = [this] { brenk::spawn(handleRefresh()); };
  inputs.onBack = [this] {
    if (!router_) return;
    // With no page behind this one, popping would lead nowhere, so Back goes to the dashboard.
    if (router_->canPop()) {
      router_->pop();
    } else {
      router_->go(QStringLiteral("/dashboard"));
    }
  };
  if (state.assessment) inputs.assessmentId = state.assessment->id;
  // Until the record is loaded, the category comes from the assessment the screen was opened with.
  // A missing category compares unequal below and so counts as not basic.
  const std::optional<QString> category = state.assessment ? state.assessment->category : assessment_.category;
  const bool basic = category == QStringLiteral("BASICASSESSMENT");
  if (editable && !basic) inputs.onRun = [this] { brenk::spawn(handleRunDamageDetection()); };
  if (editable) inputs.onGenerateReport = [this] { brenk::spawn(handleGenerateReport()); };
  // An image without a status counts as not started. With three images and a finished status for
  // only two of them, the flag is set.
  for (const auto& image : state.images) {
    const auto status = state.processingStatus.value(image->id);
    if (!status || *status == brenk::ProcessingStatus::notStarted) inputs.hasUnanalysedImages = true;
  }
  for (const auto& [id, status] : state.processingStatus.entries()) {
    if (isActiveProcessingStatus(status)) inputs.isProcessing = true;
  }
  inputs.hasLineItems = hasLineItems(state);
  if (!isSnapshot_) inputs.onSnapshots = [this] { handleShowSnapshots(); };
  if (mobile_ && chatAvailable) inputs.onClearChat = [this] { brenk::spawn(handleClearChat()); };
  // This is the value at the time of the render; the session listener in the constructor asks for
  // a new pass when it flips.
  inputs.canClearChat = !workspaceNeighbours().assistantSession(container_, assessmentId_)->isProcessing();
  header_->setInputs(std::move(inputs));
}

GalleryInputs AssessmentDetailScreen::galleryInputs(const AssessmentDetailState& state) const {
  GalleryInputs inputs;
  inputs.images = state.images;
  inputs.selectedImage = state.selectedImage;
  inputs.processingStatus = state.processingStatus;
  if (state.assessment) {
    inputs.assessment = *state.assessment;
  } else {
    inputs.assessment = brenk::Assessment(QString());
    inputs.assessment.name = QStringLiteral("Loading...");
  }
  // The method itself changes nothing, but the callbacks act on the screen later and need a
  // non-const pointer to it.
  auto* self = const_cast<AssessmentDetailScreen*>(this);
  inputs.onImageSelected = [self](ImagePtr image) { brenk::spawn(self->controller().selectImage(image)); };
  if (isSnapshot_) {
    // Uploads are ignored in a snapshot, and the update, delete and metadata actions stay unset.
    inputs.onImagesUploaded = [](QList<ImagePtr>) {};
  } else {
    inputs.onImagesUploaded = [self](QList<ImagePtr> images) { self->controller().addUploadedImages(images); };
    inputs.onImagesUpdated = [self](QList<ImagePtr> images) { self->controller().updateImagesMetadata(images); };
    inputs.onDeleteImage = [self](ImagePtr image) {
      ImageUploadHandler handler = createImageUploadHandler(self, self->container_);
      // The coroutine captures nothing and takes its arguments by value, so the handler, the id
      // and the image live in its own frame until the deletion ends. Captures would be gone as
      // soon as this temporary lambda is destroyed.
      brenk::spawn([](ImageUploadHandler h, QString id, brenk::AssessmentImage img) -> QCoro::Task<> {
        co_await h.deleteImage(id, img);
      }(std::move(handler), self->assessmentId_, *image));
    };
    inputs.onEditMetadata = [self](ImagePtr image) {
      QPointer<AssessmentDetailScreen> guard(self);
      workspaceNeighbours().showEditImageMetadata(self, self->container_, image, [guard](ImagePtr saved) {
        // The editor can report back after the screen has been closed, and a null image means
        // there is nothing to update.
        if (guard && saved) guard->controller().updateImagesMetadata({saved});
      });
    };
  }
  return inputs;
}

void AssessmentDetailScreen::placeSharedPages(bool mobile) {
  moveInto(mobile ? mobileGallerySlot_ : desktopGallerySlot_, gallery_);
  // Entry i of the list below goes into slot i, so the list must keep the tab order from Files on.
  // Entry 1 is the team page: tab 3 in the wide bar, tab 4 in the narrow one. Pages not built yet
  // are null and are skipped.
  const QList<QWidget*>& targets = mobile ? mobileSlots_ : desktopSlots_;
  const QList<QWidget*> shared{files_, team_, memory_, reports_, quoteRequests_, customerQuotes_};
  for (int i = 0; i < shared.size(); ++i) moveInto(targets[i], shared[i]);
}

void AssessmentDetailScreen::renderSharedTabs(const AssessmentDetailState& state) {
  gallery_->setInputs(galleryInputs(state));
  files_->setAssessment(state.assessment ? std::optional<brenk::Assessment>(*state.assessment) : std::nullopt);
  const QString teamKey = state.assessment ? state.assessment->id : QString();
  // The team page is built for one assessment, so it is rebuilt when the id changes, including the
  // step from the hint to the loaded assessment.
  if (!team_ || teamKey != teamFor_) {
    if (team_) team_->deleteLater();
    team_ = state.assessment ? workspaceNeighbours().assessmentTeam(container_, *state.assessment, nullptr)
                             : workspaceHint(0xE7FB, QStringLiteral("Assessment not loaded"), nullptr);
    teamFor_ = teamKey;
  }
  // Reports and quotes show the input assessment until the loaded record is there.
  if (!reports_ || (!tabsForLoadedAssessment_ && state.assessment)) {
    for (QWidget* old : {reports_, quoteRequests_, customerQuotes_}) {
      if (old) old->deleteLater();
    }
    const brenk::Assessment shown = state.assessment ? *state.assessment : assessment_;
    reports_ = workspaceNeighbours().reports(container_, shown, !isSnapshot_, nullptr);
    quoteRequests_ = workspaceNeighbours().quoteRequests(container_, shown, nullptr);
    customerQuotes_ = workspaceNeighbours().customerQuotes(container_, shown, nullptr);
    // Once this is true the three pages are kept through later passes. If the first pass came
    // before loading, they are built twice: first for the input assessment, then for the loaded
    // record.
    tabsForLoadedAssessment_ = state.assessment != nullptr;
  }
  // Pages built above have no parent yet. Without this second placing they would not appear in any
  // tab.
  placeSharedPages(mobile_);
}

void AssessmentDetailScreen::renderDesktop(const AssessmentDetailState& state) {
  renderMainArea(state);
  renderDetailsPanel(state);
  renderMeasure(state);
}

void AssessmentDetailScreen::renderMainArea(const AssessmentDetailState& state) {
  if (!state.selectedImage) {
    mainArea_->setCurrentIndex(0);
    return;
  }
  MainContentInputs inputs;
  inputs.assessmentId = state.assessment ? state.assessment->id : QString();
  inputs.images = state.images;
  inputs.selectedImage = state.selectedImage;
  inputs.damageItems = state.damageItems;
  inputs.selectedDamageItem = state.selectedDamageItem;
  inputs.damageTags = DataConverter::convertToDamageTagList(state.damageItems);
  inputs.selectedDamageTag = DataConverter::getSelectedDamageTag(state.selectedDamageItem, state.damageItems);
  inputs.imageData = DataConverter::convertToImageData(*state.selectedImage);
  inputs.processingStatus = state.processingStatus;
  const brenk::AssessmentImage& image = *state.selectedImage;
  // The location comes first, because the view then covers all items there: a location "Kitchen"
  // gives "Kitchen (All items in this location)". Without one the image's name is used, and
  // failing that its description.
  if (image.location && !image.location->isEmpty()) {
    inputs.title = *image.location + QStringLiteral(" (All items in this location)");
  } else if (image.name) {
    inputs.title = image.name;
  } else {
    inputs.title = image.description;
  }
  inputs.isProcessing = isActiveStatus(state.processingStatus.value(image.id));
  inputs.unitSystem = effectiveUnitSystem(state.assessment);
  // The callbacks below hold copies of this handler, as they run long after this function has
  // returned.
  const DialogHandler dialogs(this, container_, assessmentId_);
  inputs.onDamageTagSelected = [this](DamageTag tag) {
    // Reads the state at the time of the click. The parameter of the same name is from this
    // render, and its item list may be out of date by then.
    selectDamageTag(DamageItemHandler::findDamageItemByTag(tag, this->state().damageItems));
  };
  inputs.onDamageTagDetails = [dialogs](DamageTag tag) { dialogs.showDamageDetailsDialog(tag); };
  inputs.onDamageTagDelete = [this, dialogs](DamageTag tag) {
    QPointer<AssessmentDetailScreen> self(this);
    dialogs.showDeleteDamageItemDialog(this->state().damageItems, [self, tag] {
      if (!self) return;
      // The details panel of the deleted item closes.
      const DamageItemPtr selected = self->state().selectedDamageItem;
      const std::optional<DamageTag> selectedTag =
          selected ? DataConverter::getSelectedDamageTag(selected, self->state().damageItems) : std::nullopt;
      if (selectedTag && selectedTag->index == tag.index) {
        self->selectionType_ = SelectionType::none;
        self->scheduleRender();
      }
    }, tag);
  };
  ImagePtr shownImage = state.selectedImage;
  inputs.onAuthenticityPressed = [dialogs, shownImage] {
    dialogs.showImageAuthenticityDialog(DataConverter::convertToImageData(*shownImage), shownImage);
  };
  inputs.onDamageItemChanged = [dialogs](DamageItemPtr item) {
    brenk::spawn(DamageItemHandler(dialogs).handleDamageItemChanged(std::move(item)));
  };
  inputs.onNewDamageBox = [this, dialogs, shownImage](QList<double> box) {
    // A box that arrives while another tab or the empty state covers the main area is ignored.
    if (!mainArea_->isVisible()) return;
    // The view that registered last leaves box mode once the box's damage item exists.
    dialogs.showDamageItemInputDialog(std::move(box), exitBoxModeAction_, shownImage);
  };
  inputs.onRegisterExitBoxMode = [this](std::function<void()> exit) { exitBoxModeAction_ = std::move(exit); };
  if (!isSnapshot_) {
    inputs.onDamageTagEdit = [this, dialogs](DamageTag tag) {
      QPointer<AssessmentDetailScreen> self(this);
      dialogs.showEditDamageItemDialog(this->state().damageItems, [self] {
        if (self) self->scheduleRender();
      }, tag);
    };
    inputs.onAddChildLineItem = [this](LineItemPtr item, LineItemPtr parent) {
      return workspaceNeighbours().addChildLineItem(this, assessmentId_, item, parent);
    };
  }
  inputs.onLineItemSelected = [this](LineItemPtr item) {
    // A line item and a damage item are not selected together: choosing one clears the other, here
    // as in selectDamageTag().
    controller().selectDamageItem(nullptr);
    selectedLineItem_ = item;
    selectionType_ = SelectionType::lineItem;
    scheduleRender();
  };
  inputs.onSelectionTypeChanged = [this](SelectionType type) {
    // Only the kind changes here. renderDetailsPanel() also needs an item of that kind, so a kind
    // without its item shows no panel.
    selectionType_ = type;
    scheduleRender();
  };
  QPointer<AssessmentDetailScreen> guard(this);
  inputs.onDeleteLineItem = [guard](LineItemPtr item) -> QCoro::Task<> {
    if (!guard || guard->isSnapshot_) co_return;
    co_await guard->deleteLineItemAndClear(item);
  };
  inputs.onAddLineItem = [guard](LineItemPtr item) -> QCoro::Task<> {
    if (!guard || guard->isSnapshot_) co_return;
    co_await workspaceNeighbours().addLineItem(guard, guard->assessmentId_, item);
  };
  inputs.onSwitchImage = [guard](ImagePtr image) -> QCoro::Task<> {
    if (!guard) co_return;
    co_await guard->controller().selectImage(image);
  };
  inputs.onShowQuotes = [this] { handleShowQuotes(); };
  inputs.onShowCustomerQuotes = [this] { handleShowCustomerQuotes(); };
  // The content is filled first and brought to the front after, so it does not appear with the
  // previous image.
  mainContent_->setInputs(std::move(inputs));
  mainArea_->setCurrentIndex(1);
}

// Selects a damage item, first switching photo if the item belongs to another one in the same set.
// A null item is allowed: it skips the switch and clears the controller's item, and no panel
// opens.
void AssessmentDetailScreen::selectDamageTag(DamageItemPtr item) {
  const AssessmentDetailState& current = state();
  const QString selectedId = current.selectedImage ? current.selectedImage->id : QString();
  if (item && item->assessmentImage && item->assessmentImage->id != selectedId) {
    // Falls back to the current photo. If the item's photo is not in the list, the target's id
    // then equals the selected one and the item is selected directly, without a switch.
    ImagePtr target = current.selectedImage;
    for (const ImagePtr& image : current.images) {
      if (image->id == item->assessmentImage->id) {
        target = image;
        break;
      }
    }
    if (target && target->id != selectedId) {
      // Another photo of the location: show it first, then its item.
      selectionType_ = SelectionType::none;
      selectedLineItem_ = nullptr;
      scheduleRender();
      // The item is chosen only after the new photo has been selected. If that fails, the error is
      // dropped and the selection stays cleared.
      brenk::spawnFor(this, controller().selectImage(target), [this, item] {
        QTimer::singleShot(0, this, [this, item] {
          DamageItemPtr fresh = item;
          // Switching the photo may have loaded the damage items again as new objects. The item is
          // looked up by id among the current ones, and the one passed in is used only if none
          // matches.
          for (const DamageItemPtr& candidate : state().damageItems) {
            if (candidate->id == item->id) fresh = candidate;
          }
          controller().selectDamageItem(fresh);
          selectionType_ = SelectionType::damageItem;
          selectedLineItem_ = nullptr;
          scheduleRender();
        });
      }, [](std::exception_ptr) {});
      return;
    }
  }
  controller().selectDamageItem(item);
  selectionType_ = SelectionType::damageItem;
  selectedLineItem_ = nullptr;
  scheduleRender();
}

QCoro::Task<> AssessmentDetailScreen::deleteLineItemAndClear(LineItemPtr item) {
  QPointer<AssessmentDetailScreen> self(this);
  co_await workspaceNeighbours().deleteLineItem(this, assessmentId_, item);
  // The screen can be closed while the deletion is under way; after the co_await no member may be
  // touched unless it still exists.
  if (!self) co_return;
  // Asked for, whether confirmed or declined: the panel of that item closes.
  if (selectedLineItem_ && item && selectedLineItem_->id == item->id) {
    selectedLineItem_ = nullptr;
    selectionType_ = SelectionType::none;
    scheduleRender();
  }
}

// Works out the selection from the screen's kind and the matching item, then shows, keeps or
// removes the panel. If the item for the kind is missing, the selection counts as none.
void AssessmentDetailScreen::renderDetailsPanel(const AssessmentDetailState& state) {
  SelectionState selection;
  if (selectionType_ == SelectionType::lineItem && selectedLineItem_) {
    selection = SelectionState::forLineItem(selectedLineItem_);
  } else if (selectionType_ == SelectionType::damageItem && state.selectedDamageItem) {
    selection = SelectionState::forDamageItem(state.selectedDamageItem);
  }
  if (selection.type == SelectionType::none) {
    shownPanelKey_.reset();
    detailsLayout_->setDetailsPanel(nullptr);
    return;
  }
  const void* object = selection.type == SelectionType::lineItem ? static_cast<const void*>(selection.lineItem().get())
                                                                  : static_cast<const void*>(selection.damageItem().get());
  // The key holds the item's address, not its id. Renders for other reasons keep the same panel,
  // while an item that arrives as a new object gets a new panel showing its new values.
  const std::pair<SelectionType, const void*> key{selection.type, object};
  if (shownPanelKey_ == key && detailsLayout_->detailsPanel()) return;
  shownPanelKey_ = key;
  FlexibleDetailsPanel::Callbacks callbacks;
  callbacks.readOnly = isSnapshot_;
  DamageItemPtr damage = state.selectedDamageItem;
  // The update goes to the damage item this panel was built for, even if another is selected
  // since. The line item callback below instead reads the selected item when it is called.
  callbacks.onDamageItemUpdate = [this, damage](brenk::Json changes) {
    if (damage) brenk::spawn(workspaceNeighbours().updateDamageItemWithFeedback(this, container_, assessmentId_, damage, changes));
  };
  callbacks.onCodeCompliance = [this] { workspaceNeighbours().showCodeCompliance(this, container_, assessmentId_); };
  callbacks.onLineItemUpdate = [this](brenk::Json changes) {
    if (selectedLineItem_) brenk::spawn(workspaceNeighbours().updateLineItem(this, assessmentId_, selectedLineItem_, changes));
  };
  callbacks.onCancel = [this] { handleCancel(); };
  callbacks.rewriter = lineitems::textRewriterFor(container_);
  detailsLayout_->setDetailsPanel(new FlexibleDetailsPanel(selection, std::move(callbacks)));
}

void AssessmentDetailScreen::renderMeasure(const AssessmentDetailState& state) {
  if (!state.selectedImage) {
    if (measurementView_) measurementView_->deleteLater();
    measurementView_ = nullptr;
    measurementFor_.clear();
    measureStack_->setCurrentIndex(0);
    return;
  }
  // The view is tied to one image, so it is kept through renders until another image is selected.
  if (measurementView_ && measurementFor_ == state.selectedImage->id) return;
  if (measurementView_) measurementView_->deleteLater();
  measurementFor_ = state.selectedImage->id;
  // The measurement view comes in the frame after the tab; meanwhile "Loading measurements...".
  measureStack_->setCurrentIndex(1);
  measurementView_ = workspaceNeighbours().imageMeasurement(
      container_, state.selectedImage, state.assessment ? state.assessment->id : assessmentId_,
      effectiveUnitSystem(state.assessment), measureStack_);
  measureStack_->addWidget(measurementView_);
  QPointer<MeasurementView> view = measurementView_;
  QTimer::singleShot(0, this, [this, view] {
    // Two images chosen quickly leave two timers. The first finds its view gone or replaced and
    // does nothing, so only the view for the latest image comes to the front.
    if (view && view == measurementView_) measureStack_->setCurrentWidget(view);
  });
}

void AssessmentDetailScreen::renderMobile(const AssessmentDetailState& state, bool chatAvailable) {
  itemsTab_->setAssessmentLoaded(state.assessment != nullptr);
  // The chat slot holds either the chat panel or a plain label. The cast gives null for the label
  // and for an empty slot.
  auto* panel = qobject_cast<EmbeddedChatView*>(chatView_);
  // Rebuilds when the kind of widget no longer fits. With the label in place and the chat now
  // available, the left side is false and the right side true, so the label is replaced by a
  // panel.
  if (!chatView_ || (panel != nullptr) != chatAvailable) {
    if (chatView_) chatView_->deleteLater();
    if (chatAvailable) {
      chatView_ = workspaceNeighbours().embeddedChatPanel(container_, chatAdapterFor(state), chatSlot_);
    } else {
      auto* text = new QLabel(QStringLiteral("Chat is not available"), chatSlot_);
      text->setAlignment(Qt::AlignCenter);
      chatView_ = text;
      chatView_->setObjectName(QStringLiteral("chatNotAvailable"));
    }
    chatSlot_->layout()->addWidget(chatView_);
  } else if (panel) {
    // The existing panel is kept and only told about the new image and state.
    panel->setAdapter(chatAdapterFor(state));
  }
}

WorkspaceChatAdapter AssessmentDetailScreen::chatAdapterFor(const AssessmentDetailState& state) const {
  WorkspaceChatAdapter adapter;
  // The same id names the session in handleClearChat(), handleGenerateReport() and the
  // constructor's listener, so they all refer to one conversation.
  adapter.sessionKey = assessmentId_;
  adapter.mode = brenk::ChatPanelMode::primary;
  adapter.selectedImageId = state.selectedImage ? std::optional<QString>(state.selectedImage->id) : std::nullopt;
  // The canvas is read through the screen: none while the Measure tab holds no measurement view.
  QPointer<const AssessmentDetailScreen> self(this);
  // Called when the chat needs the drawings, not now. It gives no value if the screen is gone by
  // then or no image is being measured.
  adapter.currentDrawables = [self]() -> std::optional<MeasurementCanvasDrawables> {
    return self && self->measurementView_ ? self->measurementView_->currentDrawables() : std::nullopt;
  };
  adapter.annotationsForChat = [self]() -> std::optional<QList<std::shared_ptr<brenk::Annotation>>> {
    return self && self->measurementView_ ? self->measurementView_->annotationsForChat() : std::nullopt;
  };
  return adapter;
}

void AssessmentDetailScreen::syncAssistant(bool chatAvailable, const AssessmentDetailState& state) {
  // A screen that is not on show leaves the global chat as it is, since another screen may be
  // using it.
  if (!shown()) return;
  if (!chatAvailable || !state.assessment) {
    // No adapter means this screen offers no chat; the call is still made so that an earlier offer
    // is withdrawn.
    workspaceNeighbours().syncGlobalChat(container_, this, std::nullopt, mobile_);
    return;
  }
  workspaceNeighbours().syncGlobalChat(container_, this, chatAdapterFor(state), mobile_);
}

// The narrow layout has no room for a details panel, so the same panel opens in a dialog over the
// window. The damage item is null for a line item, and no damage update is offered then.
void AssessmentDetailScreen::showMobileItemDetails(SelectionState selection, DamageItemPtr damageItem) {
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("mobileItemDetailsDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QString title =
      selection.type == SelectionType::lineItem ? QStringLiteral("Line Item") : QStringLiteral("Damage Item");
  dialog->setWindowTitle(title);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(8, 4, 8, 4);
  auto* close = new QToolButton(dialog);
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close"));
  close->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, brenk::currentTheme().colorScheme.onSurface));
  auto* titleLabel = new QLabel(title, dialog);
  titleLabel->setObjectName(QStringLiteral("mobileItemDetailsTitle"));
  bar->addWidget(close);
  bar->addWidget(titleLabel, 1);
  column->addLayout(bar);
  FlexibleDetailsPanel::Callbacks callbacks;
  callbacks.readOnly = isSnapshot_;
  if (damageItem) {
    callbacks.onDamageItemUpdate = [this, damageItem](brenk::Json changes) {
      brenk::spawn(workspaceNeighbours().updateDamageItemWithFeedback(this, container_, assessmentId_, damageItem, changes));
    };
  }
  callbacks.onCodeCompliance = [this] { workspaceNeighbours().showCodeCompliance(this, container_, assessmentId_); };
  callbacks.onLineItemUpdate = [this](brenk::Json changes) {
    if (selectedLineItem_) brenk::spawn(workspaceNeighbours().updateLineItem(this, assessmentId_, selectedLineItem_, changes));
  };
  callbacks.rewriter = lineitems::textRewriterFor(container_);
  QPointer<QDialog> closing(dialog);
  // The dialog deletes itself when closed, so its pointer is checked before use.
  callbacks.onCancel = [closing] {
    if (closing) closing->close();
  };
  column->addWidget(new FlexibleDetailsPanel(selection, std::move(callbacks), dialog), 1);
  connect(close, &QToolButton::clicked, dialog, &QDialog::close);
  // Gives the dialog the window's own position and size, so it covers the workspace like a page.
  dialog->setGeometry(window()->geometry());
  // Returns at once without a nested event loop, so the callbacks above hold their own copies of
  // what they need from this call.
  dialog->open();
}

// ---- actions

QCoro::Task<> AssessmentDetailScreen::handleRefresh() {
  QPointer<AssessmentDetailScreen> self(this);
  // A co_await is not allowed inside a catch block, so the exception is stored and the dialog is
  // awaited after it. The other actions below follow the same pattern.
  std::exception_ptr failure;
  try {
    co_await controller().refresh();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  brenk::logError(QStringLiteral("❌ _handleRefresh() error: ") + brenk::errorText(failure));
  // A caught exception carries no trace of its own here.
  brenk::logError(QStringLiteral("Stack trace: "));
  // The failure is logged in either case; the dialog needs a screen that still exists and is on
  // show.
  if (!self || !self->shown()) co_return;
  co_await WorkspaceErrorDialog::show(this, QStringLiteral("Refresh Failed"), readableErrorMessage(failure));
}

QCoro::Task<> AssessmentDetailScreen::handleRunDamageDetection() {
  QPointer<AssessmentDetailScreen> self(this);
  const std::optional<QString> category = state().assessment ? state().assessment->category : std::nullopt;
  const std::optional<QString> prompt = co_await RunDetectionPromptDialog::show(container_, this);
  // No answer from the dialog ends the action. An answer with empty text goes on, and the run
  // below is started without a prompt.
  if (!prompt || !self) co_return;
  std::exception_ptr failure;
  try {
    co_await container_.notifier(agentOperationsProvider)
        .runAssessmentInChat(assessmentId_, category, prompt->isEmpty() ? std::nullopt : prompt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !self->shown()) co_return;
  if (failure) {
    co_await WorkspaceErrorDialog::show(this, QStringLiteral("Assessment Failed"), readableErrorMessage(failure));
    co_return;
  }
  // The analysis runs in the chat, so a minimised chat panel is opened to let the user follow it.
  if (workspaceNeighbours().isChatPanelMinimized(container_)) workspaceNeighbours().setChatPanelMinimized(container_, false);
  showInfoToast(this, QStringLiteral("Analysis started in chat"));
}

QCoro::Task<> AssessmentDetailScreen::handleGenerateReport() {
  QPointer<AssessmentDetailScreen> self(this);
  const std::optional<ReportGenerationOptions> options = co_await ReportGenerationOptionsDialog::show(this);
  if (!options || !self || !self->shown()) co_return;
  if (workspaceNeighbours().isChatPanelMinimized(container_)) workspaceNeighbours().setChatPanelMinimized(container_, false);
  std::exception_ptr failure;
  try {
    // The report is made by the assistant: the chosen options become a prompt that is sent as a
    // chat message. The panel is opened first so that the answer can be seen arriving.
    co_await workspaceNeighbours().assistantSession(container_, assessmentId_)->sendMessage(options->toPrompt());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self && self->shown()) {
    showErrorToast(this, QStringLiteral("Failed to start report generation: ") + brenk::errorText(failure));
  }
}

void AssessmentDetailScreen::handleShowSnapshots() {
  if (!state().assessment) return;
  QPointer<AssessmentDetailScreen> self(this);
  const auto reload = [self] {
    if (self) brenk::spawn(self->controller().refresh());
  };
  workspaceNeighbours().showSnapshots(this, container_, *state().assessment, reload, reload);
}

QCoro::Task<> AssessmentDetailScreen::handleClearChat() {
  QPointer<AssessmentDetailScreen> self(this);
  const std::shared_ptr<AssistantSession> session = workspaceNeighbours().assistantSession(container_, assessmentId_);
  if (session->isProcessing()) co_return;
  const std::optional<bool> answer = co_await DialogUtils::showConfirmationDialog(this);
  // The session is tested a second time because it may have become busy while the dialog was open.
  // Comparing with true treats both a refusal and a dialog closed without an answer as no.
  if (!self || !self->shown() || answer != true || session->isProcessing()) co_return;
  co_await session->clearSession();
}

// Only the tab is switched; the bar's connection to its page stack brings up the page.
void AssessmentDetailScreen::handleShowQuotes() {
  if (isMobileWidth(window()->width())) {
    mobileTabs_->setCurrentIndex(kMobileQuoteRequestsTab);
  } else {
    desktopTabs_->setCurrentIndex(kDesktopQuoteRequestsTab);
  }
}

void AssessmentDetailScreen::handleShowCustomerQuotes() {
  if (isMobileWidth(window()->width())) {
    mobileTabs_->setCurrentIndex(kMobileCustomerQuotesTab);
  } else {
    desktopTabs_->setCurrentIndex(kDesktopCustomerQuotesTab);
  }
}

// Takes the first kind of target the citation has, in the order line item, document, image, and
// does not fall back to the next kind when that target is missing. A document therefore ends the
// jump even if an image is named too.
CitationJumpResult AssessmentDetailScreen::jumpToCitation(const brenk::LineItemCitation& citation) {
  const AssessmentDetailState& current = state();
  if (citation.hasLineItemTarget()) {
    const QString id = *citation.lineItemId;
    LineItemPtr found;
    const auto matches = [&id](const LineItemPtr& item) { return item && item->id == id; };
    // The items in the controller's state are searched first, then the whole line item tree, if it
    // has loaded without error.
    if (const auto it = std::find_if(current.lineItems.begin(), current.lineItems.end(), matches);
        it != current.lineItems.end()) {
      found = *it;
    } else if (const auto tree = container_.read(assessmentLineItemsProvider(assessmentId_));
               tree.hasValue() && !tree.hasError()) {
      const auto& all = tree.value().allItems;
      if (const auto at = std::find_if(all.begin(), all.end(), matches); at != all.end()) found = *at;
    }
    // Nothing has been changed up to here, so a failed jump leaves the selection and the tab as
    // they were.
    if (!found) {
      brenk::logWarning(QStringLiteral("jumpToCitation: line item %1 not found in the workspace").arg(id));
      return CitationJumpResult::missingTarget;
    }
    controller().selectDamageItem(nullptr);
    selectedLineItem_ = found;
    selectionType_ = SelectionType::lineItem;
    if (mobile_) {
      mobileTabs_->setCurrentIndex(kMobileItemsTab);
    } else {
      desktopTabs_->setCurrentIndex(kDesktopDetailsTab);
    }
    scheduleRender();
    return CitationJumpResult::lineItem;
  }
  if (citation.hasDocumentTarget()) {
    brenk::logWarning(QStringLiteral("jumpToCitation: file %1 is not shown in the photo workspace").arg(*citation.fileId));
    return CitationJumpResult::missingFile;
  }
  if (citation.hasImageTarget()) {
    const QString id = *citation.imageId;
    const auto image = std::find_if(current.images.begin(), current.images.end(),
                                    [&id](const ImagePtr& candidate) { return candidate && candidate->id == id; });
    if (image == current.images.end()) {
      brenk::logWarning(QStringLiteral("jumpToCitation: image %1 not found in the workspace").arg(id));
      return CitationJumpResult::missingTarget;
    }
    // A photo that is selected already keeps its open details. For another photo the panel is
    // closed first, as it belongs to the old one.
    if (!current.selectedImage || current.selectedImage->id != id) {
      selectionType_ = SelectionType::none;
      selectedLineItem_ = nullptr;
      // The jump does not wait for the photo: the result below is returned while the selection may
      // still be running, and an error from it is dropped.
      brenk::spawnFor(this, controller().selectImage(*image), [] {}, [](std::exception_ptr) {});
    }
    if (mobile_) {
      mobileTabs_->setCurrentIndex(kMobileImagesTab);
    } else {
      desktopTabs_->setCurrentIndex(kDesktopDetailsTab);
    }
    return CitationJumpResult::photo;
  }
  return CitationJumpResult::missingTarget;
}

// The controller keeps its selected damage item; setting the kind to none is enough for
// renderDetailsPanel() to close the panel.
void AssessmentDetailScreen::handleCancel() {
  selectionType_ = SelectionType::none;
  selectedLineItem_ = nullptr;
  render();
}

void registerAssessmentScreens(ScreenRegistry& registry) {
  // The installs come before the screen is registered, because its constructor already asks
  // workspaceNeighbours() for the gallery and the memory page.
  lineitems::installLineItemNeighbours();
  installMemoryNeighbours();
  installAssessmentFilesNeighbour();
  installWorkspaceAssistantNeighbours();
  installAssessmentTeamNeighbours();
  installSnapshotsNeighbour();
  installExportNeighbours();
  registry.add(screens::kAssessmentDetailScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    const AssessmentRouteArgs args = assessmentRouteArgs(match);
    // A route can arrive without an assessment to open, and the screen cannot be built without
    // one, so a placeholder is shown instead.
    if (!args.assessment) return makePlaceholderScreen(match);
    return new AssessmentDetailScreen(context.container, &context.router, *args.assessment, args.isSnapshot);
  });
}

}  // namespace kestrova
