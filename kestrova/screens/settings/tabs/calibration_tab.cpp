/*
 * Shows the memory view and rate book of one scope, company or personal, and connects that scope's
 * chat. The company role, the user's choice and a change between wide and mobile layout lead to
 * rebuild(), which settles the scope first and then brings the widgets into line with it. On a
 * wide window the chat adapter is published to host_; on a mobile one a panel is embedded in the
 * second page instead. Publishing is put off to the next event loop turn, so several changes in
 * one turn give a single update.
 */
#include "kestrova/screens/settings/tabs/calibration_tab.h"

#include <QHBoxLayout>
#include <QTimer>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/memory/memory_tab.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/tabs/calibration_rate_extraction.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kCalibrationLockGlyph = 0xE897;

MemoryScope calibrationMemoryScope(const QString& scope) {
  return scope == QLatin1String("company") ? MemoryScope::company : MemoryScope::user;
}

}  // namespace

CalibrationTab::CalibrationTab(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      extraction_(new CalibrationRateExtraction(container, this)),
      host_(container, brenk::ChatPanelMode::primary, true) {
  setObjectName(QStringLiteral("calibrationTab"));
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // Page 0 is the settings content and page 1 the chat; showMobilePage() relies on this order of
  // adding.
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_, 1);

  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(16);
  switcherBox_ = new QWidget(content);
  auto* switcherRow = new QHBoxLayout(switcherBox_);
  switcherRow->setContentsMargins(0, 0, 0, 0);
  switcher_ = new brenk::SegmentedButton({QStringLiteral("Company"), QStringLiteral("Personal")}, switcherBox_);
  switcher_->setObjectName(QStringLiteral("calibrationScopeSwitcher"));
  connect(switcher_, &brenk::SegmentedButton::currentIndexChanged, this,
          [this](int index) { chooseScope(index == 0 ? QStringLiteral("company") : QStringLiteral("user")); });
  switcherRow->addWidget(switcher_);
  switcherRow->addStretch(1);
  column_->addWidget(switcherBox_);
  memoryHolder_ = new QVBoxLayout;
  memoryHolder_->setContentsMargins(0, 0, 0, 0);
  column_->addLayout(memoryHolder_);
  // Receives the scope and write permission of this moment; rebuild() passes them again whenever
  // they may have changed.
  rateBook_ = new RateBookTab(container_, scope_, canWrite(),
                              [this](QStringList ids) { return extractRates(std::move(ids)); }, content);
  column_->addWidget(rateBook_);
  column_->addStretch(1);
  pages_->addWidget(settingsScrollPage(content));

  chatPage_ = new QWidget;
  chatPage_->setObjectName(QStringLiteral("calibrationChatPage"));
  chatHolder_ = new QVBoxLayout(chatPage_);
  chatHolder_->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(chatPage_);

  bottomBar_ = new QWidget(this);
  bottomBar_->setObjectName(QStringLiteral("calibrationBottomBar"));
  bottomBar_->setAttribute(Qt::WA_StyledBackground);
  bottomBar_->setStyleSheet(QStringLiteral("#calibrationBottomBar { border-top: 1px solid %1; }")
                                .arg(brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.3))));
  auto* barRow = new QHBoxLayout(bottomBar_);
  barRow->setContentsMargins(8, 4, 8, 4);
  calibrationButton_ = pageButton(QStringLiteral("Calibration"), "text", PageGlyph::tune, bottomBar_);
  chatButton_ = pageButton(QStringLiteral("Chat"), "text", PageGlyph::forum, bottomBar_);
  for (QPushButton* b : {calibrationButton_, chatButton_}) {
    b->setCheckable(true);
    barRow->addWidget(b, 1);
  }
  calibrationButton_->setChecked(true);
  connect(calibrationButton_, &QPushButton::clicked, this, [this] { showMobilePage(0); });
  connect(chatButton_, &QPushButton::clicked, this, [this] { showMobilePage(1); });
  outer->addWidget(bottomBar_);

  // Subscribed last, because rebuild() uses nearly every widget made above.
  role_ = container_.listen(companyRoleProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

// Deactivates the host while the tab's other members still exist.
CalibrationTab::~CalibrationTab() { host_.deactivate(); }

// An error counts as known too, so the mobile chat page does not keep its spinner after the role
// failed to load.
bool CalibrationTab::roleKnown() const {
  const auto role = container_.read(companyRoleProvider);
  return !role.isLoading() && (role.hasValue() || role.hasError());
}

// Tests two levels: the provider must hold a value, and that value, itself optional, must hold a
// company role. While loading or after an error the answer is no.
bool CalibrationTab::hasCompany() const {
  const auto role = container_.read(companyRoleProvider);
  return !role.isLoading() && !role.hasError() && role.valueOrNull() && *role.valueOrNull();
}

bool CalibrationTab::isCompanyAdministrator() const {
  if (!hasCompany()) return false;
  const auto& role = (*container_.read(companyRoleProvider).valueOrNull())->role;
  return role && (*role == brenk::Role::owner || *role == brenk::Role::admin);
}

// Sets both buttons explicitly, since a click toggles a checkable button: tapping the current
// page's button would otherwise leave it unchecked.
void CalibrationTab::showMobilePage(int index) {
  pages_->setCurrentIndex(index);
  calibrationButton_->setChecked(index == 0);
  chatButton_->setChecked(index == 1);
}

// Remembers that the user picked before comparing, so choosing the scope already shown also stops
// rebuild() from moving them to "company" later.
void CalibrationTab::chooseScope(const QString& scope) {
  scopePicked_ = true;
  if (scope == scope_) return;
  scope_ = scope;
  rebuild();
}

// The order matters: the scope is settled before the switcher, memory view and rate book read it,
// and mobile_ before the chat page and the publishing depend on it. For example, with scope "user"
// and nothing picked, a role with a company arriving switches to "company"; had the user picked
// Personal, it stays "user".
void CalibrationTab::rebuild() {
  // The scope: none but "user" without a company; a member starts on "company" until they pick.
  const bool company = hasCompany();
  if (!company && scope_ == QLatin1String("company")) {
    scope_ = QStringLiteral("user");
  } else if (company && !scopePicked_ && scope_ != QLatin1String("company")) {
    scope_ = QStringLiteral("company");
  }
  switcherBox_->setVisible(company);
  // With signals on, moving the switcher here could reach chooseScope() and be recorded as the
  // user's own pick.
  switcher_->blockSignals(true);
  switcher_->setCurrentIndex(scope_ == QLatin1String("company") ? 0 : 1);
  switcher_->blockSignals(false);

  // A fresh memory view per scope.
  if (!memory_ || memory_->property("calibrationScope").toString() != scope_) {
    delete memory_;
    memory_ = new MemoryTab(container_, MemoryTabInputs{calibrationMemoryScope(scope_), std::nullopt, true, true});
    memory_->setProperty("calibrationScope", scope_);
    memoryHolder_->addWidget(memory_);
    memory_->show();
  }
  rateBook_->setInputs(scope_, canWrite());

  mobile_ = isMobileWidth(window() ? window()->width() : width());
  bottomBar_->setVisible(mobile_);
  if (!mobile_) pages_->setCurrentIndex(0);
  rebuildMobileChat();
  schedulePublish();
}

// Reduces the wanted content to one string: empty on a wide window, "loading", "readOnly", or the
// session key for a live panel. While the string stays the same the widget is kept, so a rebuild
// does not restart an open chat. A different string deletes the old widget first, and an empty one
// leaves the page bare.
void CalibrationTab::rebuildMobileChat() {
  const auto& cs = brenk::currentTheme().colorScheme;
  const QString key = !mobile_ ? QString() : !roleKnown() ? QStringLiteral("loading") : !chatAllowed() ? QStringLiteral("readOnly") : sessionKey();
  if (chatContent_ && key == chatContentKey_) return;
  delete chatContent_;
  chatContent_ = nullptr;
  chatContentKey_ = key;
  if (key.isEmpty()) return;
  if (key == QLatin1String("loading")) {
    chatContent_ = pageSpinner(chatPage_, 32);
  } else if (key == QLatin1String("readOnly")) {
    chatContent_ = new QWidget(chatPage_);
    chatContent_->setObjectName(QStringLiteral("calibrationChatReadOnly"));
    auto* column = new QVBoxLayout(chatContent_);
    column->setAlignment(Qt::AlignCenter);
    column->addWidget(pageIcon(kCalibrationLockGlyph, cs.onSurfaceVariant, 36, chatContent_), 0, Qt::AlignHCenter);
    column->addWidget(pageText(QStringLiteral("Company rate book is read only"), 15, 600, cs.onSurface, chatContent_), 0,
                      Qt::AlignHCenter);
    auto* line = pageText(QStringLiteral("Only company owners and admins can extract or edit company rates."), 13, 400,
                          cs.onSurfaceVariant, chatContent_);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
  } else {
    brenk::FloatingChatPanel::Options options;
    options.sessionKey = sessionKey();
    // The same adapter object that extractRates() uses for this scope, so the panel and the
    // extraction request share one session key.
    options.adapter = extraction_->adapterFor(scope_);
    options.availableSize = chatPage_->size();
    options.mode = brenk::ChatPanelMode::primary;
    options.embedded = true;
    chatContent_ = new brenk::FloatingChatPanel(container_, std::move(options), chatPage_);
  }
  chatHolder_->addWidget(chatContent_);
  chatContent_->show();
}

// Queues at most one publish() per turn. A show and a resize in the same turn run it once, with
// the state as it is by then.
void CalibrationTab::schedulePublish() {
  if (publishQueued_) return;
  publishQueued_ = true;
  QPointer<CalibrationTab> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // Cleared before publishing, so a change made during publish() can queue another run.
    self->publishQueued_ = false;
    self->publish();
  });
}

// Hands the host no adapter on mobile, when the tab is hidden or when chat is not allowed;
// otherwise the current scope's adapter.
void CalibrationTab::publish() {
  const bool onScreen = isVisible();
  if (mobile_ || !onScreen || !chatAllowed()) {
    host_.sync(nullptr, true);
    return;
  }
  host_.sync(extraction_->adapterFor(scope_), false);
}

// The scope is copied at the call, so switching scope while the request runs does not redirect it.
QCoro::Task<bool> CalibrationTab::extractRates(QStringList stagedFileIds) {
  QCoro::Task<bool> sending = extraction_->extractRates(scope_, std::move(stagedFileIds));
  const bool sent = co_await std::move(sending);
  co_return sent;
}

void CalibrationTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  schedulePublish();
}

void CalibrationTab::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  schedulePublish();
}

void CalibrationTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Compares the window's width, not the tab's, and rebuilds only when the layout kind flips;
  // other resizes leave the content alone.
  if (isMobileWidth(window() ? window()->width() : width()) != mobile_) rebuild();
}

}  // namespace kestrova
