/*
 * Builds the form for adding or editing an MCP server, checks what was typed, and saves or tests
 * it through the servers notifier. Typed values live in the widgets until Save or Test is pressed;
 * form() then gathers them into a McpServerForm, and a request made from that snapshot is awaited
 * in runSubmit or runTest. saving_ and testing_ keep the two operations from overlapping. Two list
 * editors, one for plain entries and one for secret pairs, hold their own rows and can be locked
 * during a save. Both coroutines check that the dialog still exists after waiting, before they
 * touch it.
 */
#include "kestrova/screens/settings/tabs/mcp_server_form_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/mcp_servers_provider.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kMcpFormLockGlyph = 0xE897;
constexpr char16_t kMcpCableGlyph = 0xEFE6;
// The width of the form without the dialog's side margins; the constructor adds 48 for the 24
// pixels on either side.
constexpr int kMcpFormWidth = 520;

// The parent may be a temporary one: mcpCaptioned later moves the field into its own block.
QLineEdit* mcpCompactField(const QString& hint, bool monospace, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  if (monospace) field->setFont(settingsMonospaceFont(13));
  return field;
}

// A caption, then the field.
QWidget* mcpCaptioned(const QString& caption, QWidget* field, QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(fieldCaption(caption, false, block));
  // The block takes over the field from whatever parent the caller gave it, so the two are shown,
  // hidden and destroyed together.
  field->setParent(block);
  column->addWidget(field);
  return block;
}

// A title with its note on the left and a switch on the right.
QWidget* mcpSwitchLine(const QString& title, const QString& note, brenk::ToggleSwitch* toggle, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(pageText(title, 14, 600, cs.onSurface, line));
  auto* noteLabel = pageText(note, 12, 400, cs.onSurfaceVariant, line);
  noteLabel->setWordWrap(true);
  texts->addWidget(noteLabel);
  // The texts take all spare width, which keeps the switch at the right edge and gives the
  // wrapping note room.
  row->addLayout(texts, 1);
  // The toggle may arrive without a parent, as both switches of the dialog do; from here the line
  // owns it.
  toggle->setParent(line);
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  return line;
}

QToolButton* mcpRemoveButton(const QString& tooltip, QWidget* parent) {
  return pageIconButton(PageGlyph::close, tooltip, brenk::currentTheme().colorScheme.error, 18, parent);
}

// The outcome of a connection test: green with the discovered tools, or the error.
QWidget* mcpTestResultBanner(const TestMcpServerResult& result, QWidget* parent) {
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  const QColor green = brenk::semanticColors(theme).success;
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("mcpTestResult"));
  // The outcome is also kept as a dynamic property, so it can be read from the widget without
  // looking at its texts or colours.
  box->setProperty("success", result.success);
  box->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  if (result.success) {
    // The style is bound to the object name so that the border and background do not spread to the
    // icon, the labels and the chips inside.
    box->setStyleSheet(QStringLiteral("#mcpTestResult { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(brenk::cssColor(brenk::theme::withAlpha(green, 0.1)),
                                brenk::cssColor(brenk::theme::withAlpha(green, 0.4))));
    head->addWidget(pageIcon(PageGlyph::checkCircle, green, 18, box));
    head->addWidget(pageText(QStringLiteral("Connection successful"), 13, 600, green, box), 1);
    column->addLayout(head);
    if (result.tools.isEmpty()) {
      column->addWidget(pageText(QStringLiteral("No tools discovered."), 12, 400, cs.onSurfaceVariant, box));
    } else {
      column->addWidget(pageText(QStringLiteral("Discovered tools:"), 12, 500, cs.onSurface, box));
      auto* chips = new QWidget(box);
      auto* flow = new brenk::FlowLayout(6, 6, chips);
      for (const QString& tool : result.tools) {
        auto* chip = pageText(tool, 11, 500, cs.onSurface, chips);
        chip->setObjectName(QStringLiteral("mcpToolChip"));
        chip->setFont(settingsMonospaceFont(11));
        // Setting a style sheet replaces the previous one, so the chip's rules are appended to
        // those that came from pageText instead of being set alone.
        chip->setStyleSheet(chip->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 2px 6px; }")
                                                     .arg(brenk::cssColor(brenk::theme::withAlpha(green, 0.16))));
        flow->addWidget(chip);
      }
      column->addWidget(chips);
    }
  } else {
    box->setStyleSheet(QStringLiteral("#mcpTestResult { background: %1; border-radius: 8px; }").arg(brenk::cssColor(cs.errorContainer)));
    head->addWidget(pageIcon(PageGlyph::error, cs.onErrorContainer, 18, box), 0, Qt::AlignTop);
    // A failed result may come without an error text; the general sentence then stands in for it.
    // Word wrap and the top-aligned icon are for long server messages.
    auto* text = pageText(result.error.value_or(QStringLiteral("Connection failed.")), 13, 500, cs.onErrorContainer, box);
    text->setObjectName(QStringLiteral("mcpTestError"));
    text->setWordWrap(true);
    head->addWidget(text, 1);
    column->addLayout(head);
  }
  return box;
}

}  // namespace

// The list is built in two levels: rows_ belongs to a holder that stays, while rebuild() swaps the
// single widget inside it. The input row therefore keeps its place and its text when the entries
// change. Enter in the input and the Add button both lead to add().
McpEntryListEditor::McpEntryListEditor(const QString& label, const QString& hint, QStringList entries, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(fieldCaption(label, false, this));
  auto* holder = new QWidget(this);
  rows_ = new QVBoxLayout(holder);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(4);
  column->addWidget(holder);
  auto* inputRow = new QHBoxLayout;
  input_ = mcpCompactField(hint, true, this);
  connect(input_, &QLineEdit::returnPressed, this, &McpEntryListEditor::add);
  inputRow->addWidget(input_, 1);
  addButton_ = pageIconButton(PageGlyph::add, QStringLiteral("Add"), brenk::currentTheme().colorScheme.primary, 20, this);
  addButton_->setObjectName(QStringLiteral("mcpEntryAdd"));
  connect(addButton_, &QToolButton::clicked, this, &McpEntryListEditor::add);
  inputRow->addWidget(addButton_);
  column->addLayout(inputRow);
  rebuild();
}

// Takes the trimmed input as a new entry. Format is not checked here, because the same editor also
// serves the tool allowlist, whose entries have no "="; an environment entry such as "TIMEOUT" is
// accepted now and refused by McpServerForm::problem() on Save. Duplicates are kept as separate
// entries.
void McpEntryListEditor::add() {
  if (!editable_) return;
  const QString text = input_->text().trimmed();
  if (text.isEmpty()) return;
  entries_ << text;
  input_->clear();
  rebuild();
}

void McpEntryListEditor::removeAt(int index) {
  // The index comes from a row's button and is checked against the current list, so an
  // out-of-range one changes nothing.
  if (!editable_ || index < 0 || index >= entries_.size()) return;
  entries_.removeAt(index);
  rebuild();
}

// Locks or unlocks the input and the existing remove buttons. The flag is stored as well because
// add() and removeAt() test it, and because rows built later take their state from it.
void McpEntryListEditor::setEditable(bool editable) {
  editable_ = editable;
  input_->setEnabled(editable);
  addButton_->setEnabled(editable);
  if (rowsHolder_) {
    for (auto* b : rowsHolder_->findChildren<QToolButton*>()) b->setEnabled(editable);
  }
}

// Throws away all rows and builds them again from entries_, the one source of what is shown. The
// row buttons rely on this: each holds the index its entry had when the row was made, and those
// indexes would be stale if rows outlived a removal.
void McpEntryListEditor::rebuild() {
  const auto& cs = brenk::currentTheme().colorScheme;
  delete rowsHolder_;
  rowsHolder_ = new QWidget;
  auto* list = new QVBoxLayout(rowsHolder_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(4);
  for (int i = 0; i < entries_.size(); ++i) {
    auto* line = new QWidget(rowsHolder_);
    line->setObjectName(QStringLiteral("mcpEntry"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("#mcpEntry { border: 1px solid %1; border-radius: 6px; }")
                            .arg(brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.4))));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(10, 4, 4, 4);
    auto* text = pageText(entries_[i], 12, 400, cs.onSurface, line);
    text->setObjectName(QStringLiteral("mcpEntryText"));
    text->setFont(settingsMonospaceFont(12));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    auto* remove = mcpRemoveButton(QStringLiteral("Remove"), line);
    remove->setObjectName(QStringLiteral("mcpEntryRemove"));
    remove->setEnabled(editable_);
    // With entries a, b, c, removing b makes c the entry at index 1, and the new button built for
    // c captures 1 instead of 2.
    connect(remove, &QToolButton::clicked, this, [this, i] { removeAt(i); });
    row->addWidget(remove);
    list->addWidget(line);
  }
  rows_->addWidget(rowsHolder_);
  // Visibility is set only after the layout has given the widget a parent; showing it before that
  // would open it as a window of its own. With no entries it is hidden, so it takes up no space.
  rowsHolder_->setVisible(!entries_.isEmpty());
}

McpSecretPairsEditor::McpSecretPairsEditor(const QString& label, const QString& nameHint,
                                           QList<QPair<QString, QString>> pairs, QWidget* parent)
    : QWidget(parent), nameHint_(nameHint) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  head->addWidget(pageIcon(kMcpFormLockGlyph, cs.onSurfaceVariant, 14, this));
  head->addWidget(fieldCaption(label, false, this), 1);
  column->addLayout(head);
  auto* note = pageText(QStringLiteral("Values are encrypted server-side and never returned in responses."), 11, 400,
                        cs.onSurfaceVariant, this);
  note->setWordWrap(true);
  column->addWidget(note);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(4);
  column->addLayout(rows_);
  add_ = pageButton(QStringLiteral("Add secret"), "text", PageGlyph::add, this);
  add_->setObjectName(QStringLiteral("mcpSecretAdd"));
  // The lambda drops the clicked signal's bool and calls addPair() with its default arguments,
  // which gives a blank row.
  connect(add_, &QPushButton::clicked, this, [this] { addPair(); });
  column->addWidget(add_, 0, Qt::AlignLeft);
  // This runs last because addPair() inserts into rows_, which has to exist by then.
  for (const auto& [name, value] : pairs) addPair(name, value);
}

// Returns every row as it stands, including blank and repeated names. Trimming, skipping and
// merging are left to buildMcpSecretMap when a request is made.
QList<QPair<QString, QString>> McpSecretPairsEditor::pairs() const {
  QList<QPair<QString, QString>> out;
  for (int i = 0; i < names_.size(); ++i) out.append({names_[i]->text(), values_[i]->text()});
  return out;
}

// Appends one row and records it in lines_, names_ and values_. These three lists run in parallel:
// index i must mean the same row in each, as pairs() and removeAt() depend on it.
void McpSecretPairsEditor::addPair(const QString& name, const QString& value) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* line = new QWidget(this);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* nameField = mcpCompactField(nameHint_, true, line);
  nameField->setObjectName(QStringLiteral("mcpSecretName"));
  nameField->setText(name);
  auto* valueField = mcpCompactField(QStringLiteral("value (write-only)"), true, line);
  valueField->setObjectName(QStringLiteral("mcpSecretValue"));
  valueField->setEchoMode(QLineEdit::Password);
  // Password echo hides the text on screen; these hints ask an input method not to predict,
  // capitalise or remember it either.
  valueField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                  Qt::ImhSensitiveData);
  valueField->addAction(brenk::iconFontIcon(kMcpFormLockGlyph, cs.onSurfaceVariant, 14), QLineEdit::LeadingPosition);
  valueField->setText(value);
  row->addWidget(nameField, 2);
  row->addWidget(valueField, 3);
  auto* remove = mcpRemoveButton(QStringLiteral("Remove secret"), line);
  remove->setObjectName(QStringLiteral("mcpSecretRemove"));
  // The position is looked up at click time, since rows stay in place when others go. If the first
  // of three rows is removed, the last one is found at index 1, not 2. A line already taken out
  // gives -1, which removeAt() ignores.
  connect(remove, &QToolButton::clicked, this, [this, line] { removeAt(lines_.indexOf(line)); });
  row->addWidget(remove);
  // A row takes on the editor's current lock state, just as setEditable() would set it.
  for (QWidget* w : std::initializer_list<QWidget*>{nameField, valueField, remove}) w->setEnabled(editable_);
  lines_ << line;
  names_ << nameField;
  values_ << valueField;
  rows_->addWidget(line);
}

// Drops the row from all three lists at once, so pairs() leaves it out from the next call even
// though its widgets still exist for a moment.
void McpSecretPairsEditor::removeAt(int index) {
  if (!editable_ || index < 0 || index >= lines_.size()) return;
  QWidget* line = lines_.takeAt(index);
  names_.removeAt(index);
  values_.removeAt(index);
  // Deletion waits for the event loop because the call usually comes from a button inside this
  // very line; hiding it makes the row disappear at once.
  line->hide();
  line->deleteLater();  // the fields, with whatever value was typed, go with their line
}

void McpSecretPairsEditor::setEditable(bool editable) {
  editable_ = editable;
  add_->setEnabled(editable);
  for (QWidget* line : lines_) {
    for (auto* w : line->findChildren<QWidget*>()) w->setEnabled(editable);
  }
}

// Builds all widgets from one starting form, for adding as well as editing. The order near the end
// matters: the fields are filled first, then the transport signal is connected, then the blocks
// are shown for the chosen transport, and only then is the height measured.
McpServerFormDialog::McpServerFormDialog(brenk::ProviderContainer& container, QString scope,
                                         std::optional<McpServer> server, std::function<void()> close, QWidget* parent)
    : QWidget(parent), container_(container), scope_(std::move(scope)), server_(std::move(server)), close_(std::move(close)) {
  setObjectName(QStringLiteral("mcpServerFormDialog"));
  // A QWidget subclass does not paint its style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#mcpServerFormDialog { background: %1; border-radius: 16px; }").arg(brenk::cssColor(cs.surface)));
  // Without a server the form starts from the struct's defaults: the stdio transport, enabled, all
  // else empty.
  const McpServerForm start = server_ ? McpServerForm::of(*server_) : McpServerForm{};
  // As wide as the form wants, narrower on a small window; as high as the window allows.
  const QSize host = parent ? parent->size() : QSize(kMcpFormWidth + 48, 800);
  // In a window 400 wide the dialog gets 376; from 592 upward it gets the full 568, and it never
  // goes below 280. For the height, a window of 800 gives a maximum of 752, and 320 is the lowest
  // maximum.
  setFixedWidth(std::min(kMcpFormWidth + 48, std::max(280, host.width() - 24)));
  setMaximumHeight(std::max(320, host.height() - 48));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(12);
  outer->addWidget(pageText(isEditing() ? QStringLiteral("Edit MCP Server") : QStringLiteral("Add MCP Server"), 18, 700,
                            cs.onSurface, this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("mcpFormContent"));
  content->setAttribute(Qt::WA_StyledBackground);
  content->setStyleSheet(QStringLiteral("#mcpFormContent { background: %1; }").arg(brenk::cssColor(cs.surface)));
  auto* form = new QVBoxLayout(content);
  form->setContentsMargins(0, 0, 8, 0);
  form->setSpacing(14);

  banner_ = brenk::makeTintedErrorBanner(content);
  form->addWidget(banner_);
  name_ = mcpCompactField(QStringLiteral("e.g. Filesystem Tools"), false, content);
  name_->setObjectName(QStringLiteral("mcpName"));
  name_->setText(start.name);
  form->addWidget(mcpCaptioned(QStringLiteral("Name"), name_, content));
  transport_ = new QComboBox(content);
  transport_->setObjectName(QStringLiteral("mcpTransport"));
  for (const QString& value : McpTransport::values) transport_->addItem(mcpTransportLabel(value), value);
  // A stored transport that is not in the known list gets an item of its own. Otherwise findData()
  // would give -1, nothing would be selected, and saving would send an empty transport in place of
  // the stored one.
  if (transport_->findData(start.transport) < 0) transport_->addItem(mcpTransportLabel(start.transport), start.transport);
  transport_->setCurrentIndex(transport_->findData(start.transport));
  form->addWidget(mcpCaptioned(QStringLiteral("Transport"), transport_, content));

  localBlock_ = new QWidget(content);
  auto* local = new QVBoxLayout(localBlock_);
  local->setContentsMargins(0, 0, 0, 0);
  local->setSpacing(14);
  command_ = mcpCompactField(QStringLiteral("e.g. /usr/local/bin/mcp-server"), true, localBlock_);
  command_->setObjectName(QStringLiteral("mcpCommand"));
  command_->setText(start.command);
  local->addWidget(mcpCaptioned(QStringLiteral("Command"), command_, localBlock_));
  arguments_ = mcpCompactField(QStringLiteral("e.g. --port 8080 --verbose"), true, localBlock_);
  arguments_->setObjectName(QStringLiteral("mcpArguments"));
  arguments_->setText(start.arguments);
  local->addWidget(mcpCaptioned(QStringLiteral("Arguments (space-separated)"), arguments_, localBlock_));
  form->addWidget(localBlock_);

  urlBlock_ = new QWidget(content);
  auto* remote = new QVBoxLayout(urlBlock_);
  remote->setContentsMargins(0, 0, 0, 0);
  url_ = mcpCompactField(QStringLiteral("https://example.com/mcp"), true, urlBlock_);
  url_->setObjectName(QStringLiteral("mcpUrl"));
  url_->setText(start.url);
  remote->addWidget(mcpCaptioned(QStringLiteral("URL"), url_, urlBlock_));
  form->addWidget(urlBlock_);

  env_ = new McpEntryListEditor(QStringLiteral("Environment Variables (KEY=VALUE)"), QStringLiteral("e.g. TIMEOUT=30"),
                                start.env, content);
  form->addWidget(env_);
  headers_ = new McpEntryListEditor(QStringLiteral("HTTP Headers (KEY=VALUE)"), QStringLiteral("e.g. X-Custom-Header=value"),
                                    start.headers, content);
  form->addWidget(headers_);
  secretEnv_ = new McpSecretPairsEditor(QStringLiteral("Secret Environment Variables"), QStringLiteral("KEY"),
                                        start.secretEnv, content);
  form->addWidget(secretEnv_);
  secretHeaders_ = new McpSecretPairsEditor(QStringLiteral("Secret HTTP Headers"), QStringLiteral("Header-Name"),
                                            start.secretHeaders, content);
  form->addWidget(secretHeaders_);
  allowlist_ = new McpEntryListEditor(QStringLiteral("Tool Allowlist (leave empty to allow all)"),
                                      QStringLiteral("e.g. read_file"), start.toolAllowlist, content);
  form->addWidget(allowlist_);
  enabled_ = new brenk::ToggleSwitch;
  enabled_->setObjectName(QStringLiteral("mcpEnabled"));
  enabled_->setCheckable(true);
  enabled_->setChecked(start.enabled);
  form->addWidget(mcpSwitchLine(QStringLiteral("Enabled"), QStringLiteral("Disabled servers are not passed to the AI agent."),
                             enabled_, content));
  // The switch exists only when editing, so form() and setSaving() test the pointer before using
  // it. A new server has no earlier secrets to preserve, and createRequest() sends what was typed
  // without asking the switch.
  if (isEditing()) {
    replaceSecrets_ = new brenk::ToggleSwitch;
    replaceSecrets_->setObjectName(QStringLiteral("mcpReplaceSecrets"));
    replaceSecrets_->setCheckable(true);
    form->addWidget(mcpSwitchLine(QStringLiteral("Replace secrets"),
                               QStringLiteral("When off, existing secrets are preserved unchanged. Turn on to overwrite "
                                              "with the values entered above."),
                               replaceSecrets_, content));
  }

  testBlock_ = new QWidget(content);
  auto* testColumn = new QVBoxLayout(testBlock_);
  testColumn->setContentsMargins(0, 0, 0, 0);
  testColumn->setSpacing(8);
  testColumn->addWidget(pageDivider(Qt::Horizontal, testBlock_));
  testColumn->addWidget(pageText(QStringLiteral("Test Connection"), 14, 600, cs.onSurface, testBlock_));
  auto* testNote = pageText(QStringLiteral("Verify connectivity and discover available tools. Secret headers entered "
                                           "above will be included in the test."),
                            12, 400, cs.onSurfaceVariant, testBlock_);
  testNote->setWordWrap(true);
  testColumn->addWidget(testNote);
  test_ = pageButton(QStringLiteral("Test Connection"), "outlined", kMcpCableGlyph, testBlock_);
  test_->setObjectName(QStringLiteral("mcpTest"));
  connect(test_, &QPushButton::clicked, this, &McpServerFormDialog::testConnection);
  testColumn->addWidget(test_, 0, Qt::AlignLeft);
  resultHolder_ = new QVBoxLayout;
  testColumn->addLayout(resultHolder_);
  form->addWidget(testBlock_);
  form->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("mcpCancel"));
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // The close callback is optional; with none given, Cancel does nothing.
    if (close_) close_();
  });
  actions->addWidget(cancel_);
  save_ = new brenk::BusyButton(isEditing() ? QStringLiteral("Save") : QStringLiteral("Add"), 16, this);
  save_->setObjectName(QStringLiteral("mcpSave"));
  brenk::setButtonKind(save_, brenk::ButtonKind::filled);
  save_->setRingColor(cs.onPrimary);
  connect(save_, &QPushButton::clicked, this, &McpServerFormDialog::submit);
  actions->addWidget(save_);
  outer->addLayout(actions);

  // Connected after the first selection, so filling the form does not trigger it. A shown test
  // result belongs to the transport it was made with and is cleared on a change.
  connect(transport_, &QComboBox::currentIndexChanged, this, [this] {
    showTestResult(std::nullopt);
    showTransportBlocks();
  });
  showTransportBlocks();
  // The form's natural height, up to the window's.
  content->adjustSize();
  // Measured after the blocks for the other transport are hidden, so they add no height. At least
  // 120 pixels of the maximum stay outside the scroll area: with a maximum of 752, its minimum
  // height is 632 at most, and longer content scrolls.
  scroll->setMinimumHeight(std::min(content->sizeHint().height(), maximumHeight() - 120));
  name_->setFocus();
}

// Takes a snapshot of the widgets without trimming or checking; McpServerForm does both later.
// Since it is a copy, edits made while a request runs do not alter that request.
McpServerForm McpServerFormDialog::form() const {
  McpServerForm form;
  form.name = name_->text();
  // The item's data holds the transport value; its text is only the label, such as "Streamable
  // HTTP" for "streamable_http".
  form.transport = transport_->currentData().toString();
  form.command = command_->text();
  form.arguments = arguments_->text();
  form.url = url_->text();
  form.env = env_->entries();
  form.headers = headers_->entries();
  form.toolAllowlist = allowlist_->entries();
  form.secretEnv = secretEnv_->pairs();
  form.secretHeaders = secretHeaders_->pairs();
  form.enabled = enabled_->isChecked();
  form.replaceSecrets = replaceSecrets_ && replaceSecrets_->isChecked();
  return form;
}

// Shows command and arguments for a local server, and URL, headers, secret headers and the
// connection test for a remote one. Both environment editors and the allowlist stay visible for
// either.
void McpServerFormDialog::showTransportBlocks() {
  // Hidden blocks keep what they hold; it is still checked and saved.
  const bool remote = McpTransport::isRemote(transport_->currentData().toString());
  localBlock_->setVisible(!remote);
  urlBlock_->setVisible(remote);
  headers_->setVisible(remote);
  secretHeaders_->setVisible(remote);
  testBlock_->setVisible(remote);
}

// Locks every input during a save and releases it afterwards. The entry and pair editors are
// locked through their own setEditable(), which also makes them refuse additions and removals.
void McpServerFormDialog::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, transport_, command_, arguments_, url_, enabled_}) {
    w->setEnabled(!saving);
  }
  if (replaceSecrets_) replaceSecrets_->setEnabled(!saving);
  for (McpEntryListEditor* editor : {env_, headers_, allowlist_}) editor->setEditable(!saving);
  for (McpSecretPairsEditor* editor : {secretEnv_, secretHeaders_}) editor->setEditable(!saving);
  // Both flags are consulted, here and in setTesting(), so that the end of one operation cannot
  // enable the buttons while the other is still running.
  const bool idle = !saving_ && !testing_;
  save_->setEnabled(idle);
  cancel_->setEnabled(idle);
  test_->setEnabled(idle);
}

// Unlike a save, a test leaves the fields editable: its request has already been built, and only
// the buttons are blocked.
void McpServerFormDialog::setTesting(bool testing) {
  testing_ = testing;
  test_->setText(testing ? QStringLiteral("Testing\u2026") : QStringLiteral("Test Connection"));
  const bool idle = !saving_ && !testing_;
  save_->setEnabled(idle);
  cancel_->setEnabled(idle);
  test_->setEnabled(idle);
}

// Replaces the shown result, or just removes it when given none. The pointer is cleared after the
// delete so that the next call does not delete the same banner twice.
void McpServerFormDialog::showTestResult(const std::optional<TestMcpServerResult>& result) {
  delete result_;
  result_ = nullptr;
  if (!result) return;
  result_ = mcpTestResultBanner(*result, testBlock_);
  resultHolder_->addWidget(result_);
  result_->show();
}

// Only the first problem is shown, and nothing is sent until it is solved. Further presses are
// ignored while a save or a test is under way.
void McpServerFormDialog::submit() {
  if (saving_ || testing_) return;
  const McpServerForm current = form();
  if (const auto problem = current.problem()) {
    banner_->setMessage(*problem);
    return;
  }
  // A QCoro task runs at once up to its first suspension, so saving_ is already set when this call
  // returns and a second press is turned away.
  brenk::spawn(runSubmit(current));
}

// Sends the create or update request and reports the outcome. The form is taken by value because
// the coroutine keeps using it after submit(), whose local it came from, has returned.
QCoro::Task<> McpServerFormDialog::runSubmit(McpServerForm form) {
  // The dialog may be destroyed while the request is pending. The guarded pointer then becomes
  // null, and no member may be used after the wait until it has been tested.
  QPointer<McpServerFormDialog> self(this);
  setSaving(true);
  banner_->setMessage(std::nullopt);
  McpServersNotifier& holder = container_.notifier(mcpServersProvider(scope_));
  const bool editing = isEditing();
  std::exception_ptr failure;
  try {
    if (editing) {
      auto updating = holder.updateMcpServer(*server_, form.updateRequest(*server_));
      co_await std::move(updating);
    } else {
      auto creating = holder.createMcpServer(form.createRequest(scope_));
      (void)co_await std::move(creating);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The error only: the request carries secret values.
    brenk::logError(QStringLiteral("McpServerFormDialog submit error: ") + brenk::errorText(failure));
    // The failure is logged before this test, so it is recorded even when the dialog has gone;
    // only the banner and the unlocking need the dialog.
    if (!self) co_return;
    banner_->setMessage(editing ? QStringLiteral("Failed to update MCP server. Please try again.")
                                : QStringLiteral("Failed to add MCP server. Please try again."));
    // On failure the inputs are released with their contents intact for another try. On success
    // they stay locked, since the dialog is about to close.
    setSaving(false);
    co_return;
  }
  if (!self) co_return;
  const QString name = form.name.trimmed();
  showSuccessToast(this, QStringLiteral("MCP server \"") + name + (editing ? QStringLiteral("\" updated") : QStringLiteral("\" added")));
  // Closing comes last, because the callback may destroy the dialog and nothing here may use it
  // afterwards.
  if (close_) close_();
}

// A test needs only a URL. problem() is not run, so a server can be tried before it has a name,
// and header entries without "=" are left out of the request instead of stopping it.
void McpServerFormDialog::testConnection() {
  if (saving_ || testing_) return;
  const McpServerForm current = form();
  if (current.url.trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Please enter a URL before testing."));
    return;
  }
  brenk::spawn(runTest(current.testRequest()));
}

// Runs the test and shows its outcome under the button. The previous result and any banner message
// are cleared first, so neither can be mistaken for an answer to this test.
QCoro::Task<> McpServerFormDialog::runTest(TestMcpServerRequest request) {
  QPointer<McpServerFormDialog> self(this);
  setTesting(true);
  showTestResult(std::nullopt);
  banner_->setMessage(std::nullopt);
  TestMcpServerResult result;
  try {
    auto testing = container_.notifier(mcpServersProvider(scope_)).testMcpServer(request);
    result = co_await std::move(testing);
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("McpServerFormDialog test error: ") + error);
    // A thrown error is turned into an unsuccessful result, so it takes the same path as a failure
    // reported by the server and appears in the result banner, not in the one at the top.
    result = TestMcpServerResult{false, {}, QStringLiteral("Connection test failed: ") + error};
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the buttons are released in both cases.
  setTesting(false);
  showTestResult(result);
}

}  // namespace kestrova
