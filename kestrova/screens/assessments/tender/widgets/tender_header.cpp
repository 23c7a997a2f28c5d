/*
 * Builds the document workspace's header bar and its status pill, and keeps both in step with one
 * pushed state. update() stores the status and the action callbacks, then works out from them
 * which buttons show and which are enabled. The click handlers are connected once, in the
 * constructors, and look up the stored callback when they fire, so new callbacks need no
 * reconnecting. The desktop buttons and the mobile menu are two views of the same stored state,
 * and setMobile() switches between them by running update() again with what is already held.
 */
#include "kestrova/screens/assessments/tender/widgets/tender_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr char16_t kTenderHeaderRunGlyph = 0xE037;       // play arrow
constexpr char16_t kTenderHeaderReportGlyph = 0xE873;    // description
constexpr char16_t kTenderHeaderSnapshotsGlyph = 0xE889; // history
constexpr char16_t kTenderHeaderRefreshGlyph = 0xE5D5;   // refresh
constexpr char16_t kTenderHeaderClearGlyph = 0xE16C;     // clear all
constexpr char16_t kTenderHeaderExportGlyph = 0xE6B8;    // export
constexpr char16_t kTenderHeaderQueuedGlyph = 0xE88B;    // hourglass
constexpr char16_t kTenderHeaderErrorGlyph = 0xE000;     // error

const QColor kTenderChipAmber(0xF5, 0x9E, 0x0B);

// An empty optional compares unequal to every status, so "none" falls through to transparent
// together with the statuses not listed here. paintEvent() takes a zero alpha as the sign to draw
// nothing.
QColor tenderChipColor(std::optional<brenk::ProcessingStatus> status) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  if (status == brenk::ProcessingStatus::queued) return kTenderChipAmber;
  if (status == brenk::ProcessingStatus::inProgress) return scheme.primary;
  if (status == brenk::ProcessingStatus::errored) return scheme.error;
  return Qt::transparent;
}

QColor tenderFaded(QColor color, double alpha) {
  color.setAlphaF(color.alphaF() * alpha);
  return color;
}

QToolButton* makeTenderHeaderButton(char16_t glyph, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(brenk::iconFontIcon(glyph, brenk::currentTheme().colorScheme.onSurface, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tip);
  // The button shows an icon and no text, so a screen reader needs the tooltip's words as its
  // name.
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setFixedSize(36, 36);
  return button;
}

}  // namespace

TenderStatusChip::TenderStatusChip(QWidget* parent) : QFrame(parent) {
  // Its own size, which the header row centres, never the row's height.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  spinner_ = new brenk::ProgressRing(14, 2, brenk::currentTheme().colorScheme.primary, this);
  label_ = new QLabel(this);
  retry_ = new QToolButton(this);
  retry_->setAutoRaise(true);
  retry_->setToolTip(tr("Retry"));
  retry_->setFixedSize(18, 18);
  row->addWidget(icon_);
  row->addWidget(spinner_);
  row->addWidget(label_);
  row->addWidget(retry_);
  // Reads onRetry_ at the time of the click, so setStatus() can swap the callback without touching
  // this connection.
  connect(retry_, &QToolButton::clicked, this, [this] {
    if (onRetry_) onRetry_();
  });
  // Starts hidden with empty text; icon, spinner and retry button get their first visibility here.
  setStatus(std::nullopt, {});
}

bool TenderStatusChip::isShownFor(std::optional<brenk::ProcessingStatus> status) {
  // The test for a value comes first, so an empty optional is never dereferenced.
  return status && *status != brenk::ProcessingStatus::notStarted && *status != brenk::ProcessingStatus::succeeded;
}

QString TenderStatusChip::label() const { return label_->text(); }

void TenderStatusChip::setStatus(std::optional<brenk::ProcessingStatus> status, std::function<void()> onRetry) {
  status_ = status;
  // The parameter is moved from here, so the retry test further down has to look at onRetry_ and
  // not at onRetry.
  onRetry_ = std::move(onRetry);
  setVisible(isShownFor(status));
  const QColor color = tenderChipColor(status);
  QString text;
  // Zero stands for "no icon". Processing leaves it at zero, which hides the icon while the
  // spinner takes its place.
  char16_t glyph = 0;
  if (status == brenk::ProcessingStatus::queued) {
    text = tr("Queued");
    glyph = kTenderHeaderQueuedGlyph;
  } else if (status == brenk::ProcessingStatus::inProgress) {
    text = tr("Processing");
  } else if (status == brenk::ProcessingStatus::errored) {
    text = tr("Failed");
    glyph = kTenderHeaderErrorGlyph;
  }
  label_->setText(text);
  label_->setVisible(!text.isEmpty());
  QFont font = label_->font();
  font.setWeight(QFont::Medium);
  label_->setFont(font);
  label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
  icon_->setVisible(glyph != 0);
  spinner_->setColor(color);
  spinner_->setVisible(status == brenk::ProcessingStatus::inProgress);
  if (glyph) icon_->setPixmap(brenk::iconFontIcon(glyph, color, 14).pixmap(14, 14));
  // Both halves are needed: a failed status without a callback shows "Failed" with no button, and
  // a callback passed with any other status is stored but not offered.
  const bool retry = status == brenk::ProcessingStatus::errored && onRetry_;
  retry_->setVisible(retry);
  if (retry) retry_->setIcon(brenk::iconFontIcon(kTenderHeaderRefreshGlyph, color, 14));
  // The pill's tint is painted from status_, which no child widget's change would redraw, so a
  // repaint is requested.
  update();
}

void TenderStatusChip::paintEvent(QPaintEvent*) {
  const QColor color = tenderChipColor(status_);
  if (color.alpha() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(tenderFaded(color, 0.3), 1));
  painter.setBrush(tenderFaded(color, 0.1));
  // The half-pixel inset centres the 1-px outline on pixel middles. On a 100-px wide chip the line
  // runs from 0.5 to 99.5, so its stroke covers 0 to 100 and nothing is cut off at the edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

TenderHeader::TenderHeader(QTabBar* desktopTabs, QWidget* parent) : AssessmentHeaderChrome(parent), tabs_(desktopTabs) {
  setTabBar(tabs_);
  setOnBack([this] {
    if (actions_.onBack) actions_.onBack();
  });
  chip_ = new TenderStatusChip(this);
  // With the actions' 4-px spacing on both sides this makes the chip's 12-px gap.
  chipGap_ = new QWidget(this);
  chipGap_->setFixedWidth(4);
  run_ = makeTenderHeaderButton(kTenderHeaderRunGlyph, tr("Run"), this);
  runDot_ = new QWidget(run_);
  runDot_->setFixedSize(8, 8);
  // Puts the dot 6 px from the top and right edges: the button is 36 wide, so x is 36 - 6 - 8 = 22
  // and the dot ends at 30. This relies on the button's fixed size, as the dot is not moved again.
  runDot_->move(run_->width() - 6 - 8, 6);
  // The dot is a child lying over the button; without this, a click on it would not reach Run.
  runDot_->setAttribute(Qt::WA_TransparentForMouseEvents);
  report_ = makeTenderHeaderButton(kTenderHeaderReportGlyph, tr("Generate Report"), this);
  snapshots_ = makeTenderHeaderButton(kTenderHeaderSnapshotsGlyph, tr("Snapshots"), this);
  refresh_ = makeTenderHeaderButton(kTenderHeaderRefreshGlyph, tr("Refresh"), this);
  export_ = makeTenderHeaderButton(kTenderHeaderExportGlyph, tr("Export"), this);
  export_->setObjectName(QStringLiteral("exportButton"));
  setActions({chip_, chipGap_, run_, report_, snapshots_, refresh_, export_});
  // The menu asks for its entries through the first callback, which reads the current status and
  // actions each time it runs. An entry with an empty value, the status line, is marked by the
  // last field.
  setMenu(
      [this] {
        QList<HeaderMenuEntry> entries;
        for (const MenuEntry& entry : mobileMenuEntries()) {
          entries.append({entry.value, entry.label, entry.glyph, entry.enabled, entry.value.isEmpty()});
        }
        return entries;
      },
      [this](const QString& value) { chooseMobileEntry(value); });

  connect(run_, &QToolButton::clicked, this, [this] {
    if (actions_.onRunScopeGeneration && !status_.isScopeRunning) actions_.onRunScopeGeneration();
  });
  connect(report_, &QToolButton::clicked, this, [this] {
    if (actions_.onGenerateReport) actions_.onGenerateReport();
  });
  connect(snapshots_, &QToolButton::clicked, this, [this] {
    if (actions_.onShowSnapshots) actions_.onShowSnapshots();
  });
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (actions_.onRefresh) actions_.onRefresh();
  });
  connect(export_, &QToolButton::clicked, this, [this] {
    if (actions_.onExport) actions_.onExport();
  });
  // Brings the buttons to a defined state before the first real update: with no actions given,
  // only Refresh is left showing among them.
  update({}, {});
}

void TenderHeader::setMobile(bool mobile) {
  mobile_ = mobile;
  setNarrow(mobile);
  // Passing the members back in is sound: the status is merely assigned to itself, and the actions
  // parameter is by value, so it is a full copy before it is moved into actions_.
  update(status_, actions_);
}

// Asks for the dot's own hidden flag, not isVisible(), so the answer does not depend on the header
// being on screen. It can be true on mobile, where the Run button itself is hidden.
bool TenderHeader::runDotShown() const { return !runDot_->isHidden(); }

// Declaring this overload hides QWidget::update() inside the class, so a plain repaint has to be
// written as QWidget::update().
void TenderHeader::update(const TenderHeaderStatus& status, TenderHeaderActions actions) {
  status_ = status;
  actions_ = std::move(actions);
  const auto& scheme = brenk::currentTheme().colorScheme;
  const bool chipShown = TenderStatusChip::isShownFor(status.status);
  chip_->setStatus(status.status, actions_.onStatusRetry);
  // Has to follow setStatus(), which sets the chip's visibility from the status alone and would
  // show it on mobile as well.
  chip_->setVisible(!mobile_ && chipShown);
  chipGap_->setVisible(!mobile_ && chipShown);
  run_->setVisible(!mobile_ && actions_.onRunScopeGeneration);
  run_->setEnabled(!status.isScopeRunning);
  run_->setIcon(brenk::iconFontIcon(
      kTenderHeaderRunGlyph, status.isScopeRunning ? tenderFaded(scheme.onSurface, 0.4) : scheme.onSurface, 20));
  runDot_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(scheme.primary.name()));
  // The dot goes away as soon as a run starts, even while files without scope remain, and comes
  // back if an update after the run still reports some.
  runDot_->setVisible(status.hasIndexedFilesWithoutScope && !status.isScopeRunning);
  report_->setVisible(!mobile_ && actions_.onGenerateReport);
  snapshots_->setVisible(!mobile_ && actions_.onShowSnapshots);
  refresh_->setVisible(!mobile_);
  export_->setVisible(!mobile_ && status.hasAssessment && actions_.onExport);
}

// Builds the list afresh from the stored state. Refresh is appended unconditionally, the others
// depend on their callback or status. With a queued status, an assessment and only onExport set,
// the result is "Queued" (disabled, no value), "Refresh", "Export".
QList<TenderHeader::MenuEntry> TenderHeader::mobileMenuEntries() const {
  QList<MenuEntry> entries;
  if (TenderStatusChip::isShownFor(status_.status)) {
    TenderStatusChip probe;
    probe.setStatus(status_.status, {});
    entries.append({probe.label(), QString(), false});
  }
  if (actions_.onRunScopeGeneration) {
    entries.append({tr("Run"), QStringLiteral("run"), !status_.isScopeRunning, kTenderHeaderRunGlyph});
  }
  if (actions_.onShowSnapshots) {
    entries.append({tr("Snapshots"), QStringLiteral("snapshots"), true, kTenderHeaderSnapshotsGlyph});
  }
  entries.append({tr("Refresh"), QStringLiteral("refresh"), true, kTenderHeaderRefreshGlyph});
  if (status_.hasAssessment && actions_.onExport) {
    entries.append({tr("Export"), QStringLiteral("export"), true, kTenderHeaderExportGlyph});
  }
  if (actions_.onGenerateReport) {
    entries.append({tr("Generate Report"), QStringLiteral("report"), true, kTenderHeaderReportGlyph});
  }
  if (actions_.onClearChat) {
    entries.append({tr("Clear chat"), QStringLiteral("clear_chat"), status_.canClearChat, kTenderHeaderClearGlyph});
  }
  return entries;
}

// Checks the running, assessment and clear-chat conditions again, because the state may have
// changed since the entries were built. A value whose condition fails matches no later branch
// either, so the action stays empty and nothing runs.
void TenderHeader::chooseMobileEntry(const QString& value) {
  // The callback is copied into a local, so it stays alive while it runs even if it calls update()
  // and replaces actions_.
  std::function<void()> action;
  if (value == QLatin1String("run") && !status_.isScopeRunning) action = actions_.onRunScopeGeneration;
  else if (value == QLatin1String("snapshots")) action = actions_.onShowSnapshots;
  else if (value == QLatin1String("refresh")) action = actions_.onRefresh;
  else if (value == QLatin1String("export") && status_.hasAssessment) action = actions_.onExport;
  else if (value == QLatin1String("report")) action = actions_.onGenerateReport;
  else if (value == QLatin1String("clear_chat") && status_.canClearChat) action = actions_.onClearChat;
  if (action) action();
}

}  // namespace kestrova
