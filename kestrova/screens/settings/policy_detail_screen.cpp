/*
 * Shows one policy with its documents and lets the user edit it and upload, download or delete
 * files. rebuild() reads the look-up provider and picks one of four stacked pages: error, loading,
 * missing or the policy itself. Changes go through the policy notifier, and the page is redrawn
 * from provider state instead of being patched. Slow work runs in spawned coroutines that own
 * copies of their arguments and check a QPointer before touching the page again. uploading_ ties
 * the documents card, the header actions and uploadDocuments() together.
 */
#include "kestrova/screens/settings/policy_detail_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/policy_providers.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kUploadGlyph = 0xE2C6;    // upload_file
constexpr char16_t kDownloadGlyph = 0xE2C4;  // file_download
constexpr char16_t kFileGlyph = 0xE24D;      // insert_drive_file
constexpr char16_t kPolicyGlyph = 0xE8E8;    // verified (the policy's name)

// The icon and colour of a document by its extension.
struct DocumentLook {
  char16_t glyph;
  QColor color;
};
// The extension is compared in lower case, so "Terms.PDF" gets the pdf look. A name without a dot
// has an empty extension here and falls through to the generic file look. Colours come from the
// theme current at the call.
DocumentLook documentLook(const QString& fileName) {
  const auto& cs = brenk::currentTheme().colorScheme;
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
  if (ext == QLatin1String("pdf")) return {PageGlyph::description, cs.error};
  if (ext == QLatin1String("doc") || ext == QLatin1String("docx")) return {PageGlyph::description, cs.primary};
  return {kFileGlyph, brenk::theme::withAlpha(cs.onSurface, 0.6)};
}

// A card of the page: a heading, its line, an optional widget at the heading's end, then the body.
brenk::AppCard* policyCard(const QString& title, const QString& line, QWidget* trailing, QWidget* body,
                           const QString& name) {
  // trailing may be null, and the heading then takes the whole line. The body and trailing widgets
  // may arrive without a parent; adding them through the card's layout gives them one.
  auto* card = new brenk::AppCard;
  card->setObjectName(name);
  card->setPadding(QMargins(24, 24, 24, 24));
  auto* head = new QHBoxLayout;
  QLabel* lineLabel = nullptr;
  head->addWidget(settingsHeader(title, line, &lineLabel, card), 1);
  if (trailing) head->addWidget(trailing, 0, Qt::AlignTop);
  card->contentLayout()->setSpacing(20);
  card->contentLayout()->addLayout(head);
  card->contentLayout()->addWidget(body);
  return card;
}

}  // namespace

// Takes what follows the last slash: "a/b/terms.pdf" gives "terms.pdf". Without a slash
// lastIndexOf returns -1, so mid(0) keeps the whole key; a key ending in a slash gives an empty
// name.
QString policyDocumentFileName(const brenk::S3Object& document) {
  return document.key.mid(document.key.lastIndexOf(QLatin1Char('/')) + 1);
}

// Keeps the case of the name, and returns the whole name when there is no dot: "README" gives
// "README", where documentLook() would see no extension.
QString policyDocumentExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? fileName : fileName.mid(dot + 1);
}

// A missing size counts as 0 and reads "0 B". The steps are 1024-based with one decimal: 1023
// reads "1023 B", 1536 reads "1.5 KB" and 1048576 reads "1.0 MB". Just below the last limit,
// 1048575 rounds up to "1024.0 KB".
QString policyDocumentSizeText(std::optional<qint64> size) {
  const qint64 bytes = size.value_or(0);
  if (bytes >= 1048576) return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

// Day comes before month, and only the minutes are padded to two digits: hour 9 and minute 7 read
// "9:07".
QString policyTimeText(const brenk::DateTime& time) {
  const QDateTime at = time.toQDateTime();
  const QDate d = at.date();
  const QTime t = at.time();
  return QStringLiteral("%1/%2/%3 at %4:%5")
      .arg(d.day())
      .arg(d.month())
      .arg(d.year())
      .arg(t.hour())
      .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Only a count of 1 takes the singular; 0 reads "0 documents attached".
QString policyDocumentCountLine(int count) {
  return QString::number(count) + QStringLiteral(" document") + (count == 1 ? QString() : QStringLiteral("s")) +
         QStringLiteral(" attached");
}

// Builds the four pages once; later changes only switch between them and replace the policy's
// content. policyId has been moved from by the time route_ is set, so route_ reads the member
// policyId_, which must therefore be declared before it in the class.
PolicyDetailScreen::PolicyDetailScreen(brenk::ProviderContainer& container, QString policyId, ShellRouting routing,
                                       QWidget* parent)
    : QWidget(parent),
      container_(container),
      policyId_(std::move(policyId)),
      routing_(std::move(routing)),
      route_(QStringLiteral("/settings/policies/") + policyId_) {
  setObjectName(QStringLiteral("policyDetailScreen"));
  const auto& cs = brenk::currentTheme().colorScheme;
  pages_ = new QStackedWidget;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(pages_));

  loadingPage_ = pageSpinner();
  pages_->addWidget(loadingPage_);

  auto* retry = pageButton(QStringLiteral("Retry"), "filled", PageGlyph::refresh);
  retry->setObjectName(QStringLiteral("policyRetry"));
  // The look-up follows the list: loading the list again retries both.
  connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(policyProvider); });
  errorPage_ = pageMessage(PageGlyph::error, cs.error, QStringLiteral("Error loading policy"), QStringLiteral(" "), retry);
  // Found by the object name that pageMessage() gives its line. A new name there has to be
  // followed here, because rebuild() writes the error through this pointer. The single space above
  // is just the text until then.
  errorText_ = errorPage_->findChild<QLabel*>(QStringLiteral("pageMessageLine"));
  pages_->addWidget(errorPage_);

  auto* back = pageButton(QStringLiteral("Back to Settings"), "filled", PageGlyph::arrowBack);
  back->setObjectName(QStringLiteral("policyBackToSettings"));
  connect(back, &QPushButton::clicked, this, [this] {
    // The routing may come without a go function, and calling an empty std::function would throw.
    if (routing_.go) routing_.go(QStringLiteral("/settings"), {});
  });
  missingPage_ = new QWidget;
  auto* missing = new QVBoxLayout(missingPage_);
  missing->addStretch(1);
  auto* heading = pageText(QStringLiteral("Policy not found"), 24, 700, cs.onSurface, missingPage_);
  heading->setAlignment(Qt::AlignCenter);
  missing->addWidget(heading);
  auto* line = pageText(QStringLiteral("The policy you're looking for doesn't exist."), 14, 400, cs.onSurfaceVariant,
                        missingPage_);
  line->setAlignment(Qt::AlignCenter);
  missing->addWidget(line);
  missing->addSpacing(16);
  missing->addWidget(back, 0, Qt::AlignHCenter);
  missing->addStretch(1);
  pages_->addWidget(missingPage_);

  auto* column = new QWidget;
  policyColumn_ = new QVBoxLayout(column);
  policyColumn_->setContentsMargins(0, 0, 0, 0);
  policyPage_ = settingsScrollPage(column);
  pages_->addWidget(policyPage_);

  // The callback ignores the state it is handed and lets rebuild() read the provider again, so the
  // first drawing below and the later ones take the same path.
  lookup_ = container_.listen(policyByIdProvider(policyId_), this, [this](const auto&) { rebuild(); });
  rebuild();
}

PolicyDetailScreen::~PolicyDetailScreen() {
  // Only this page's actions: another page may already have put up its own.
  if (container_.read(pageActionsProvider).route == route_) container_.notifier(pageActionsProvider).clearActions();
}

void PolicyDetailScreen::rebuild() {
  const auto state = container_.read(policyByIdProvider(policyId_));
  // There are two levels of null here. No pointer means there is no value yet, so the page is
  // loading; a pointer to an empty shared_ptr means the look-up finished and found no such policy.
  // The error is tested first, so it wins even if the state also carries a value.
  const std::shared_ptr<brenk::Policy>* value = state.valueOrNull();
  if (state.hasError()) {
    // The header actions stay published when the page switches away from the policy. Clearing
    // policy_ makes them harmless, as openEditDialog() and uploadDocuments() return at once
    // without one.
    policy_.reset();
    errorText_->setText(QStringLiteral("Error loading policy: ") + brenk::errorText(state.error()));
    pages_->setCurrentWidget(errorPage_);
  } else if (!value) {
    // policy_ is kept while loading, unlike in the error and missing cases, so the actions go on
    // working with the policy shown last.
    pages_->setCurrentWidget(loadingPage_);
  } else if (!*value) {
    policy_.reset();
    pages_->setCurrentWidget(missingPage_);
  } else {
    showPolicy(*value);
  }
}

// Throws the old content away and builds all of it again, so the cards always match both the
// policy and uploading_. It is called with a new policy from rebuild(), and with policy_ itself
// when only uploading_ has changed.
void PolicyDetailScreen::showPolicy(const std::shared_ptr<brenk::Policy>& policy) {
  policy_ = policy;
  // Deleting a widget also takes it out of its layout, so the column never holds old and new
  // content side by side.
  delete policyContent_;
  policyContent_ = new QWidget;
  auto* column = new QVBoxLayout(policyContent_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  column->addWidget(buildOverview(*policy));
  column->addWidget(buildDocuments(*policy));
  column->addStretch(1);
  policyColumn_->addWidget(policyContent_);
  policyContent_->show();  // at once, not on the next turn
  pages_->setCurrentWidget(policyPage_);
  // Published again with each redraw because the form of the upload action depends on uploading_.
  publishActions();
}

void PolicyDetailScreen::publishActions() {
  // The actions are handed to a provider outside this page and may be pressed after it is
  // destroyed; the QPointer then turns them into no-ops.
  QPointer<PolicyDetailScreen> self(this);
  PageAction edit{PageGlyph::edit, QStringLiteral("Edit policy"), [self] {
                    if (self) self->openEditDialog();
                  }};
  PageAction upload{kUploadGlyph, QStringLiteral("Upload documents"), [self] {
                      if (self) self->uploadDocuments();
                    }};
  if (uploading_) {
    // The ring in place of the icon; the action cannot be pressed meanwhile.
    upload.makeView = [](QObject* parent) -> QObject* {
      auto* button = new QToolButton(qobject_cast<QWidget*>(parent));
      button->setObjectName(QStringLiteral("pageAction"));
      button->setToolTip(QStringLiteral("Upload documents"));
      button->setAutoRaise(true);
      button->setEnabled(false);
      button->setFixedSize(32, 32);
      auto* ring = new brenk::ProgressRing(16, 2, brenk::currentTheme().colorScheme.onPrimary, button);
      // Centres the ring by hand, as the button has no layout: (32 - 16) / 2 = 8 on both axes.
      ring->setGeometry(8, 8, 16, 16);
      return button;
    };
  }
  publishPageActions(container_, this, route_, {edit, upload});
}

QWidget* PolicyDetailScreen::buildOverview(const brenk::Policy& policy) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* rows = new QWidget;
  auto* list = new QVBoxLayout(rows);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(16);
  // Captures the locals of this method by reference, so it may only be called while the method
  // runs. The object name goes to the value label, not to its caption.
  auto addRow = [&](char16_t glyph, const QString& label, const QString& value, const QString& name) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(pageIcon(glyph, cs.onSurfaceVariant, 20, rows), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(pageText(label, 12, 500, brenk::theme::withAlpha(cs.onSurface, 0.6), rows));
    auto* valueLabel = pageText(value, 14, 500, cs.onSurface, rows);
    valueLabel->setObjectName(name);
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
    list->addLayout(row);
  };
  // value_or folds a missing name into an empty one, so both show "Unnamed Policy". The
  // description below is treated the same way.
  const QString name = policy.name.value_or(QString());
  addRow(kPolicyGlyph, QStringLiteral("Policy Name"), name.isEmpty() ? QStringLiteral("Unnamed Policy") : name,
         QStringLiteral("policyName"));
  const QString description = policy.description.value_or(QString());
  addRow(PageGlyph::description, QStringLiteral("Description"),
         description.isEmpty() ? QStringLiteral("No description provided") : description,
         QStringLiteral("policyDescription"));
  addRow(PageGlyph::calendar, QStringLiteral("Created"),
         policy.createdAt ? policyTimeText(*policy.createdAt) : QStringLiteral("Unknown"), QStringLiteral("policyCreated"));
  // Without an update time the whole row is left out, whereas a missing creation time still gets
  // its row and reads "Unknown".
  if (policy.updatedAt) {
    addRow(PageGlyph::schedule, QStringLiteral("Last Updated"), policyTimeText(*policy.updatedAt),
           QStringLiteral("policyUpdated"));
  }
  return policyCard(QStringLiteral("Policy Overview"), QStringLiteral("Basic information about this policy"), nullptr,
                    rows, QStringLiteral("policyOverviewCard"));
}

QWidget* PolicyDetailScreen::buildDocuments(const brenk::Policy& policy) {
  const auto& cs = brenk::currentTheme().colorScheme;
  // Stays null during an upload, and policyCard() then leaves the heading's end empty. The button
  // comes back with the redraw that follows the upload.
  QPushButton* add = nullptr;
  if (!uploading_) {
    add = pageButton(QStringLiteral("Add Document"), "outlined", PageGlyph::add);
    add->setObjectName(QStringLiteral("policyAddDocument"));
    connect(add, &QPushButton::clicked, this, &PolicyDetailScreen::uploadDocuments);
  }
  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  if (policy.documents.isEmpty()) {
    auto* upload = pageButton(QStringLiteral("Upload Documents"), "filled", kUploadGlyph);
    upload->setObjectName(QStringLiteral("policyUploadDocuments"));
    // This button stays in place during an upload but is disabled, as the message around it is
    // still shown.
    upload->setEnabled(!uploading_);
    connect(upload, &QPushButton::clicked, this, &PolicyDetailScreen::uploadDocuments);
    auto* empty = pageMessage(kFileGlyph, cs.onSurfaceVariant, QStringLiteral("No documents yet"),
                              QStringLiteral("Upload policy documents to get started"), upload, body);
    empty->setObjectName(QStringLiteral("policyNoDocuments"));
    // A plain QWidget paints a style sheet background only with this attribute. The sheet selects
    // by object name so that the labels and the button inside do not get the same box.
    empty->setAttribute(Qt::WA_StyledBackground);
    empty->setStyleSheet(QStringLiteral("#policyNoDocuments { background: %1; border-radius: 8px; }")
                             .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.04))));
    empty->setMinimumHeight(200);
    list->addWidget(empty);
  } else {
    // Follows the rows really added instead of the list index, since null entries are skipped. For
    // null, A, B there is no divider above A and one above B.
    bool first = true;
    for (const auto& document : policy.documents) {
      if (!document) continue;
      if (!first) list->addWidget(pageDivider(Qt::Horizontal, body));
      first = false;
      list->addWidget(buildDocumentRow(*document));
    }
  }
  return policyCard(QStringLiteral("Documents"), policyDocumentCountLine(int(policy.documents.size())), add, body,
                    QStringLiteral("policyDocumentsCard"));
}

QWidget* PolicyDetailScreen::buildDocumentRow(const brenk::S3Object& document) {
  const auto& cs = brenk::currentTheme().colorScheme;
  const QString name = policyDocumentFileName(document);
  const DocumentLook look = documentLook(name);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("policyDocumentRow"));
  row->setProperty("documentId", document.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 12, 0, 12);
  line->setSpacing(12);
  auto* iconBox = new QLabel(row);
  iconBox->setObjectName(QStringLiteral("policyDocumentIcon"));
  iconBox->setFixedSize(40, 40);
  iconBox->setAlignment(Qt::AlignCenter);
  iconBox->setPixmap(brenk::iconFontIcon(look.glyph, look.color, 22).pixmap(22, 22));
  iconBox->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                             .arg(brenk::cssColor(brenk::theme::withAlpha(look.color, 0.1))));
  line->addWidget(iconBox);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title = pageText(name, 14, 500, cs.onSurface, row);
  title->setObjectName(QStringLiteral("policyDocumentName"));
  title->setWordWrap(true);
  texts->addWidget(title);
  auto* meta = new QHBoxLayout;
  meta->setSpacing(8);
  auto* size = pageText(policyDocumentSizeText(document.size), 12, 400, cs.onSurfaceVariant, row);
  size->setObjectName(QStringLiteral("policyDocumentSize"));
  meta->addWidget(size);
  auto* badge = pageText(policyDocumentExtension(name).toUpper(), 11, 600, look.color, row);
  badge->setObjectName(QStringLiteral("policyDocumentBadge"));
  // setStyleSheet replaces the whole sheet, so the badge's box is appended to what the label
  // already has; otherwise any text style set there by pageText() would be lost.
  badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 1px 6px; }")
                                                 .arg(brenk::cssColor(brenk::theme::withAlpha(look.color, 0.1))));
  meta->addWidget(badge);
  meta->addStretch(1);
  texts->addLayout(meta);
  line->addLayout(texts, 1);
  auto* download = pageButton(QStringLiteral("Download"), "text", kDownloadGlyph);
  download->setObjectName(QStringLiteral("policyDocumentDownload"));
  // The slots run long after this call, when the reference may no longer be valid, so they hold a
  // copy of the record.
  const brenk::S3Object record = document;
  connect(download, &QPushButton::clicked, this, [this, record] { downloadDocument(record); });
  line->addWidget(download);
  auto* remove = pageButton(QStringLiteral("Delete"), "text", PageGlyph::deleteIcon);
  remove->setObjectName(QStringLiteral("policyDocumentDelete"));
  remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(brenk::cssColor(cs.error)));
  // The style sheet colours only the text. The icon is drawn in a fixed colour, so it is made
  // again in the error colour.
  remove->setIcon(brenk::iconFontIcon(PageGlyph::deleteIcon, cs.error, 18));
  connect(remove, &QPushButton::clicked, this, [this, record] { deleteDocument(record); });
  line->addWidget(remove);
  return row;
}

// Opens the dialog without waiting for it and returns it, or null when no policy is shown. The
// dialog is a child of the window, not of this page, and can outlive the page. Its save slot
// therefore captures the container, the policy and the dialog's fields, but not this.
QDialog* PolicyDetailScreen::openEditDialog() {
  if (!policy_) return nullptr;
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("editPolicyDialog"));
  dialog->setWindowTitle(QStringLiteral("Edit Policy"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->setFixedWidth(400);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  column->addWidget(pageText(QStringLiteral("Edit Policy"), 18, 700, QColor(), dialog));
  column->addWidget(fieldCaption(QStringLiteral("Policy Name *"), false, dialog));
  auto* name = new QLineEdit(policy_->name.value_or(QString()), dialog);
  name->setObjectName(QStringLiteral("editPolicyName"));
  name->setAccessibleName(QStringLiteral("Policy Name"));
  column->addWidget(name);
  column->addWidget(fieldCaption(QStringLiteral("Description"), false, dialog));
  auto* description = new QPlainTextEdit(policy_->description.value_or(QString()), dialog);
  description->setObjectName(QStringLiteral("editPolicyDescription"));
  description->setAccessibleName(QStringLiteral("Description"));
  // Room for three lines plus 20 pixels: a line spacing of 16 gives 68.
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 20);
  column->addWidget(description);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text");
  cancel->setObjectName(QStringLiteral("editPolicyCancel"));
  auto* save = pageButton(QStringLiteral("Save"), "filled");
  save->setObjectName(QStringLiteral("editPolicySave"));
  row->addWidget(cancel);
  row->addWidget(save);
  column->addLayout(row);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

  brenk::ProviderContainer* holders = &container_;
  QPointer<QDialog> guard(dialog);
  // Saving applies to the policy that was shown when the dialog opened, even if rebuild() replaces
  // policy_ in the meantime.
  const std::shared_ptr<brenk::Policy> policy = policy_;
  // With the dialog as context the connection ends with it, so the raw name and description
  // pointers are valid whenever the slot runs.
  connect(save, &QPushButton::clicked, dialog, [guard, holders, policy, name, description] {
    const QString newName = name->text().trimmed();
    // A name of spaces only is empty after trimming. The dialog then stays open with what was
    // typed.
    if (newName.isEmpty()) {
      showErrorToast(guard, QStringLiteral("Policy name is required"));
      return;
    }
    // This coroutine captures nothing on purpose. Parameters are copied into the coroutine frame,
    // but captures would stay in the lambda object, which is destroyed when the slot returns,
    // while the update may still be waiting.
    auto run = [](QPointer<QDialog> guard, brenk::ProviderContainer* holders, std::shared_ptr<brenk::Policy> policy,
                  QString newName, QString newDescription) -> QCoro::Task<> {
      std::exception_ptr failure;
      try {
        // The description goes before the name. Both are QStrings, so swapping them would still
        // compile.
        auto updating = holders->notifier(policyProvider).updatePolicy(newDescription, newName, policy);
        co_await std::move(updating);
      } catch (...) {
        failure = std::current_exception();
      }
      // A dialog closed during the wait gets no toast in either case; closing it does not cancel
      // the update. On failure below, the dialog stays open so the user can try again.
      if (!guard) co_return;
      if (failure) {
        showErrorToast(guard, QStringLiteral("Failed to update policy: ") + brenk::errorText(failure));
        co_return;
      }
      // Read before accept(), because WA_DeleteOnClose gives the dialog up once it closes. The
      // success toast must hang on a widget that stays.
      QWidget* context = guard->parentWidget();
      guard->accept();
      showSuccessToast(context, QStringLiteral("Policy updated successfully"));
    };
    brenk::spawn(run(guard, holders, policy, newName, description->toPlainText().trimmed()));
  });
  dialog->open();
  return dialog;
}

void PolicyDetailScreen::uploadDocuments() {
  // uploading_ becomes true once files have been picked, so this holds off a second batch while
  // one is being sent.
  if (!policy_ || uploading_) return;
  brenk::spawn(runUploads(policy_));
}

// Picks files and sends them to the policy passed in, with a redraw before and after the
// transfers. The shared_ptr parameter keeps that policy alive even if the page moves on to another
// state or is destroyed.
QCoro::Task<> PolicyDetailScreen::runUploads(std::shared_ptr<brenk::Policy> policy) {
  QPointer<PolicyDetailScreen> self(this);
  std::optional<QList<brenk::PickedFile>> picked;
  std::exception_ptr failure;
  try {
    auto picking = brenk::FilePickerLock::pickFiles(
        brenk::FileTypeFilter::custom, QStringList{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")},
        true);
    picked = co_await std::move(picking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to upload documents: ") + brenk::errorText(failure));
    co_return;
  }
  // Nothing picked ends quietly. uploading_ is not set yet, so there is no state to restore.
  if (!picked || picked->isEmpty()) co_return;
  uploading_ = true;
  // rebuild() may have cleared policy_ while the picker was open. There is nothing to redraw then,
  // but the files still go to the policy passed in.
  if (policy_) showPolicy(policy_);
  // Fetched while the page is known to be alive. The loop goes on after the page is destroyed and
  // must not reach the container through a member, so the container has to outlive the uploads.
  brenk::ProviderContainer* holders = &container_;
  try {
    // One after the other; a failure leaves those before it attached and sends none after it.
    for (const brenk::PickedFile& file : *picked) {
      auto adding = holders->notifier(policyProvider).addDocumentToPolicy(file, policy);
      co_await std::move(adding);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reset after success and failure alike; if it stayed true, uploadDocuments() would refuse all
  // further batches on this page.
  uploading_ = false;
  if (policy_) showPolicy(policy_);
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to upload documents: ") + brenk::errorText(failure));
  } else {
    // Reached only when no file threw, so the number picked is also the number sent.
    showSuccessToast(this, QStringLiteral("Successfully uploaded %1 document(s)").arg(picked->size()));
  }
}

void PolicyDetailScreen::downloadDocument(const brenk::S3Object& document) { brenk::spawn(runDownload(document)); }

// Takes the document by value, since the frame lives on after the caller's reference is gone. The
// download service and getBinary() must work on the same shared record: the first call fetches for
// it and the second reads the bytes from it.
QCoro::Task<> PolicyDetailScreen::runDownload(brenk::S3Object document) {
  QPointer<PolicyDetailScreen> self(this);
  const QString name = policyDocumentFileName(document);
  showInfoToast(this, QStringLiteral("Downloading ") + name + QStringLiteral("..."));
  std::exception_ptr failure;
  bool written = false;
  try {
    auto record = std::make_shared<brenk::S3Object>(document);
    auto fetching = brenk::DocumentDownloadService::downloadDocument(record);
    co_await std::move(fetching);
    auto reading = record->getBinary();
    const QByteArray bytes = co_await std::move(reading);
    // If the page went away during the fetch, the bytes are dropped and no save is started.
    if (!self) co_return;
    auto saving = brenk::triggerBrowserDownload(bytes, name);
    written = co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to download document: ") + brenk::errorText(failure));
  } else if (written) {
    // A save that returns false without throwing shows neither the success nor the error toast.
    showSuccessToast(this, name + QStringLiteral(" downloaded successfully"));
  }
}

void PolicyDetailScreen::deleteDocument(const brenk::S3Object& document) {
  if (!policy_) return;
  // The policy is fixed here, before the question is asked, so a later change of policy_ does not
  // redirect the removal.
  brenk::spawn(runDelete(document, policy_));
}

QCoro::Task<> PolicyDetailScreen::runDelete(brenk::S3Object document, std::shared_ptr<brenk::Policy> policy) {
  QPointer<PolicyDetailScreen> self(this);
  const QString name = policyDocumentFileName(document);
  auto asking = DialogUtils::confirm(this, QStringLiteral("Delete Document"),
                                     QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?"),
                                     QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  // A page destroyed while the question is open counts as a no, whatever the answer was.
  if (!self || !yes) co_return;
  brenk::ProviderContainer* holders = &container_;
  std::exception_ptr failure;
  try {
    auto removing = holders->notifier(policyProvider).removeDocumentFromPolicy(document, policy);
    co_await std::move(removing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to delete document: ") + brenk::errorText(failure));
  } else {
    // No redraw is made here; the row goes when the look-up reports the changed policy and
    // rebuild() runs.
    showSuccessToast(this, QStringLiteral("Document deleted successfully"));
  }
}

}  // namespace kestrova
