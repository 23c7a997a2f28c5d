/*
 * Draws the list of personal API keys and runs the two actions on it, creating and revoking a key.
 * ApiKeysCard listens to apiKeysProvider and replaces its body when the provider changes; its
 * buttons start coroutines that show a dialog, call the provider's notifier or report the outcome.
 * GenerateApiKeyDialog collects a name, scopes and an expiry, sends them through the same
 * notifier, then swaps its form for a view of the returned key. Each coroutine here holds a
 * QPointer to its widget and tests it after awaiting, before it touches members, because the
 * widget can be destroyed while the coroutine is suspended.
 */
#include "kestrova/screens/settings/tabs/api_keys_card.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/api_keys_provider.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kKeyGlyph = 0xE73C;
// 90 days of 86,400 seconds each.
constexpr qint64 kNinetyDaysSeconds = 7776000;

// One checkbox of the form. The value is what goes to createApiKey and what apiKeyScopeLabel turns
// into the label; the description is the line under the box.
struct ScopeOffer {
  const char* value;
  const char* description;
};
// The form shows the boxes in this order. A value added here also needs a case in
// apiKeyScopeLabel, or its box is labelled with the raw value.
const ScopeOffer kScopes[] = {
    {"api:full",
     "Lets the key do everything you can do in the app, just like being signed in. Only share it with tools you trust."},
    {"worker:enroll",
     "A limited key that can only connect a new worker device to your account \u2014 it can't access anything else."},
};

// Builds a small rounded label whose background is a faint tint of its text colour. With dim, the
// text drops to 50% opacity and the tint from 12% to 6%, both taken from the full colour. The
// background rule is appended to the sheet pageText made, since setStyleSheet replaces the whole
// sheet and would lose what was there.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent, bool dim = false) {
  auto* label = pageText(text, 11, 600, dim ? brenk::theme::withAlpha(color, 0.5) : color, parent);
  label->setStyleSheet(label->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 2px 8px; }")
                                                 .arg(brenk::cssColor(brenk::theme::withAlpha(color, dim ? 0.06 : 0.12))));
  return label;
}

}  // namespace

QString apiKeyScopeLabel(const QString& scope) {
  if (scope == QLatin1String("api:full")) return QStringLiteral("API: Full Access");
  if (scope == QLatin1String("worker:enroll")) return QStringLiteral("Worker: Enroll");
  return scope;
}

// Converts to local time before the date is cut out, so the day can differ from the UTC one: 23:30
// UTC shows as the next day in a zone two hours ahead.
QString apiKeyDate(const brenk::DateTime& time) {
  return time.toLocal().toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Builds the whole form at once; the key view is made later, by showReveal(). The first expiry is
// the present moment plus 90 days, time of day included, while a date chosen in the picker starts
// at midnight.
GenerateApiKeyDialog::GenerateApiKeyDialog(brenk::ProviderContainer& container, std::function<void()> close,
                                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      close_(std::move(close)),
      expiresAt_(brenk::Clock::global().now().toLocal().addSeconds(kNinetyDaysSeconds)) {
  setObjectName(QStringLiteral("generateApiKeyDialog"));
  setFixedWidth(480);
  // A QWidget subclass does not paint a style sheet background without this attribute. The id
  // selector below keeps the rule off the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#generateApiKeyDialog { background: %1; border-radius: 16px; }").arg(brenk::cssColor(cs.surface)));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(24, 24, 24, 20);
  column_->setSpacing(12);
  title_ = pageText(QStringLiteral("Generate API Key"), 18, 700, cs.onSurface, this);
  column_->addWidget(title_);

  form_ = new QWidget(this);
  auto* form = new QVBoxLayout(form_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  banner_ = brenk::makeTintedErrorBanner(form_);
  form->addWidget(banner_);
  form->addWidget(fieldCaption(QStringLiteral("Name"), false, form_));
  name_ = new QLineEdit(form_);
  name_->setObjectName(QStringLiteral("apiKeyName"));
  name_->setPlaceholderText(QStringLiteral("e.g. CI/CD pipeline, Worker node A"));
  form->addWidget(name_);
  form->addWidget(fieldCaption(QStringLiteral("Scopes"), false, form_));
  form->addWidget(pageText(QStringLiteral("Select the permissions this key should have."), 12, 400, cs.onSurfaceVariant, form_));
  for (const ScopeOffer& offer : kScopes) {
    const QString value = QString::fromLatin1(offer.value);
    auto* box = new QCheckBox(apiKeyScopeLabel(value), form_);
    // scopeBox() finds the box again by this property, not by its label.
    box->setProperty("scope", value);
    // Keeps scopes_ in step with the boxes, also when code checks one, since toggled fires for
    // both. Removing first rules out duplicates, and ticking a box again moves its scope to the
    // end: ticking worker:enroll, then api:full, gives that order, and unticking and reticking
    // worker:enroll reverses it.
    connect(box, &QCheckBox::toggled, this, [this, value](bool on) {
      scopes_.removeAll(value);
      if (on) scopes_ << value;  // in the order ticked
    });
    boxes_ << box;
    form->addWidget(box);
    // Decoded as UTF-8 because a description may hold characters outside Latin-1, such as the long
    // dash in the second one.
    auto* line = pageText(QString::fromUtf8(offer.description), 12, 400, cs.onSurfaceVariant, form_);
    line->setWordWrap(true);
    line->setContentsMargins(26, 0, 0, 4);
    form->addWidget(line);
  }
  form->addWidget(fieldCaption(QStringLiteral("Expires"), false, form_));
  expiry_ = pageButton(QString(), "outlined", PageGlyph::calendar, form_);
  expiry_->setObjectName(QStringLiteral("apiKeyExpiry"));
  connect(expiry_, &QPushButton::clicked, this, [this] {
    if (submitting_) return;
    // The picker: tomorrow at the earliest, one year from now at the latest.
    QDialog picker(window());
    picker.setWindowTitle(QStringLiteral("Select expiry date (max 1 year)"));
    auto* layout = new QVBoxLayout(&picker);
    layout->addWidget(new QLabel(QStringLiteral("Select expiry date (max 1 year)"), &picker));
    auto* calendar = new QCalendarWidget(&picker);
    const brenk::DateTime now = brenk::Clock::global().now().toLocal();
    calendar->setMinimumDate(now.addSeconds(86400).toQDateTime().date());
    // 31,536,000 seconds are 365 days of 86,400, so across a leap day the last date offered is one
    // day short of the same date next year.
    calendar->setMaximumDate(now.addSeconds(31536000).toQDateTime().date());
    calendar->setSelectedDate(expiresAt_.toQDateTime().date());
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    connect(buttons, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    layout->addWidget(buttons);
    // Only OK changes the expiry; Cancel or closing the window leaves expiresAt_ as it was. The
    // calendar belongs to the picker on the stack, so its date is read before this handler ends.
    if (picker.exec() == QDialog::Accepted) setExpiryDate(calendar->selectedDate());
  });
  form->addWidget(expiry_, 0, Qt::AlignLeft);
  form->addWidget(pageText(QStringLiteral("Default: 90 days. Maximum: 1 year."), 12, 400, cs.onSurfaceVariant, form_));
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, form_);
  // The callback may be empty, and calling an empty std::function throws.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (close_) close_();
  });
  actions->addWidget(cancel_);
  generate_ = new brenk::BusyButton(QStringLiteral("Generate"), 16, form_);
  generate_->setObjectName(QStringLiteral("apiKeyGenerate"));
  brenk::setButtonKind(generate_, brenk::ButtonKind::filled);
  generate_->setRingColor(cs.onPrimary);
  connect(generate_, &QPushButton::clicked, this, &GenerateApiKeyDialog::submit);
  actions->addWidget(generate_);
  form->addLayout(actions);
  column_->addWidget(form_);
  // The button was made without text; this is the same format setExpiryDate() writes.
  expiry_->setText(expiresAt_.toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
  name_->setFocus();
}

// Returns null for a scope that kScopes does not offer.
QCheckBox* GenerateApiKeyDialog::scopeBox(const QString& scope) const {
  for (QCheckBox* box : boxes_) {
    if (box->property("scope").toString() == scope) return box;
  }
  return nullptr;
}

// Stores midnight at the start of the chosen day, so the key ends as that day begins: choosing
// tomorrow at 15:00 leaves nine hours. The one-day and one-year limits are set on the picker's
// calendar, so another caller must bring a valid date within them.
void GenerateApiKeyDialog::setExpiryDate(const QDate& date) {
  expiresAt_ = brenk::DateTime::fromParts(date.year(), date.month(), date.day());  // the start of that local day
  expiry_->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Checks the input and hands it to runSubmit(). The name is trimmed first, so one made of spaces
// counts as missing, and only the first problem found is shown. A call during a running request
// does nothing.
void GenerateApiKeyDialog::submit() {
  if (submitting_) return;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    banner_->setMessage(QStringLiteral("Please enter a name for this key."));
    return;
  }
  if (scopes_.isEmpty()) {
    banner_->setMessage(QStringLiteral("Please select at least one scope."));
    return;
  }
  brenk::spawn(runSubmit(name, scopes_, expiresAt_));
}

// Takes its arguments by value so they live in the coroutine frame across the await. A QCoro task
// starts running at the call, so submitting_ is already set when submit() returns and a second
// submit() stops at its guard.
QCoro::Task<> GenerateApiKeyDialog::runSubmit(QString name, QStringList scopes, brenk::DateTime expiresAt) {
  QPointer<GenerateApiKeyDialog> self(this);
  submitting_ = true;
  // Clears the message of an earlier attempt.
  banner_->setMessage(std::nullopt);
  generate_->setBusy(true);
  // The list type is spelled out because the pointers have different classes, from which a plain
  // braced list cannot deduce one type.
  for (QWidget* w : std::initializer_list<QWidget*>{name_, expiry_, cancel_, generate_}) w->setEnabled(false);
  for (QCheckBox* box : boxes_) box->setEnabled(false);
  // Stays empty if the request throws, which is how the code after the catch tells failure from
  // success. It is a local so that nothing is written to the dialog before the check that it still
  // exists.
  std::optional<QString> created;
  try {
    auto creating = container_.notifier(apiKeysProvider).createApiKey(name, scopes, expiresAt);
    created = (co_await std::move(creating)).key;
  } catch (...) {
  }
  // If the dialog is gone, the frame ends here and the returned key goes with it.
  if (!self) co_return;
  submitting_ = false;
  generate_->setBusy(false);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, expiry_, cancel_, generate_}) w->setEnabled(true);
  for (QCheckBox* box : boxes_) box->setEnabled(true);
  // The form is enabled again with its input untouched, so the user can press Generate once more.
  if (!created) {
    banner_->setMessage(QStringLiteral("Failed to generate API key. Please try again."));
    co_return;
  }
  key_ = created;
  showReveal();
}

// Needs key_ to be set, as runSubmit() does just before the call. The form is hidden, not deleted,
// because the accessors still hand out pointers to its widgets.
void GenerateApiKeyDialog::showReveal() {
  const auto& cs = brenk::currentTheme().colorScheme;
  form_->hide();
  title_->setText(QStringLiteral("API Key Created"));
  reveal_ = new QWidget(this);
  auto* column = new QVBoxLayout(reveal_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* warning = chip(QStringLiteral("Copy this key now. It will never be shown again once you close this dialog."),
                       settingsAmber(), reveal_);
  warning->setWordWrap(true);
  column->addWidget(warning);
  auto* keyRow = new QHBoxLayout;
  // Read-only and selectable; a long key scrolls inside the box rather than being cut off.
  auto* key = new QLineEdit(*key_, reveal_);
  key->setObjectName(QStringLiteral("apiKeyText"));
  key->setReadOnly(true);
  // Setting the text leaves the cursor at its end, which would scroll a long key to its tail;
  // position 0 shows its beginning.
  key->setCursorPosition(0);
  QFont mono(QStringLiteral("monospace"));
  // Lets Qt fall back to another fixed-width font where no family has this name.
  mono.setStyleHint(QFont::Monospace);
  mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  key->setFont(mono);
  keyRow->addWidget(key, 1);
  auto* copyIcon = pageIconButton(PageGlyph::copy, QStringLiteral("Copy to clipboard"), cs.primary, 20, reveal_);
  copyIcon->setObjectName(QStringLiteral("apiKeyCopyIcon"));
  connect(copyIcon, &QToolButton::clicked, this, &GenerateApiKeyDialog::copyKey);
  keyRow->addWidget(copyIcon);
  column->addLayout(keyRow);
  // Made only here, so copyButton() returns null until a key exists.
  copy_ = pageButton(QStringLiteral("Copy API Key"), "filled", PageGlyph::copy, reveal_);
  copy_->setObjectName(QStringLiteral("apiKeyCopy"));
  connect(copy_, &QPushButton::clicked, this, &GenerateApiKeyDialog::copyKey);
  column->addWidget(copy_);
  auto* done = pageButton(QStringLiteral("Done"), "text", 0, reveal_);
  done->setObjectName(QStringLiteral("apiKeyDone"));
  connect(done, &QPushButton::clicked, this, [this] {
    if (close_) close_();
  });
  column->addWidget(done, 0, Qt::AlignRight);
  column_->addWidget(reveal_);
  reveal_->show();  // at once, not on the next turn
}

// Serves both the icon and the button. The button is relabelled only once the clipboard call has
// finished without throwing. copy_ can be used there because key_ is set and the reveal view built
// without an await in between.
void GenerateApiKeyDialog::copyKey() {
  if (!key_) return;
  QPointer<GenerateApiKeyDialog> self(this);
  // Takes the pointer and the key as parameters, not captures: parameters are kept in the
  // coroutine frame, while captures would die with the lambda object when copyKey() returns.
  auto run = [](QPointer<GenerateApiKeyDialog> self, QString key) -> QCoro::Task<> {
    try {
      co_await copyToClipboard(key);
    } catch (...) {
      co_return;
    }
    if (!self) co_return;
    self->copy_->setText(QStringLiteral("Copied!"));
    self->copy_->setIcon(brenk::iconFontIcon(PageGlyph::checkCircle, brenk::currentTheme().colorScheme.onPrimary, 18));
    self->copy_->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(brenk::cssColor(settingsGreen())));
    showSuccessToast(self, QStringLiteral("API key copied to clipboard"));
  };
  brenk::spawn(run(self, *key_));
}

// Builds the fixed header and an empty body holder, subscribes, then fills the body once by hand.
// rebuild() replaces only what lies in the holder, so the Generate button survives each change.
ApiKeysCard::ApiKeysCard(brenk::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* head = new QHBoxLayout;
  head->setSpacing(16);
  auto* tile = pageIcon(kKeyGlyph, cs.primary, 22, inner);
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(tile->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 8px; }")
                                               .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.12))));
  head->addWidget(tile, 0, Qt::AlignTop);
  head->addWidget(settingsHeader(QStringLiteral("API Keys"),
                                 QStringLiteral("Personal API keys for authenticating programmatic access to the Kestrova API."),
                                 nullptr, inner),
                  1);
  generate_ = pageButton(QStringLiteral("Generate"), "filled", PageGlyph::add, inner);
  generate_->setObjectName(QStringLiteral("apiKeysGenerate"));
  connect(generate_, &QPushButton::clicked, this, &ApiKeysCard::openGenerateDialog);
  head->addWidget(generate_, 0, Qt::AlignTop);
  column->addLayout(head);
  auto* bodyHolder = new QWidget(inner);
  body_ = new QVBoxLayout(bodyHolder);
  body_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bodyHolder);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentCard(inner, QMargins(24, 24, 24, 24)));
  // The callback ignores the state it is given, since rebuild() reads the provider itself. The
  // subscription is kept in keys_.
  keys_ = container_.listen(apiKeysProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

// Throws the old content away and builds one of four views: spinner, error with Retry, empty text
// or rows. Deleting a widget also takes it out of its layout, and on the first call content_ is
// null, so the delete does nothing.
void ApiKeysCard::rebuild() {
  delete content_;
  content_ = new QWidget;
  auto* list = new QVBoxLayout(content_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  const auto state = container_.read(apiKeysProvider);
  // Loading is tested first, so it wins over an error or older keys still in the state. A state
  // with neither error nor value counts as loading too, which lets the later branches rely on a
  // value.
  if (state.isLoading() || (!state.hasError() && !state.valueOrNull())) {
    list->addWidget(pageSpinner(content_, 28));
  } else if (state.hasError()) {
    list->addWidget(settingsListErrorRow(QStringLiteral("Failed to load API keys."), QStringLiteral("apiKeysRetry"),
                                         [this] { brenk::spawn(container_.notifier(apiKeysProvider).refresh()); }, content_));
  } else if (state.valueOrNull()->keys.isEmpty()) {
    list->addWidget(settingsListEmptyText(QStringLiteral("No API keys yet. Generate one to get started."), content_));
  } else {
    for (const ApiKeyView& key : state.valueOrNull()->keys) list->addWidget(buildRow(key));
  }
  body_->addWidget(content_);
  content_->show();
}

// Returns a row without a parent; adding it to the list's layout gives it one. Any status but
// active draws the row faded and without a Revoke button.
QWidget* ApiKeysCard::buildRow(const ApiKeyView& key) {
  const auto& cs = brenk::currentTheme().colorScheme;
  const bool active = key.status == ApiKeyStatus::active;
  const bool dim = !active;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("apiKeyRow"));
  row->setProperty("keyId", key.keyId);
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("#apiKeyRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                         .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, dim ? 0.02 : 0.04)),
                              brenk::cssColor(brenk::theme::withAlpha(cs.outline, dim ? 0.2 : 0.4))));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(14, 12, 8, 12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  const QColor ink = dim ? brenk::theme::withAlpha(cs.onSurface, 0.5) : cs.onSurface;
  const QColor faded = dim ? brenk::theme::withAlpha(cs.onSurfaceVariant, 0.5) : cs.onSurfaceVariant;
  auto* first = new QHBoxLayout;
  auto* name = pageText(key.name, 14, 600, ink, row);
  name->setObjectName(QStringLiteral("apiKeyName"));
  first->addWidget(name);
  // These defaults stand for ApiKeyStatus::unknown, whose case changes nothing.
  QString statusText = QStringLiteral("Unknown");
  QColor statusColor = cs.outline;
  switch (key.status) {
    case ApiKeyStatus::active:
      statusText = QStringLiteral("Active");
      statusColor = settingsGreen();
      break;
    case ApiKeyStatus::revoked:
      statusText = QStringLiteral("Revoked");
      statusColor = cs.error;
      break;
    case ApiKeyStatus::expired:
      statusText = QStringLiteral("Expired");
      statusColor = settingsAmber();
      break;
    case ApiKeyStatus::unknown:
      break;
  }
  auto* status = chip(statusText, statusColor, row, dim);
  status->setObjectName(QStringLiteral("apiKeyStatus"));
  first->addWidget(status);
  first->addStretch(1);
  texts->addLayout(first);
  auto* prefix = pageText(QStringLiteral("Key prefix: ") + key.prefix + QStringLiteral("\u2026"), 12, 400, faded, row);
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(12);
  prefix->setFont(mono);
  texts->addWidget(prefix);
  auto* scopes = new QHBoxLayout;
  scopes->setSpacing(6);
  for (const QString& scope : key.scopes) {
    auto* c = chip(apiKeyScopeLabel(scope), cs.secondary, row, dim);
    c->setObjectName(QStringLiteral("apiKeyScope"));
    scopes->addWidget(c);
  }
  scopes->addStretch(1);
  texts->addLayout(scopes);
  // For a key that has not been used, the line reads Created, its date, Never used, then Expires
  // and that date, with dots between.
  const QString dates = QStringLiteral("Created ") + apiKeyDate(key.createdAt) + QStringLiteral(" \u00b7 ") +
                        (key.lastUsedAt ? QStringLiteral("Last used ") + apiKeyDate(*key.lastUsedAt) : QStringLiteral("Never used")) +
                        QStringLiteral(" \u00b7 Expires ") + apiKeyDate(key.expiresAt);
  auto* datesLabel = pageText(dates, 11, 400, faded, row);
  datesLabel->setObjectName(QStringLiteral("apiKeyDates"));
  texts->addWidget(datesLabel);
  line->addLayout(texts, 1);
  if (active) {
    auto* revoke = pageIconButton(PageGlyph::block, QStringLiteral("Revoke key"), cs.error, 20, row);
    revoke->setObjectName(QStringLiteral("apiKeyRevoke"));
    // The handler needs its own copy: the reference points into the provider's list, which may be
    // replaced while the button is still there.
    const ApiKeyView copy = key;
    connect(revoke, &QToolButton::clicked, this, [this, copy] { confirmRevoke(copy); });
    line->addWidget(revoke, 0, Qt::AlignTop);
  }
  return row;
}

void ApiKeysCard::openGenerateDialog() { brenk::spawn(runGenerate()); }

// Waits until the dialog closes, then reloads the list. The result is dropped because the key may
// exist however the dialog ended, so a cancelled dialog costs one extra reload.
QCoro::Task<> ApiKeysCard::runGenerate() {
  QPointer<ApiKeysCard> self(this);
  // The builder captures the container and not the card, so making the dialog does not depend on
  // the card.
  brenk::ProviderContainer* holders = &container_;
  auto showing = brenk::showOverlayDialog<bool>(this, [holders](QWidget* host, brenk::OverlayComplete<bool> complete) {
    return new GenerateApiKeyDialog(*holders, [complete] { complete(true); }, host);
  });
  (void)co_await std::move(showing);
  // Whatever the outcome: the list as the service has it now.
  if (!self) co_return;
  brenk::spawn(container_.notifier(apiKeysProvider).refresh());
}

// runRevoke() takes the key by value, so the caller's reference need not outlive this call.
void ApiKeysCard::confirmRevoke(const ApiKeyView& key) { brenk::spawn(runRevoke(key)); }

// Asks first, then revokes and shows a toast. It does not touch the rows itself: they change when
// the provider does, through the listener that calls rebuild().
QCoro::Task<> ApiKeysCard::runRevoke(ApiKeyView key) {
  QPointer<ApiKeysCard> self(this);
  auto asking = DialogUtils::confirm(this, QStringLiteral("Revoke API key?"),
                                     QStringLiteral("Key \"") + key.name + QStringLiteral("\" (") + key.prefix +
                                         QStringLiteral("\u2026) will be permanently revoked and can no longer be used."),
                                     QStringLiteral("Revoke"), PageGlyph::block);
  const bool yes = co_await std::move(asking);
  // Stops when the card has gone as well as when the user declined.
  if (!self || !yes) co_return;
  // Carries the outcome out of the try block, so one check of self covers both toasts.
  bool failed = false;
  try {
    auto revoking = container_.notifier(apiKeysProvider).revokeApiKey(key);
    co_await std::move(revoking);
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    showErrorToast(this, QStringLiteral("Failed to revoke API key. Please try again."));
  } else {
    showSuccessToast(this, QStringLiteral("API key \"") + key.name + QStringLiteral("\" revoked"));
  }
}

}  // namespace kestrova
