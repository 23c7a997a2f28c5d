/*
 * Runs an export from choice of target to result. Provider state flows through onStateChanged into
 * targets_ and the drop-down; chooseValue records the selection and showPanel swaps in the
 * matching options panel, whose reports replace options_. runExport then works from a snapshot of
 * those members, either downloading a CSV or sending to a service, and closes the dialog only on
 * success. Because the dialog can be closed or destroyed during a wait, the coroutines hold it
 * through a QPointer and check it before touching it again. ExportButton opens the dialog and
 * deletes it after it has finished.
 */
#include "kestrova/screens/assessments/export/export_dialog.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/assessments/export/accounting_export_options.h"
#include "kestrova/screens/assessments/export/csv_export_options.h"
#include "kestrova/screens/assessments/export/export_requests.h"
#include "kestrova/screens/assessments/export/export_success_dialog.h"
#include "kestrova/screens/assessments/export/fergus_export_options.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kExportGlyph = 0xE6B8;       // ios_share
constexpr char16_t kCsvGlyph = 0xE265;          // table_chart
constexpr int kExportContentWidth = 500;
// Item role holding the default flag as a bool; rebuildTargets writes it, and both the list
// delegate and the closed box read it.
constexpr int kExportDefaultRole = Qt::UserRole + 1;

// A key without its own glyph, "csv" included, gets the table glyph.
char16_t exportTargetGlyph(const QString& key) {
  if (key == QLatin1String("fergus")) return 0xE869;      // build
  if (key == QLatin1String("xero")) return 0xE84F;        // account_balance
  if (key == QLatin1String("quickbooks")) return 0xE8B0;  // receipt
  if (key == QLatin1String("myob")) return 0xEA5F;        // calculate
  return kCsvGlyph;
}

// Draws the star of a default account after its label.
void paintExportStar(QPainter& painter, const QRect& rect, const QFontMetrics& metrics, const QString& label,
                     int textLeft) {
  // The star sits 6 px after the label and is left out when it would cross the right edge. With
  // textLeft 36 and a label 100 px wide it spans 142 to 156, so rect.right() must be at least 156.
  const int x = textLeft + metrics.horizontalAdvance(label) + 6;
  const int size = 14;
  if (x + size > rect.right()) return;
  const QIcon star = brenk::iconFontIcon(PageGlyph::star, brenk::currentTheme().colorScheme.primary, size);
  star.paint(&painter, QRect(x, rect.center().y() - size / 2, size, size));
}

class ExportTargetDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(kExportDefaultRole).toBool()) return;
    // Must follow where the style puts the label, here taken as 8 px of margin, the icon and an 8
    // px gap: 36 px from the left for a 20 px icon. A style with other margins would shift the
    // star against the text.
    const int textLeft = option.rect.left() + 8 + option.decorationSize.width() + 8;
    paintExportStar(*painter, option.rect, option.fontMetrics, index.data(Qt::DisplayRole).toString(), textLeft);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Raises short rows to 36 px, while a taller hint from the style is kept.
    size.setHeight(std::max(size.height(), 36));
    return size;
  }
};

// The target drop-down: icon, label and, for a default account, the star (in the list and in
// the closed box).
class ExportTargetBox : public QComboBox {
 public:
  explicit ExportTargetBox(QWidget* parent) : QComboBox(parent) { setItemDelegate(new ExportTargetDelegate(this)); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints the whole box first, so the star lands on top and is not covered; its
    // painter is also finished before the one below opens on the same widget.
    QComboBox::paintEvent(event);
    if (currentIndex() < 0 || !itemData(currentIndex(), kExportDefaultRole).toBool()) return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    QPainter painter(this);
    // The closed box has its own offset, the icon plus 4 px, since the edit field's rectangle
    // already excludes the frame and the arrow.
    const int textLeft = text.left() + (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
    paintExportStar(painter, text, fontMetrics(), option.currentText, textLeft);
  }
};

}  // namespace

ExportDialog::ExportDialog(brenk::ProviderContainer& container, QString assessmentId, QWidget* parent)
    : QDialog(parent), container_(container), assessmentId_(std::move(assessmentId)) {
  setObjectName(QStringLiteral("exportDialog"));
  setWindowTitle(QStringLiteral("Export Assessment"));
  setModal(true);
  const auto& cs = brenk::currentTheme().colorScheme;
  const QSize host = dialogHostSize(parent);
  const bool mobile = host.width() < 768;
  // Narrow windows give up 80 px for margins but keep at least 240: a 360 px host gives 280, and a
  // 300 px host gives 240 instead of 220.
  const int contentWidth = mobile ? std::max(240, host.width() - 48 - 32) : kExportContentWidth;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(16);
  auto* title = pageText(QStringLiteral("Export Assessment"), 20, QFont::Bold, cs.onSurface, this);
  title->setObjectName(QStringLiteral("dialogTitle"));
  outer->addWidget(title);

  loadingView_ = new QWidget(this);
  auto* loadingColumn = new QVBoxLayout(loadingView_);
  loadingColumn->setContentsMargins(0, 24, 0, 24);
  loadingColumn->addWidget(pageSpinner(loadingView_, 36));
  loadingView_->setFixedWidth(contentWidth);
  outer->addWidget(loadingView_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("exportDialogContent"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  formView_ = scroll;
  auto* content = new QWidget(scroll);
  content_ = content;
  content->setFixedWidth(contentWidth);
  // Lets eventFilter notice when a panel changes the content's layout, so that the scroll area can
  // follow its height.
  content->installEventFilter(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(pageText(QStringLiteral("Select Integration"), 14, QFont::DemiBold, cs.onSurface, content));
  targetBox_ = new ExportTargetBox(content);
  targetBox_->setObjectName(QStringLiteral("exportTargetBox"));
  targetBox_->setMinimumHeight(40);
  targetBox_->setIconSize(QSize(20, 20));
  // activated fires for a user's choice only, not for clear() or setCurrentIndex(), so refilling
  // the list in rebuildTargets does not choose a target by itself.
  connect(targetBox_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (index < 0) return;
    const QString value = targetBox_->itemData(index).toString();
    if (!value.isEmpty()) chooseValue(value);
  });
  column->addWidget(targetBox_);
  column->addSpacing(8);
  optionsLabel_ = pageText(QStringLiteral("Export Options"), 14, QFont::DemiBold, cs.onSurface, content);
  optionsLabel_->setVisible(false);
  column->addWidget(optionsLabel_);
  panelHost_ = new QVBoxLayout;
  panelHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(panelHost_);
  column->addStretch(1);
  scroll->setWidget(content);
  scroll->setFixedWidth(contentWidth + 2);
  // Leaves 200 px of the host for the title, buttons and margins, but never goes below 160: a host
  // 700 px high allows 500.
  maxContentHeight_ = std::max(160, host.height() - 200);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("exportCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  export_ = new BusyButton(QStringLiteral("Export"), "filled", this);
  export_->setObjectName(QStringLiteral("exportRun"));
  // runExport does not check for a running export itself, so this test is what stops a second one;
  // other callers need the same check.
  connect(export_, &QPushButton::clicked, this, [this] {
    if (!exporting_) brenk::spawn(runExport());
  });
  actions->addWidget(export_);
  outer->addLayout(actions);
  // Push buttons in a QDialog are auto-default, so Enter in an options field could otherwise press
  // one of them and start or cancel the export.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  // Comes after the widgets are built because onStateChanged uses them. The direct call below
  // applies the state that already exists, without waiting for a change.
  watch_ = container_.listen(integrationsControllerProvider, this, [this](const IntegrationsState&) { onStateChanged(); });
  onStateChanged();
  // After the first frame: load the integrations once when nothing is there yet.
  QTimer::singleShot(0, this, [this] {
    const IntegrationsState state = container_.read(integrationsControllerProvider);
    // An earlier error also blocks the load, so opening the dialog does not retry a failed one.
    if (state.integrations.isEmpty() && !state.isLoading && !state.error) {
      brenk::spawn(container_.notifier(integrationsControllerProvider).loadIntegrations());
    }
  });
}

bool ExportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    // Deferred by one turn of the event loop so that the layout has handled the request and
    // sizeHint() is current. The event itself still goes on to its normal handling.
    QTimer::singleShot(0, this, [this] { fitContent(); });
  }
  return QDialog::eventFilter(watched, event);
}

void ExportDialog::fitContent() {
  // A hint of 300 asks for 304; a hint of 700 under a limit of 500 stays at 500 and scrolls. The
  // equality test below ends the cycle, as resizing can cause further layout requests.
  const int wanted = std::min(content_->sizeHint().height() + 4, maxContentHeight_);
  if (formView_->minimumHeight() == wanted) return;
  formView_->setMinimumHeight(wanted);
  adjustSize();
}

std::optional<QString> ExportDialog::dropdownValue() const {
  return exportDropdownValue(targets_, selectedKey_, selectedInstanceId_);
}

void ExportDialog::onStateChanged() {
  const IntegrationsState state = container_.read(integrationsControllerProvider);
  // Only a first load hides the form; a reload with integrations already present keeps the user's
  // selection and panel on screen.
  const bool loading = state.isLoading && state.integrations.isEmpty();
  loadingView_->setVisible(loading);
  formView_->setVisible(!loading);
  export_->setVisible(!loading);
  // Must precede rebuildTargets and the preselection, which both read targets_.
  targets_ = availableExportTargets(state);
  rebuildTargets();
  // The pending flag keeps several state changes in one turn from queuing several preselections.
  // The target is copied into the timer's lambda, so a later rebuild of targets_ cannot invalidate
  // it.
  if (!selectedKey_ && !preselectPending_) {
    // The first entry of this rebuild's list, after the frame.
    preselectPending_ = true;
    const ExportTarget first = targets_.front();
    QTimer::singleShot(0, this, [this, first] {
      preselectPending_ = false;
      // A choice made in the meantime wins. If the dialog is hidden, nothing is selected, and
      // since the flag is already cleared the next state change tries again.
      if (selectedKey_ || !isVisible()) return;
      chooseValue(first.value());
    });
  }
}

void ExportDialog::rebuildTargets() {
  const auto& cs = brenk::currentTheme().colorScheme;
  // Clearing loses the current index, so it is looked up again from the selection at the end; -1
  // shows an empty box when there is no value. Panel and options_ are not touched, so a provider
  // update does not discard what the user has entered.
  targetBox_->clear();
  for (const ExportTarget& target : targets_) {
    targetBox_->addItem(brenk::iconFontIcon(exportTargetGlyph(target.key), cs.onSurfaceVariant, 20),
                        target.dropdownLabel(), target.value());
    targetBox_->setItemData(targetBox_->count() - 1, target.isDefault, kExportDefaultRole);
  }
  const std::optional<QString> value = dropdownValue();
  targetBox_->setCurrentIndex(value ? targetBox_->findData(*value) : -1);
}

void ExportDialog::chooseValue(const QString& value) {
  const auto [key, instance] = splitExportTargetValue(value);
  // Choosing the shown target again keeps its panel and entries. Both parts must match, so
  // switching between two accounts of the same service builds a fresh panel.
  if (selectedKey_ == key && selectedInstanceId_ == instance && panel_) return;
  selectedKey_ = key;
  selectedInstanceId_ = instance;
  // Emptied before the new panel exists, so one target's options cannot be sent to another; the
  // new panel fills them through its reports.
  options_.clear();
  const std::optional<QString> shown = dropdownValue();
  targetBox_->setCurrentIndex(shown ? targetBox_->findData(*shown) : -1);
  showPanel();
}

void ExportDialog::showPanel() {
  if (panel_) {
    panelHost_->removeWidget(panel_);
    // Deleted at once, not with deleteLater(), so the old panel cannot deliver a late report into
    // options_ after the new one has been chosen. The CSV panel's queued first report, for
    // example, goes with it.
    delete panel_;
    panel_ = nullptr;
  }
  optionsLabel_->setVisible(selectedKey_.has_value());
  if (!selectedKey_) return;
  // Each report replaces the whole map, so a panel has to pass all its options every time.
  ExportOptionsChanged report = [this](ExportOptions options) { options_ = std::move(options); };
  const QString key = *selectedKey_;
  QWidget* content = optionsLabel_->parentWidget();
  if (key == QLatin1String("csv")) {
    panel_ = new CsvExportOptions(std::move(report), content);
  } else if (key == QLatin1String("xero")) {
    panel_ = new XeroExportOptions(container_, std::move(report), content);
  } else if (key == QLatin1String("myob")) {
    panel_ = new MyobExportOptions(container_, std::move(report), content);
  } else if (key == QLatin1String("quickbooks")) {
    panel_ = new QuickBooksExportOptions(container_, std::move(report), content);
  } else if (key == QLatin1String("fergus")) {
    // The only panel that is given the instance; the other services' instance reaches the export
    // through runExport.
    panel_ = new FergusExportOptions(container_, selectedInstanceId_, std::move(report), content);
  }
  // A key without a branch leaves panel_ null: the label shows with nothing under it, and choosing
  // that key again is not stopped by the check in chooseValue.
  if (panel_) panelHost_->addWidget(panel_);
}

void ExportDialog::refreshActions() {
  cancel_->setEnabled(!exporting_);
  export_->setEnabled(!exporting_);
  export_->setBusy(exporting_);
}

QCoro::Task<> ExportDialog::runExport() {
  if (!selectedKey_) {
    showInfoToast(this, QStringLiteral("Please select an integration"));
    co_return;
  }
  // Everything needed after a wait is copied into the coroutine first. The drop-down and panel
  // stay usable during an export, so the members may change, and the dialog may be gone. The
  // parent's window is kept because messages after closing need a widget that is still visible.
  QPointer<ExportDialog> self(this);
  QPointer<QWidget> host(parentWidget() ? parentWidget()->window() : nullptr);
  brenk::ProviderContainer& container = container_;
  const QString key = *selectedKey_;
  const std::optional<QString> instance = selectedInstanceId_;
  const QString assessmentId = assessmentId_;
  const ExportOptions options = options_;
  exporting_ = true;
  refreshActions();
  // Results are shown only while the dialog is open. Escape can still close it during an export;
  // the request then runs on, but its outcome is not announced.
  const auto shown = [&self] { return self && self->isVisible(); };
  std::exception_ptr failure;
  try {
    if (key == QLatin1String("csv")) {
      // QCoro tasks start at once, so exportCsv has read the members it needs before control first
      // returns here.
      QCoro::Task<> csv = exportCsv(host);
      co_await std::move(csv);
    } else {
      QCoro::Task<std::shared_ptr<const brenk::ExportResponse>> sending =
          sendServiceExport(container, key, instance, assessmentId, options);
      const std::shared_ptr<const brenk::ExportResponse> reply = co_await std::move(sending);
      if (shown()) {
        if (reply && reply->success) {
          // Closing comes first, and the success dialog is given the host window instead of this
          // one, which is about to be deleted. accept() only hides the dialog, so self is still
          // valid in the lines after it.
          self->accept();
          ExportSuccessDialog::openFor(host, key, reply);
        } else {
          // The service answered without completing the export: a failure, the dialog stays.
          const QString message = reply ? reply->message : QString();
          showErrorToast(self, QStringLiteral("Export failed: ") +
                                   (message.isEmpty() ? QStringLiteral("The service did not complete the export.")
                                                      : message));
        }
      }
    }
  } catch (...) {
    // Collects errors from both branches, those thrown inside exportCsv included, so they share
    // the one toast below.
    failure = std::current_exception();
  }
  if (failure && shown()) showErrorToast(self, QStringLiteral("Export failed: ") + brenk::errorText(failure));
  // With the dialog destroyed there are no members left to reset. Otherwise this point is reached
  // after success and failure alike, so the buttons become usable again.
  if (!self) co_return;
  exporting_ = false;
  refreshActions();
}

QCoro::Task<> ExportDialog::exportCsv(QPointer<QWidget> host) {
  QPointer<ExportDialog> self(this);
  // The URL and the client request both use members, so they come before the first co_await; after
  // it only locals and the guarded pointers are used.
  const QString url = csvExportUrl(assessmentId_, options_);
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> getting = container_.future(brenk::httpClientProvider);
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(getting);
  QCoro::Task<brenk::HttpResponse> fetching = client->get(url, QStringLiteral("CSV export"));
  const brenk::HttpResponse response = co_await std::move(fetching);
  // Any status but 200 becomes an exception carrying the response body, which runExport catches
  // and shows, so an error page is not saved as a CSV.
  if (response.statusCode != 200) throw brenk::Error(QStringLiteral("CSV export failed: ") + response.body);
  const QString name = csvExportFileName(response.header(QStringLiteral("content-disposition")));
  QCoro::Task<bool> saving = brenk::triggerBrowserDownload(response.bodyBytes, name);
  (void)co_await std::move(saving);
  if (self && self->isVisible()) {
    // The toast goes to the host because this dialog is hidden by then.
    self->accept();
    showSuccessToast(host, QStringLiteral("CSV export completed successfully"));
  }
}

ExportButton::ExportButton(brenk::ProviderContainer& container, QString assessmentId, QWidget* parent)
    : QToolButton(parent), container_(container), assessmentId_(std::move(assessmentId)) {
  setObjectName(QStringLiteral("exportButton"));
  setToolTip(QStringLiteral("Export"));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  applyIcon();
  // The coroutine is static and gets its own copy of the id, so it does not need the button once
  // the dialog is open; the container must outlive it.
  connect(this, &QToolButton::clicked, this, [this] { brenk::spawn(showExportDialog(this, container_, assessmentId_)); });
}

// Takes the colour from the theme that applies to this button, which may differ from the
// application's current one.
void ExportButton::applyIcon() { setIcon(brenk::iconFontIcon(kExportGlyph, brenk::themeFor(this).colorScheme.onSurfaceVariant)); }

void ExportButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  // Setting an icon does not change the palette, so this does not trigger itself.
  if (event->type() == QEvent::PaletteChange) applyIcon();
}

QCoro::Task<> ExportButton::showExportDialog(QWidget* context, brenk::ProviderContainer& container,
                                             QString assessmentId) {
  // The window becomes the dialog's parent, so destroying it destroys the dialog too; that is why
  // the pointer is guarded and tested again after the wait.
  QWidget* host = context ? context->window() : nullptr;
  QPointer<ExportDialog> dialog = new ExportDialog(container, std::move(assessmentId), host);
  // Deleted once the wait has resumed: QCoro resumes through a queued call to the dialog, which a
  // dialog deleted on close would take with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
}

}  // namespace kestrova
