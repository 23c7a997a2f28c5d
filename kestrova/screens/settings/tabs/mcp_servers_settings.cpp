/*
 * Puts the registered MCP servers of one scope at a time on a settings page and lets the user add,
 * edit and delete them. The page holds a scope selector and one card; choosing a scope throws the
 * card away and builds another. The card subscribes to the provider keyed by its scope and redraws
 * its body from the provider's current state on each notification, so the widgets keep no list of
 * their own. Add, edit and delete run as coroutines that may still be waiting when the card is
 * destroyed, so they check a QPointer to the card before they touch it again.
 */
#include "kestrova/screens/settings/tabs/mcp_servers_settings.h"

#include <QHBoxLayout>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/tabs/mcp_server_form_dialog.h"
#include "kestrova/services/providers/mcp_servers_provider.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kMcpLinkGlyph = 0xE157;
constexpr char16_t kMcpTerminalGlyph = 0xEB8E;
constexpr char16_t kMcpRowLockGlyph = 0xE897;

// setStyleSheet replaces the whole sheet of a widget, so the chip's rule is appended to whatever
// pageText has set instead of being set alone.
QLabel* mcpTintedChip(const QString& text, const QColor& ink, const QColor& tint, QWidget* parent) {
  auto* label = pageText(text, 11, 600, ink, parent);
  label->setStyleSheet(label->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 2px 8px; }")
                                                 .arg(brenk::cssColor(tint)));
  return label;
}

// An icon and one line of monospace text, cut with an ellipsis when too long.
QWidget* mcpMonospaceLine(char16_t glyph, const QString& text, const QString& name, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(pageIcon(glyph, cs.onSurfaceVariant, 14, line));
  auto* label = new brenk::ElidedLabel(text, line);
  label->setObjectName(name);
  label->setFont(settingsMonospaceFont(12));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurfaceVariant)));
  // The stretch gives the label the width that the icon leaves over; that is the room its text is
  // cut to.
  row->addWidget(label, 1);
  return line;
}

}  // namespace

// For display only: nothing is quoted, so command "run" with arguments "-v" and "my file" gives
// "run -v my file", where the last argument looks like two. Without a command the first part is an
// empty string and the text starts with a space; buildRow avoids that by asking only when a
// command is set.
QString mcpCommandPreview(const McpServer& server) {
  QStringList parts{server.command.value_or(QString())};
  parts << server.args.value_or(QStringList());
  return parts.join(QLatin1Char(' '));
}

McpServersCard::McpServersCard(brenk::ProviderContainer& container, QString scope, QWidget* parent)
    : QWidget(parent), container_(container), scope_(std::move(scope)) {
  setObjectName(QStringLiteral("mcpServersCard"));
  // Reads the member because the parameter has already been moved from in the initialiser list.
  // Any scope other than "user" gets the company wording.
  const bool personal = scope_ == QLatin1String("user");
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* head = new QHBoxLayout;
  head->setSpacing(16);
  head->addWidget(settingsHeader(personal ? QStringLiteral("Personal Servers") : QStringLiteral("Company Servers"),
                                 personal ? QStringLiteral("MCP servers available only to you.")
                                          : QStringLiteral("MCP servers shared across your company."),
                                 nullptr, inner),
                  1);
  add_ = pageButton(QStringLiteral("Add Server"), "filled", PageGlyph::add, inner);
  add_->setObjectName(QStringLiteral("mcpAddServer"));
  connect(add_, &QPushButton::clicked, this, &McpServersCard::openAddDialog);
  head->addWidget(add_, 0, Qt::AlignTop);
  column->addLayout(head);
  auto* bodyHolder = new QWidget(inner);
  body_ = new QVBoxLayout(bodyHolder);
  body_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bodyHolder);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentCard(inner, QMargins(24, 24, 24, 24)));
  // Comes after body_ is set, since rebuild() adds to it. The callback ignores the value it is
  // handed because rebuild() reads the state itself; the direct call below fills the card without
  // waiting for a first notification.
  servers_ = container_.listen(mcpServersProvider(scope_), this, [this](const auto&) { rebuild(); });
  rebuild();
}

// Replaces the whole body rather than updating rows. Deleting the old content also takes it out of
// body_'s layout, and on the first call content_ is null, which delete accepts.
void McpServersCard::rebuild() {
  delete content_;
  content_ = new QWidget;
  auto* list = new QVBoxLayout(content_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  const auto state = container_.read(mcpServersProvider(scope_));
  // Loading is tested first, so it wins over an error or an older value. A state with neither
  // error nor value also counts as loading; the last two branches rely on that, as they
  // dereference valueOrNull() without a check of their own.
  if (state.isLoading() || (!state.hasError() && !state.valueOrNull())) {
    list->addWidget(pageSpinner(content_, 28));
  } else if (state.hasError()) {
    // Retry only starts the refresh and does not wait for it; the outcome reaches the card through
    // the subscription.
    list->addWidget(settingsListErrorRow(QStringLiteral("Failed to load MCP servers."), QStringLiteral("mcpRetry"),
                                         [this] { brenk::spawn(container_.notifier(mcpServersProvider(scope_)).refresh()); },
                                         content_));
  } else if (state.valueOrNull()->servers.isEmpty()) {
    list->addWidget(settingsListEmptyText(QStringLiteral("No MCP servers configured. Add one to get started."), content_));
  } else {
    for (const McpServer& server : state.valueOrNull()->servers) list->addWidget(buildRow(server));
  }
  body_->addWidget(content_);
  // Has to follow addWidget: until the layout has given the content a parent, show() would open it
  // as a window of its own.
  content_->show();
}

// Builds one row without a parent; the list layout in rebuild() adopts it. The rows share one
// object name, so the "serverId" property is what tells them apart.
QWidget* McpServersCard::buildRow(const McpServer& server) {
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("mcpServerRow"));
  row->setProperty("serverId", server.id);
  // The attribute has the style sheet's background and border painted on a plain QWidget. The
  // sheet selects by object name because a rule without a selector would pass on to the labels and
  // buttons inside the row.
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("#mcpServerRow { background: %1; border: 1px solid %2; border-radius: 8px; }")
                         .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.03)),
                              brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.4))));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(14, 12, 8, 12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  auto* first = new QHBoxLayout;
  first->setSpacing(8);
  auto* name = new brenk::ElidedLabel(server.name, row);
  name->setObjectName(QStringLiteral("mcpServerName"));
  QFont nameFont = name->font();
  nameFont.setPixelSize(14);
  nameFont.setWeight(QFont::DemiBold);
  name->setFont(nameFont);
  name->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurface)));
  // Only the name stretches, so a long one is cut short while both chips keep their size.
  first->addWidget(name, 1);
  const QColor statusColor = server.enabled ? brenk::semanticColors(theme).success : cs.outline;
  auto* status = mcpTintedChip(server.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"), statusColor,
                            brenk::theme::withAlpha(statusColor, 0.14), row);
  status->setObjectName(QStringLiteral("mcpStatusChip"));
  first->addWidget(status);
  auto* transport = mcpTintedChip(mcpTransportLabel(server.transport), cs.onSurface,
                               brenk::theme::withAlpha(cs.secondary, 0.16), row);
  transport->setObjectName(QStringLiteral("mcpTransportChip"));
  first->addWidget(transport);
  texts->addLayout(first);
  // The URL and the command are each judged by their own content and not by the transport, so a
  // registration that has both shows both lines. Arguments without a command are not shown.
  if (server.url && !server.url->isEmpty()) texts->addWidget(mcpMonospaceLine(kMcpLinkGlyph, *server.url, QStringLiteral("mcpUrlLine"), row));
  if (server.command && !server.command->isEmpty()) {
    texts->addWidget(mcpMonospaceLine(kMcpTerminalGlyph, mcpCommandPreview(server), QStringLiteral("mcpCommandLine"), row));
  }
  // Only the names of the secrets are used here, never a value. A missing list counts as empty,
  // and with both empty the row has no chip area at all.
  const QStringList envKeys = server.secretEnvKeys.value_or(QStringList());
  const QStringList headerKeys = server.secretHeaderKeys.value_or(QStringList());
  if (!envKeys.isEmpty() || !headerKeys.isEmpty()) {
    auto* secrets = new QWidget(row);
    auto* flow = new brenk::FlowLayout(6, 6, secrets);
    QStringList chips;
    // The prefix tells the two kinds apart once they share one flow: an environment key TOKEN
    // becomes "env:TOKEN" and a header key of the same name "hdr:TOKEN". Environment keys come
    // first.
    for (const QString& key : envKeys) chips << QStringLiteral("env:") + key;
    for (const QString& key : headerKeys) chips << QStringLiteral("hdr:") + key;
    for (const QString& text : chips) {
      auto* holder = new QWidget(secrets);
      holder->setObjectName(QStringLiteral("mcpSecretChipBox"));
      holder->setAttribute(Qt::WA_StyledBackground);
      holder->setStyleSheet(QStringLiteral("#mcpSecretChipBox { background: %1; border-radius: 4px; }")
                                .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.08))));
      auto* hrow = new QHBoxLayout(holder);
      hrow->setContentsMargins(6, 2, 6, 2);
      hrow->setSpacing(4);
      hrow->addWidget(pageIcon(kMcpRowLockGlyph, cs.onSurfaceVariant, 11, holder));
      auto* chip = new QLabel(text, holder);
      chip->setObjectName(QStringLiteral("mcpSecretChip"));
      // Without this QLabel guesses the format, and a key that looks like markup would be rendered
      // instead of shown as typed.
      chip->setTextFormat(Qt::PlainText);
      chip->setFont(settingsMonospaceFont(11));
      chip->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(brenk::cssColor(cs.onSurfaceVariant)));
      hrow->addWidget(chip);
      flow->addWidget(holder);
    }
    texts->addWidget(secrets);
  }
  // The day is taken after the change to local time, so an update at 23:30 UTC shows the following
  // day to a user two hours ahead.
  auto* updated = pageText(QStringLiteral("Updated ") +
                               server.updatedAt.toLocal().toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd")),
                           11, 400, brenk::theme::withAlpha(cs.onSurface, 0.55), row);
  updated->setObjectName(QStringLiteral("mcpUpdated"));
  texts->addWidget(updated);
  line->addLayout(texts, 1);
  auto* edit = pageIconButton(PageGlyph::edit, QStringLiteral("Edit server"), cs.onSurfaceVariant, 20, row);
  edit->setObjectName(QStringLiteral("mcpEdit"));
  // The lambda keeps its own copy of the registration. The reference points into a state that
  // rebuild() holds only while it runs, and the click comes later.
  connect(edit, &QToolButton::clicked, this, [this, server] { openEditDialog(server); });
  line->addWidget(edit, 0, Qt::AlignTop);
  auto* remove = pageIconButton(PageGlyph::deleteIcon, QStringLiteral("Delete server"), cs.error, 20, row);
  remove->setObjectName(QStringLiteral("mcpDelete"));
  connect(remove, &QToolButton::clicked, this, [this, server] { confirmDelete(server); });
  line->addWidget(remove, 0, Qt::AlignTop);
  return row;
}

// Add and edit share one coroutine: an empty optional opens a blank form, a registration opens the
// form to change it.
void McpServersCard::openAddDialog() { brenk::spawn(runForm(std::nullopt)); }

void McpServersCard::openEditDialog(const McpServer& server) { brenk::spawn(runForm(server)); }

// Takes the registration by value so that the copy lives in the coroutine frame; a reference from
// the caller could dangle once the coroutine is suspended.
QCoro::Task<> McpServersCard::runForm(std::optional<McpServer> server) {
  QPointer<McpServersCard> self(this);
  // The dialog's builder gets the container and a copy of the scope instead of the card, so it
  // does not depend on the card's members.
  brenk::ProviderContainer* holders = &container_;
  const QString scope = scope_;
  auto showing = brenk::showOverlayDialog<bool>(
      this, [holders, scope, server](QWidget* host, brenk::OverlayComplete<bool> complete) {
        // Saving and "Cancel" both close with true, so the result cannot tell them apart. It is
        // dropped below, and the list is refreshed however the dialog ended.
        return new McpServerFormDialog(*holders, scope, server, [complete] { complete(true); }, host);
      });
  (void)co_await std::move(showing);
  // Saved, cancelled or dismissed: the list as the service has it now.
  if (!self) co_return;
  // Reached only while the card exists, because container_ and scope_ are its members. A card
  // deleted while the form was open skips the refresh.
  brenk::spawn(container_.notifier(mcpServersProvider(scope_)).refresh());
}

void McpServersCard::confirmDelete(const McpServer& server) { brenk::spawn(runDelete(server)); }

// Runs in three stages: ask, delete, report. The registration is a copy in the coroutine frame, so
// its name is still there for the messages after both waits.
QCoro::Task<> McpServersCard::runDelete(McpServer server) {
  QPointer<McpServersCard> self(this);
  auto asking = DialogUtils::confirm(this, QStringLiteral("Delete MCP server?"),
                                     QStringLiteral("\"") + server.name +
                                         QStringLiteral("\" will be permanently removed and can no longer be used by the AI agent."),
                                     QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  // If the card went away while the question was open, nothing is deleted, even when the user
  // confirmed.
  if (!self || !yes) co_return;
  std::exception_ptr failure;
  try {
    // No refresh is requested here. The row disappears when the provider's state changes and the
    // subscription calls rebuild().
    auto deleting = container_.notifier(mcpServersProvider(scope_)).deleteMcpServer(server);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The log entry is written whether or not the card still exists; only the toast needs the
    // card.
    brenk::logError(QStringLiteral("Failed to delete MCP server \"") + server.name + QStringLiteral("\": ") +
                    brenk::errorText(failure));
    if (self) showErrorToast(this, QStringLiteral("Failed to delete MCP server. Please try again."));
    co_return;
  }
  if (self) showSuccessToast(this, QStringLiteral("MCP server \"") + server.name + QStringLiteral("\" deleted"));
}

McpServersSettings::McpServersSettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* heading = new QWidget;
  auto* headColumn = new QVBoxLayout(heading);
  headColumn->setContentsMargins(0, 0, 0, 0);
  headColumn->setSpacing(12);
  headColumn->addWidget(settingsHeader(
      QStringLiteral("MCP Servers"),
      QStringLiteral("Connect Model Context Protocol (MCP) servers to extend the AI agent with external tools."), nullptr,
      heading));
  headColumn->addWidget(pageText(QStringLiteral("Scope"), 12, 600, cs.onSurfaceVariant, heading));
  selector_ = new brenk::SegmentedButton({QStringLiteral("Personal"), QStringLiteral("Company")}, heading);
  selector_->setObjectName(QStringLiteral("mcpScopeSelector"));
  // Set before the signal is connected, so it cannot reach showScope() while cardHolder_ is still
  // unset. The first card comes from the direct call at the end of the constructor.
  selector_->setCurrentIndex(0);
  // Index 1 is "company" and any other index falls back to "user", the same string the card
  // compares with to choose its wording.
  connect(selector_, &brenk::SegmentedButton::currentIndexChanged, this,
          [this](int index) { showScope(index == 1 ? QStringLiteral("company") : QStringLiteral("user")); });
  headColumn->addWidget(selector_, 0, Qt::AlignLeft);
  column->addWidget(new ContentCard(heading, QMargins(24, 24, 24, 24)));
  // The card has a layout of its own, which keeps its place between the heading and the stretch
  // each time it is replaced.
  cardHolder_ = new QVBoxLayout;
  cardHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(cardHolder_);
  column->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));
  showScope(scope_);
}

// Builds a new card on every call, even for the scope already shown. The constructor passes scope_
// itself, so the first assignment is a harmless self-assignment.
void McpServersSettings::showScope(const QString& scope) {
  scope_ = scope;
  // The card of the scope before goes at once, so its list never shows under the new heading.
  delete card_;
  // Deleting the old card has also destroyed its subscription, and its waiting coroutines now find
  // their QPointer null. The new card gets its parent from addWidget, which is why show() comes
  // last.
  card_ = new McpServersCard(container_, scope_);
  cardHolder_->addWidget(card_);
  card_->show();
}

}  // namespace kestrova
