/*
 * Loads one report, lets the user edit its six sections as Markdown, and saves, previews, shares
 * or deletes it. load() fills report_, and buildEditors() then creates a controller and an editor
 * for each section and notes the starting texts, against which unsaved changes are judged. save()
 * first compares the stored report's time of change with the one seen here, and asks before
 * replacing someone else's work. The requests are coroutines that hold a QPointer to the screen,
 * since it can be closed while they wait. While the screen is visible, wide enough and editable,
 * it also publishes a panel for the assistant, which it releases on leaving.
 */
#include "kestrova/screens/reports/report_edit_screen.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/secret_redaction.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/services/api/reports_api.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/rbac_provider.h"
#include "kestrova/services/providers/report_providers.h"
#include "kestrova/services/reports/report_markdown.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/share/share_dialog.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kReportEditDeleteGlyph = 0xE872;   // delete
constexpr char16_t kReportEditSectionGlyph = 0xE873;  // description
constexpr char16_t kReportEditRetryGlyph = 0xE5D5;    // refresh
constexpr char16_t kReportEditWarnGlyph = 0xE002;     // warning
// Compared with the width of the body, not the window: from here on the sections are a list at the
// side, below it a strip of chips.
constexpr int kReportEditSideWidth = 1000;
// Compared with the window's width; in a narrower window no assistant panel is published.
constexpr int kReportEditChatMinWidth = 768;

// The order of the cases has to match kReportSections and setReportSectionField(), because all
// three are addressed by the same index.
std::optional<QString> reportSectionField(const brenk::Report& report, int index) {
  switch (index) {
    case 0:
      return report.overview;
    case 1:
      return report.details;
    case 2:
      return report.risks;
    case 3:
      return report.recommendations;
    case 4:
      return report.exclusions;
    default:
      return report.conclusion;
  }
}

// Counterpart of reportSectionField() for writing. The index goes straight into the array, so it
// must be from 0 to 5.
void setReportSectionField(brenk::Report& report, int index, QString text) {
  std::optional<QString>* fields[] = {&report.overview, &report.details,    &report.risks,
                                      &report.recommendations, &report.exclusions, &report.conclusion};
  *fields[index] = std::move(text);
}

QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reportEditClient(brenk::ProviderContainer& container) {
  co_return co_await container.future(brenk::httpClientProvider);
}

// The client and id are taken by value: the coroutine keeps its own copies while it is suspended,
// when the caller's may be gone. The link is trimmed so that one made of spaces counts as missing
// in showPreview().
QCoro::Task<QString> reportRestrictedLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString id) {
  const ReportsApi api(http);
  const ReportShareLink link = co_await api.createShareLink(id);
  co_return link.link.trimmed();
}

QCoro::Task<QString> reportPublicLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString id) {
  const ReportsApi api(http);
  const ReportShareLink link = co_await api.createPublicShareLink(id);
  co_return link.link;
}

QCoro::Task<> reportRevokePublicLink(std::shared_ptr<brenk::HttpClientWrapper> http, QString id) {
  const ReportsApi api(http);
  co_await api.revokePublicShareLink(id);
}

// One read of the public link's state per opening of the share dialog.
struct ReportPublicLinkRead {
  std::shared_ptr<brenk::HttpClientWrapper> http;
  QString id;
  // Empty until a request has succeeded. A failed request leaves it empty, so the next call asks
  // again.
  std::optional<PublicShareLinkState> state;
};

// The mode and the link of the share dialog both come from this one answer; whichever is asked for
// after it has arrived uses the kept state.
QCoro::Task<PublicShareLinkState> reportPublicState(std::shared_ptr<ReportPublicLinkRead> read) {
  if (!read->state) {
    const ReportsApi api(read->http);
    read->state = co_await api.getPublicShareLink(read->id);
  }
  co_return *read->state;
}

QCoro::Task<ShareLinkMode> reportInitialMode(std::shared_ptr<ReportPublicLinkRead> read) {
  const PublicShareLinkState state = co_await reportPublicState(read);
  co_return state.active ? ShareLinkMode::publicLink : ShareLinkMode::restricted;
}

QCoro::Task<std::optional<QString>> reportInitialLink(std::shared_ptr<ReportPublicLinkRead> read) {
  const PublicShareLinkState state = co_await reportPublicState(read);
  // An inactive public link is not passed on, even when the state still carries its text.
  co_return state.active ? state.link : std::nullopt;
}

QPushButton* reportBarButton(const QString& text, const char* kind, char16_t glyph, const char* name, QWidget* parent) {
  QPushButton* button = pageButton(text, kind, glyph, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Builds the address that carries the access token, or gives nothing unless the link has the
// scheme, host and port of the web app. Ports are compared as written, with -1 for none: a link
// that names port 443 doesn't match an app address without a port, although both may mean the same
// server.
std::optional<QUrl> reportPreviewAddress(const QString& link, const QString& token, const QString& webAppUrl) {
  QUrl url(link);
  const QUrl app(webAppUrl);
  // A relative link has no scheme or host and could not be compared, so it is refused here.
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme().compare(app.scheme(), Qt::CaseInsensitive) != 0 ||
      url.host().compare(app.host(), Qt::CaseInsensitive) != 0 || url.port(-1) != app.port(-1)) {
    return std::nullopt;
  }
  QUrlQuery query(url);
  // A token already in the link is removed first, so the address ends up with exactly one.
  query.removeAllQueryItems(QStringLiteral("token"));
  query.addQueryItem(QStringLiteral("token"), token);
  url.setQuery(query);
  return url;
}

// Tells whether the browser opened. After a failure it adds the address to copy, if there is one,
// and a retry button; retrying leaves the dialog and its text as they are, so the user can try
// more than once.
ReportPreviewResultDialog::ReportPreviewResultDialog(bool opened, std::function<bool()> retry, QWidget* parent,
                                                     const QString& shownAddress)
    : QDialog(parent) {
  setObjectName(QStringLiteral("reportPreviewResult"));
  const brenk::ThemeData& t = brenk::currentTheme();
  setWindowTitle(opened ? QStringLiteral("Report preview opened") : QStringLiteral("Could not open preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  title_ = new QLabel(windowTitle(), this);
  title_->setFont(t.textTheme.titleLarge.toFont(font()));
  layout->addWidget(title_);
  auto* text = new QLabel(opened ? QStringLiteral("Report preview opened in your browser. Check there.")
                                 : QStringLiteral("The browser did not open automatically. You can try again."),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text);
  if (!opened && !shownAddress.isEmpty()) {
    address_ = new AddressToCopy(shownAddress, this);
    layout->addWidget(address_);
  }
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  // The one filled button is the default: Close after an opening, else "Try opening again".
  close_ = pageButton(QStringLiteral("Close"), opened ? "filled" : "text", 0, this);
  close_->setObjectName(QStringLiteral("previewClose"));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close_);
  if (!opened) {
    // Push buttons in a dialog are auto-default, so Enter would press Close while it has the
    // focus; turning that off leaves Enter to the retry button.
    close_->setAutoDefault(false);
    retry_ = pageButton(QStringLiteral("Try opening again"), "filled", kReportEditRetryGlyph, this);
    retry_->setObjectName(QStringLiteral("previewRetry"));
    retry_->setDefault(true);
    connect(retry_, &QPushButton::clicked, this, [retry = std::move(retry)] {
      if (retry) retry();
    });
    actions->addWidget(retry_);
  } else {
    close_->setDefault(true);
  }
  layout->addLayout(actions);
  setMinimumWidth(380);
}

ReportEditScreen::ReportEditScreen(brenk::ProviderContainer& container, QString reportId, AppRouter* router,
                                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      reportId_(std::move(reportId)),
      router_(router),
      browser_(std::make_shared<brenk::SystemBrowserLauncher>()) {
  setObjectName(QStringLiteral("reportEditScreen"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("reportEditBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  barRow->setSpacing(8);
  QToolButton* back = pageIconButton(brenk::IconGlyph::arrowBack, QStringLiteral("Back"), cs.onSurface, 22, bar);
  back->setObjectName(QStringLiteral("reportBack"));
  connect(back, &QToolButton::clicked, this, [this] { brenk::spawn(goBack()); });
  // Without a router there is no page to go back to from here, so the button is hidden.
  back->setVisible(router_ != nullptr);
  barRow->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Edit report"), bar);
  title->setFont(t.textTheme.titleLarge.toFont(font()));
  barRow->addWidget(title, 1);
  delete_ = reportBarButton(QStringLiteral("Delete"), "text", kReportEditDeleteGlyph, "reportDelete", bar);
  save_ = reportBarButton(QStringLiteral("Save"), "text", 0, "reportSave", bar);
  share_ = reportBarButton(QStringLiteral("Share"), "text", 0, "reportShare", bar);
  preview_ = reportBarButton(QStringLiteral("Preview"), "filled", 0, "reportPreview", bar);
  for (QPushButton* b : {delete_, save_, share_, preview_}) barRow->addWidget(b);
  connect(delete_, &QPushButton::clicked, this, [this] { brenk::spawn(deleteReport()); });
  connect(save_, &QPushButton::clicked, this, [this] { brenk::spawn(save(false)); });
  connect(share_, &QPushButton::clicked, this, [this] { brenk::spawn(openShareDialog()); });
  connect(preview_, &QPushButton::clicked, this, [this] { brenk::spawn(save(true)); });
  column->addWidget(bar);
  column->addWidget(pageDivider(Qt::Horizontal, this));

  body_ = new QStackedWidget(this);
  spinner_ = pageSpinner(body_);
  body_->addWidget(spinner_);
  notFound_ = new QLabel(QStringLiteral("Report not found"), body_);
  notFound_->setObjectName(QStringLiteral("reportNotFound"));
  notFound_->setAlignment(Qt::AlignCenter);
  body_->addWidget(notFound_);
  editorPage_ = new QWidget(body_);
  editorRow_ = new QHBoxLayout(editorPage_);
  editorRow_->setContentsMargins(0, 0, 0, 0);
  editorRow_->setSpacing(0);
  body_->addWidget(editorPage_);
  column->addWidget(body_, 1);
  showBody();
  refreshActions();
  // Loading starts from the event loop, after the constructor has returned. With this as the
  // context, the call is dropped if the screen is deleted before that.
  QTimer::singleShot(0, this, [this] { brenk::spawn(load()); });
}

// The controllers are children of the screen and still exist here, since QWidget's destructor
// deletes children later. The QPointer test covers sections that never got a controller.
ReportEditScreen::~ReportEditScreen() {
  releaseChatPanel();
  for (const QPointer<brenk::MarkdownRichEditorController>& c : controllers_) {
    if (c) c->dispose();
  }
}

QString ReportEditScreen::bodyText() const {
  return body_->currentWidget() == notFound_ ? notFound_->text() : QString();
}

// Null for an index out of range, and for each section until buildEditors() has run.
brenk::MarkdownRichEditorController* ReportEditScreen::sectionController(int index) const {
  return index >= 0 && index < int(controllers_.size()) ? controllers_[index].data() : nullptr;
}

void ReportEditScreen::showBody() {
  // Loading is tested first: until the answer is in, a missing report_ doesn't mean "not found".
  if (loading_) {
    body_->setCurrentWidget(spinner_);
  } else if (!report_) {
    body_->setCurrentWidget(notFound_);
  } else {
    body_->setCurrentWidget(editorPage_);
  }
}

void ReportEditScreen::refreshActions() {
  // All four actions need a loaded report, and they stay off during a save, so the report can't be
  // deleted or shared halfway through it.
  const bool enabled = !saving_ && report_.has_value();
  for (QPushButton* b : {delete_, save_, share_, preview_}) b->setEnabled(enabled);
}

// Fetches the report once and switches the body to the editors or to "Report not found". Errors
// are caught and kept, because the toast needs the screen, which may no longer exist when the
// answer comes.
QCoro::Task<> ReportEditScreen::load() {
  QPointer<ReportEditScreen> self = this;
  std::optional<brenk::Report> loaded;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await reportEditClient(container_);
    const ReportsApi api(http);
    loaded = co_await api.getReport(reportId_);
  } catch (...) {
    failure = std::current_exception();
  }
  // No member may be touched before this test.
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    showErrorToast(this, QStringLiteral("Could not load report: ") + brenk::errorText(failure));
  } else if (!loaded) {
    showErrorToast(this, QStringLiteral("Report not found"));
  } else {
    report_ = std::move(loaded);
    // save() compares this with the server's value to notice changes made in the meantime.
    loadedUpdatedAt_ = report_->updatedAt;
    buildEditors();
  }
  showBody();
  refreshActions();
  QTimer::singleShot(0, this, [this] { syncChatPanel(); });
}

void ReportEditScreen::buildEditors() {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* pane = new QWidget(editorPage_);
  auto* paneColumn = new QVBoxLayout(pane);
  paneColumn->setContentsMargins(24, 20, 24, 20);
  paneColumn->setSpacing(12);
  sectionTitle_ = new QLabel(pane);
  sectionTitle_->setObjectName(QStringLiteral("reportSectionTitle"));
  sectionTitle_->setFont(t.textTheme.headlineSmall.toFont(font()));
  paneColumn->addWidget(sectionTitle_);
  editors_ = new QStackedWidget(pane);
  for (int i = 0; i < int(kReportSections.size()); ++i) {
    const QString text = reportSectionField(*report_, i).value_or(QString()).trimmed();
    // The controller belongs to the screen, not to the editor, and controllers_ tracks it for
    // reading the text and for disposal.
    auto* controller = new brenk::MarkdownRichEditorController(text, this);
    controllers_[i] = controller;
    auto* editor = new MarkdownRichEditor(controller, true, std::nullopt, editors_);
    editor->setObjectName(QStringLiteral("reportSectionEditor_") + QString::fromLatin1(kReportSections[i].key));
    editors_->addWidget(editor);
    // The starting text is read back from the controller instead of taken from the report. If the
    // editor writes the same Markdown slightly differently, that doesn't count as an unsaved
    // change.
    savedTexts_[i] = sectionMarkdown(i);
  }
  paneColumn->addWidget(editors_, 1);
  editorRow_->addWidget(pane, 1);
  rebuildNavigation();
  // Comes after the navigation exists, so the button of the selected section is checked along with
  // the title and editor.
  selectSection(selected_);
}

// Swaps the side list and the chip strip when the width calls for it. The editors stay in place,
// so texts and cursors survive the change.
void ReportEditScreen::rebuildNavigation() {
  if (!editors_) return;
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  sideNavigation_ = body_->width() >= kReportEditSideWidth;
  if (navigation_) {
    // deleteLater() waits for the event loop; hidden at once, the old navigation takes no room
    // beside the new one until then.
    navigation_->hide();
    navigation_->deleteLater();
  }
  // Those pointers belong to the old navigation and must be gone before anything walks the list
  // again.
  sectionButtons_.clear();
  QWidget* pane = editors_->parentWidget();
  if (sideNavigation_) {
    auto* side = new QFrame(editorPage_);
    side->setObjectName(QStringLiteral("reportSectionList"));
    side->setFixedWidth(220);
    side->setStyleSheet(QStringLiteral("QFrame#reportSectionList { background: %1; border-right: 1px solid %2; }")
                            .arg(cssColor(cs.surfaceContainerLowest.isValid() ? cs.surfaceContainerLowest : cs.surface),
                                 cssColor(cs.outlineVariant.isValid() ? cs.outlineVariant : cs.outline)));
    auto* list = new QVBoxLayout(side);
    list->setContentsMargins(8, 12, 8, 12);
    list->setSpacing(2);
    for (int i = 0; i < int(kReportSections.size()); ++i) {
      auto* row = new QPushButton(brenk::iconFontIcon(kReportEditSectionGlyph, cs.onSurfaceVariant, 18),
                                  QString::fromLatin1(kReportSections[i].title), side);
      row->setCheckable(true);
      row->setFlat(true);
      row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none; border-radius: 8px; }"
                                        "QPushButton:checked { background: %1; color: %2; font-weight: 600; }")
                             .arg(cssColor(cs.secondaryContainer), cssColor(cs.onSecondaryContainer)));
      // A click toggles a checkable button, so clicking the current section would uncheck it.
      // selectSection() sets the state of each button again and exactly one stays checked.
      connect(row, &QPushButton::clicked, this, [this, i] { selectSection(i); });
      list->addWidget(row);
      sectionButtons_ << row;
    }
    list->addStretch(1);
    // Position 0 puts the list to the left of the editor pane; the chip strip below goes above the
    // section title in the same way.
    editorRow_->insertWidget(0, side);
    navigation_ = side;
  } else {
    auto* strip = new QScrollArea(pane);
    strip->setObjectName(QStringLiteral("reportSectionChips"));
    // The margins take 16 px above and below, which leaves 40 px for the chips. When they don't
    // fit the width, the strip scrolls sideways.
    strip->setFixedHeight(72);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget(strip);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    for (int i = 0; i < int(kReportSections.size()); ++i) {
      auto* chip = new QPushButton(QString::fromLatin1(kReportSections[i].title), chips);
      chip->setCheckable(true);
      chip->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 14px; border: 1px solid %1; border-radius: 8px; }"
                                         "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
                              .arg(cssColor(cs.outlineVariant.isValid() ? cs.outlineVariant : cs.outline),
                                   cssColor(cs.secondaryContainer), cssColor(cs.onSecondaryContainer)));
      connect(chip, &QPushButton::clicked, this, [this, i] { selectSection(i); });
      row->addWidget(chip);
      sectionButtons_ << chip;
    }
    row->addStretch(1);
    strip->setWidget(chips);
    static_cast<QVBoxLayout*>(pane->layout())->insertWidget(0, strip);
    navigation_ = strip;
  }
  for (int i = 0; i < sectionButtons_.size(); ++i) sectionButtons_[i]->setChecked(i == selected_);
}

// Works before the editors exist too: the index is remembered, and buildEditors() applies it. An
// index out of range changes nothing.
void ReportEditScreen::selectSection(int index) {
  if (index < 0 || index >= int(kReportSections.size())) return;
  selected_ = index;
  if (editors_) editors_->setCurrentIndex(index);
  if (sectionTitle_) sectionTitle_->setText(QString::fromLatin1(kReportSections[index].title));
  for (int i = 0; i < sectionButtons_.size(); ++i) sectionButtons_[i]->setChecked(i == index);
}

// The trimmed text of one section, empty without a live controller. Trimming here and in the saved
// texts keeps blank lines at the ends from counting as changes.
QString ReportEditScreen::sectionMarkdown(int index) const {
  const brenk::MarkdownRichEditorController* c = sectionController(index);
  return c && !c->isDisposed() ? c->markdown().trimmed() : QString();
}

bool ReportEditScreen::hasUnsavedChanges() const {
  if (!report_) return false;
  for (int i = 0; i < int(savedTexts_.size()); ++i) {
    if (sectionController(i) && sectionMarkdown(i) != savedTexts_[i]) return true;
  }
  return false;
}

// Gives true when the screen may be left: nothing is unsaved, the user discards the changes, or
// saving them worked. While the question is open a second call gets false, so pressing Back twice
// doesn't stack two dialogs.
QCoro::Task<bool> ReportEditScreen::settleUnsavedChanges() {
  if (!hasUnsavedChanges()) co_return true;
  if (asking_) co_return false;
  QPointer<ReportEditScreen> self = this;
  asking_ = true;
  const UnsavedChangesChoice choice = co_await UnsavedChangesDialog::ask(
      this, QStringLiteral("This report has changes that are not saved. Save them before leaving?"));
  if (!self) co_return false;
  asking_ = false;
  switch (choice) {
    case UnsavedChangesChoice::discard:
      co_return true;
    case UnsavedChangesChoice::stay:
      co_return false;
    case UnsavedChangesChoice::save:
      break;
  }
  // A failed or declined save keeps the user on the screen with the text intact.
  const bool saved = co_await save(false);
  co_return self && saved;
}

QCoro::Task<> ReportEditScreen::goBack() {
  QPointer<ReportEditScreen> self = this;
  const bool leave = co_await settleUnsavedChanges();
  if (!self || !leave) co_return;
  // The panel is released before the screen announces that it leaves, because listeners and pop()
  // may take it down.
  releaseChatPanel();
  emit leaveRequested();
  if (router_ && router_->canPop()) router_->pop();
}

// Stores all six sections, then shows a preview or a toast. Gives true only when the text was
// stored and nothing failed afterwards; without a report, or during another save, it gives false
// at once.
QCoro::Task<bool> ReportEditScreen::save(bool preview) {
  if (!report_ || saving_) co_return false;
  QPointer<ReportEditScreen> self = this;
  bool saved = false;
  // Set before the first wait, so a second click during the request returns at the top instead of
  // saving twice.
  saving_ = true;
  refreshActions();
  std::exception_ptr failure;
  try {
    std::array<QString, 6> texts;
    // The texts are taken before the first wait. What the user types during the request isn't part
    // of this save.
    for (int i = 0; i < int(texts.size()); ++i) texts[i] = sectionMarkdown(i);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await reportEditClient(container_);
    if (!self) co_return false;
    // The assistant writes the same report: replace what it wrote only when the user says so.
    const ReportsApi api(http);
    const std::optional<brenk::Report> current = co_await api.getReport(report_->id);
    if (!self) co_return false;
    bool go = true;
    // Any difference counts, newer or older. If the report can't be found there is nothing to
    // compare, and the save goes ahead.
    if (current && current->updatedAt != loadedUpdatedAt_) {
      QPointer<ConfirmationDialog> ask = new ConfirmationDialog(
          QStringLiteral("Report changed"),
          QStringLiteral("This report was changed since you opened it, for example by the assistant. Saving "
                         "replaces those changes with the text in the editors."),
          QStringLiteral("Save anyway"), QStringLiteral("Cancel"), kReportEditWarnGlyph, this);
      ask->setObjectName(QStringLiteral("reportChangedConfirmation"));
      ask->open();
      // Waits without blocking the event loop. The dialog is a child of the screen and goes with
      // it, hence the QPointer.
      co_await qCoro(ask.data(), &QDialog::finished);
      if (!self) co_return false;
      // Closing the dialog without an answer leaves no choice, which counts as "Cancel".
      go = ask && ask->choice() == std::optional<bool>(true);
      if (ask) ask->deleteLater();
    }
    if (go) {
      // The rendered text is built from a fresh report holding the edited sections, so it matches
      // the single fields sent beside it.
      brenk::Report built(report_->id);
      built.assessment = report_->assessment;
      for (int i = 0; i < int(texts.size()); ++i) setReportSectionField(built, i, texts[i]);
      brenk::Json body = brenk::Json::object();
      for (int i = 0; i < int(texts.size()); ++i) body[kReportSections[i].key] = texts[i].toStdString();
      body["renderedMarkdown"] = buildReportMarkdown(built).toStdString();
      body["contentFormat"] = "MARKDOWN";
      brenk::Report stored = co_await api.updateReport(report_->id, std::move(body));
      if (!self) co_return false;
      // An answer without the assessment would cost the screen its share title and assistant
      // panel, so the known one is kept.
      if (!stored.assessment) stored.assessment = report_->assessment;
      report_ = std::move(stored);
      // Without the new time the next save would take this one for someone else's change and ask
      // about it.
      loadedUpdatedAt_ = report_->updatedAt;
      // These are the texts that were sent, not what the editors hold now, so anything typed
      // during the save still counts as unsaved.
      savedTexts_ = texts;
      saved = true;
      if (preview) {
        co_await showPreview();
      } else {
        showSuccessToast(this, QStringLiteral("Report saved"));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) showErrorToast(this, QStringLiteral("Save failed: ") + brenk::errorText(failure));
  saving_ = false;
  refreshActions();
  co_return saved && !failure;
}

// Opens the restricted link in the browser with the user's access token added. Errors are not
// caught here; they go to save(), which shows them.
QCoro::Task<> ReportEditScreen::showPreview() {
  if (!report_) co_return;
  QPointer<ReportEditScreen> self = this;
  const std::shared_ptr<brenk::HttpClientWrapper> http = co_await reportEditClient(container_);
  const QString link = co_await reportRestrictedLink(http, report_->id);
  if (!self) co_return;
  if (link.isEmpty()) {
    showErrorToast(this, QStringLiteral("Report share link is not configured"));
    co_return;
  }
  const QString token = co_await container_.notifier(brenk::authControllerProvider).getAccessToken();
  if (!self) co_return;
  // The token goes only to the web app's own address; any other link is not opened.
  const std::optional<QUrl> address = reportPreviewAddress(link, token, brenk::Config::webAppUrl());
  const std::shared_ptr<brenk::BrowserLauncher> browser = browser_;
  // Holds copies of the address and the launcher and nothing of the screen, so the dialog's retry
  // button can use it after this coroutine has ended.
  auto open = [address, browser] { return address && browser && browser->openUrl(*address); };
  const bool opened = open();
  // Without a browser the address is offered to copy, its token left out as in the logs.
  const QString shown = address ? brenk::redactSecrets(address->toString()) : QString();
  auto* result = new ReportPreviewResultDialog(opened, open, this, shown);
  result->setAttribute(Qt::WA_DeleteOnClose);
  result->open();
}

// Sets up the share dialog with functions that it can call for the links of this report. A failure
// to get the client is shown here, before any dialog opens.
QCoro::Task<> ReportEditScreen::openShareDialog() {
  if (!report_) co_return;
  QPointer<ReportEditScreen> self = this;
  std::shared_ptr<brenk::HttpClientWrapper> http;
  try {
    http = co_await reportEditClient(container_);
  } catch (...) {
    if (self) showErrorToast(this, QStringLiteral("Could not share report: ") + brenk::errorText(std::current_exception()));
    co_return;
  }
  if (!self || !report_) co_return;
  const QString id = report_->id;
  // A plain pointer into report_, used for the title below and not kept across a wait, during
  // which a save could replace the report.
  const brenk::Assessment* assessment = report_->assessment.get();
  ShareConfig config;
  config.title = assessment && assessment->name && !assessment->name->isEmpty() ? *assessment->name
                                                                               : QStringLiteral("Report");
  // Made anew for each opening, so the dialog never shows a link state left from an earlier one.
  auto read = std::make_shared<ReportPublicLinkRead>(ReportPublicLinkRead{http, id, std::nullopt});
  ShareLinkSection link;
  link.canChangeMode = true;
  link.initialMode = ShareLinkMode::restricted;
  // These lambdas only start named coroutines that copy their arguments. A lambda that was itself
  // a coroutine would lose its captures if it were destroyed while waiting.
  link.loadInitialMode = [read] { return reportInitialMode(read); };
  link.loadInitialLink = [read] { return reportInitialLink(read); };
  link.createRestrictedLink = [http, id] { return reportRestrictedLink(http, id); };
  link.createPublicLink = [http, id] { return reportPublicLink(http, id); };
  link.revokePublicLink = [http, id] { return reportRevokePublicLink(http, id); };
  link.restrictedDescription = QStringLiteral("Only people with access can open the link");
  link.publicDescription = QStringLiteral("Anyone with the link can view");
  config.linkSection = std::move(link);
  co_await ShareDialog::show(this, std::move(config));
}

// Deletes after a confirmation and then leaves the screen. Unsaved changes are not asked about,
// since the report they belong to is gone.
QCoro::Task<> ReportEditScreen::deleteReport() {
  if (!report_) co_return;
  QPointer<ReportEditScreen> self = this;
  QPointer<ConfirmationDialog> ask = new ConfirmationDialog(
      QStringLiteral("Delete report"),
      QStringLiteral("Are you sure you want to delete this report? This action cannot be undone."),
      QStringLiteral("Delete"), QStringLiteral("Cancel"), kReportEditDeleteGlyph, this);
  ask->setObjectName(QStringLiteral("reportDeleteConfirmation"));
  ask->open();
  co_await qCoro(ask.data(), &QDialog::finished);
  // The choice is read before the dialog is handed to deleteLater(); a dialog that no longer
  // exists counts as "no".
  const bool confirmed = ask && ask->choice() == std::optional<bool>(true);
  if (ask) ask->deleteLater();
  if (!self || !confirmed || !report_) co_return;
  std::exception_ptr failure;
  try {
    const bool gone = co_await container_.notifier(reportControllerProvider).deleteReport(*report_);
    // Turns a refused deletion into an exception, so both kinds of failure end in the same toast
    // and leave the screen open.
    if (!gone) throw brenk::Error(QStringLiteral("Report delete request failed"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Delete failed: ") + brenk::errorText(failure));
    co_return;
  }
  showInfoToast(this, QStringLiteral("Report deleted"));
  releaseChatPanel();
  emit leaveRequested();
  if (router_ && router_->canPop()) router_->pop();
}

// Brings the panel in line with the present state, and can be called at any time. It needs an
// assessment with an id, the right to edit it, a visible screen and a window at least 768 wide; if
// one is missing, a published panel is released.
void ReportEditScreen::syncChatPanel() {
  const brenk::Assessment* assessment = report_ ? report_->assessment.get() : nullptr;
  const bool editable =
      assessment && (canEditAssessment(*assessment, container_) || container_.read(canEditAssessmentsProvider));
  const bool adapter = editable && !assessment->id.isEmpty();
  const bool narrow = window()->width() < kReportEditChatMinWidth;
  if (!adapter || narrow || !isVisible()) {
    releaseChatPanel();
    return;
  }
  // The token marks a panel that is already published, so repeated resize events don't publish it
  // again.
  if (chatToken_) return;
  chatToken_ = assessmentAssistant(container_)->publishPanel(this, assessment->id);
}

void ReportEditScreen::releaseChatPanel() {
  if (!chatToken_) return;
  const int token = *chatToken_;
  // Cleared before the call, so a second release started from within it finds nothing to do.
  chatToken_.reset();
  assessmentAssistant(container_)->releasePanel(token);
}

void ReportEditScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when the body crosses the limit: from 1010 to 990 it switches to chips, from
  // 1100 to 1010 nothing happens.
  if (editors_ && (body_->width() >= kReportEditSideWidth) != sideNavigation_) rebuildNavigation();
  if (!loading_) syncChatPanel();
}

void ReportEditScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding the screen released the panel, so showing it again has to publish a new one. During
  // loading this is left to load().
  if (!loading_) QTimer::singleShot(0, this, [this] { syncChatPanel(); });
}

void ReportEditScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  releaseChatPanel();
}

// Links the route to the screen: the report's id comes from the route, and the router is passed
// along so that Back and a finished deletion can pop the page.
void registerReportScreens(ScreenRegistry& registry) {
  registry.add(screens::kReportEditScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new ReportEditScreen(context.container, match.param(QStringLiteral("reportId")), &context.router);
  });
}

}  // namespace kestrova
