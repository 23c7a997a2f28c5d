#include "kestrova/screens/settings/tabs/mcp_servers_settings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include "kestrova/screens/settings/tabs/mcp_server_form.h"
#include "kestrova/screens/settings/tabs/mcp_server_form_dialog.h"
#include "kestrova/services/providers/mcp_servers_provider.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"
#include "tests/support/loopback_tool_server.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Needs no window or service: it calls the form's check and the parsing helpers directly.
TEST(McpServerForm, ChecksInTheirOrderAndSplitsArgumentsSecretsAndTestHeaders) {
  struct Check {
    McpServerForm form;
    const char* problem;  // "" none
  };
  // A valid form that the rows below damage one way at a time. With no transport set it is treated
  // as stdio, so it needs a command.
  McpServerForm stdio;
  stdio.name = QStringLiteral(" Tools ");
  stdio.command = QStringLiteral("mcp");
  // Takes the form by value, so a change made for one row never reaches the next.
  auto with = [](McpServerForm f, auto change) {
    change(f);
    return f;
  };
  // The rows fix the order of the checks: name, then command or URL by transport, then env
  // entries, then header entries. With env A=1, B, C and header H, the first bad env entry B is
  // the one reported. An unknown transport such as "custom" needs a URL just as "sse" does, even
  // though a command is set. The last row shows that an entry only has to contain "=": both "=v"
  // and "A=" pass.
  const Check checks[] = {
      {with(stdio, [](auto& f) { f.name = QStringLiteral("  "); f.command.clear(); }), "Please enter a name for this server."},
      {with(stdio, [](auto& f) { f.command = QStringLiteral(" "); }), "Please enter the command to launch this server."},
      {with(stdio, [](auto& f) { f.transport = QStringLiteral("sse"); }), "Please enter a URL for this server."},
      {with(stdio, [](auto& f) { f.transport = QStringLiteral("custom"); }), "Please enter a URL for this server."},
      {with(stdio, [](auto& f) { f.env = {"A=1", "B", "C"}; f.headers = {"H"}; }),
       "Entries must be in KEY=VALUE format: \"B\" is invalid."},
      // Header entries count while the transport hides them.
      {with(stdio, [](auto& f) { f.headers = {"X-Key"}; }), "Entries must be in KEY=VALUE format: \"X-Key\" is invalid."},
      {with(stdio, [](auto& f) { f.headers = {"=v"}; f.env = {"A="}; }), ""},
  };
  // No problem is folded to an empty string here, so it compares equal to the "" in the table.
  for (const Check& c : checks) EXPECT_EQ(c.form.problem().value_or(QString()).toStdString(), c.problem);

  // Runs of spaces, tabs and newlines count as one separator, so no empty arguments appear at the
  // ends or in between.
  EXPECT_EQ(parseMcpArgs(QStringLiteral("  -y \t server   --port 8\n")), (QStringList{"-y", "server", "--port", "8"}));
  EXPECT_TRUE(parseMcpArgs(QStringLiteral("   ")).isEmpty());
  // Names are trimmed before they are compared, so " TOKEN " and "TOKEN" are one key and the later
  // value "again" wins. The pair with an empty name is dropped.
  const SecretMap secrets = buildMcpSecretMap({{" TOKEN ", " spaced "}, {"", "dropped"}, {"KEY", "1"}, {"TOKEN", "again"}});
  EXPECT_EQ(secrets, (SecretMap{{"TOKEN", "again"}, {"KEY", "1"}}));
  // Splits at the first "=" and trims nothing: "B = x=y" gives the name "B " and the value " x=y".
  // Entries with no "=" or no name are left out without an error, a repeated name keeps its last
  // value, and "C=" keeps an empty one.
  const SecretMap headers = mcpTestHeaderMap({"A=1", "=skipped", "none", "B = x=y", "A=2", "C="});
  EXPECT_EQ(headers, (SecretMap{{"A", "2"}, {"B ", " x=y"}, {"C", ""}}));
  EXPECT_EQ(mcpTransportLabel(QStringLiteral("streamable_http")), QStringLiteral("Streamable HTTP"));
  // A transport without a label of its own is shown by its raw value.
  EXPECT_EQ(mcpTransportLabel(QStringLiteral("websocket")), QStringLiteral("websocket"));
}

class McpServersSettingsTest : public testsupport::SettingsTest {
 protected:
  // Gives null when the screen or tab cannot be opened. A load that times out is recorded as a
  // failure but the tab is still returned, so callers go on to wait for the row they need.
  McpServersSettings* openMcp() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    auto* tab = qobject_cast<McpServersSettings*>(openTab(screen, QStringLiteral("MCP Servers")));
    if (tab) {
      // Both conditions are needed: a missing spinner could also mean that loading has not begun,
      // and a logged request does not mean that its reply has been shown.
      EXPECT_TRUE(waitUntil([&] { return !tab->card()->findChild<QWidget*>(QStringLiteral("pageSpinner")) && lists() > 0; }));
    }
    settle();
    return tab;
  }
  // Stores a record under its id, which the fields must include as a string. Using an id again
  // puts a fresh record in place of the old one, which the update cases rely on.
  void putServer(const brenk::Json& fields, const std::string& owner = "u-ann") {
    brenk::Json server{{"scope", "user"}, {"owner", owner}, {"createdAt", "2026-01-02T03:04:05.000Z"},
                       {"updatedAt", "2026-03-07T10:00:00.000Z"}};
    // Merged last so that the given fields beat the defaults, for example a scope of "company"
    // over "user".
    server.update(fields);
    standin().store().put("mcp-servers", server["id"].get<std::string>(), server);
  }
  // Counts the list requests logged so far. An empty scope counts them all; otherwise the whole
  // query must equal "scope=" plus the scope, so a request with further parameters would not
  // count.
  std::size_t lists(const std::string& scope = "") {
    std::size_t n = 0;
    // The condition adds 1 or 0 to the count.
    for (const auto& r : standin().requests("GET", "/go-api/account/mcp-servers")) n += scope.empty() || r.query == "scope=" + scope;
    return n;
  }
  // Null means that no row has this id at the moment, which tests use both to wait for a row and
  // to prove one absent. Don't keep the pointer across a reload, which may rebuild the rows.
  QWidget* row(McpServersSettings* tab, const QString& id) {
    for (auto* r : tab->findChildren<QWidget*>(QStringLiteral("mcpServerRow"))) {
      if (r->property("serverId").toString() == id) return r;
    }
    return nullptr;
  }
  // Gives an empty list when no label has the name, so a missing line can be told from one with
  // empty text.
  static QStringList textsOf(QWidget* root, const QString& name) {
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>(name)) out << l->text();
    return out;
  }
  // Opens the add form when no id is given, otherwise the edit form of that row. It gives null
  // after recording a failure, so callers must check the result.
  McpServerFormDialog* openForm(McpServersSettings* tab, const QString& editId = QString()) {
    if (editId.isEmpty()) {
      tab->card()->addButton()->click();
    } else {
      // The list shows the server once its reload after the last save has come back.
      QToolButton* edit = nullptr;
      // The row is looked up again on each poll, because a reload may replace it while this waits.
      EXPECT_TRUE(waitUntil([&] {
        QWidget* shown = row(tab, editId);
        return shown && (edit = shown->findChild<QToolButton*>(QStringLiteral("mcpEdit"))) != nullptr;
      }));
      // The expectation above does not stop the function, so this keeps a missing button from
      // being dereferenced.
      if (!edit) return nullptr;
      edit->click();
    }
    McpServerFormDialog* dialog = nullptr;
    // Takes the first form found in the window. An earlier form still awaiting deletion could be
    // returned instead, which is why the closing helpers wait until it is gone.
    EXPECT_TRUE(waitUntil([&] { return (dialog = window().findChild<McpServerFormDialog*>()) != nullptr; }));
    settle();
    return dialog;
  }
  // Picks by the stored value, not the visible label. An unknown value gives index -1, which
  // leaves the box with nothing selected.
  void setTransport(McpServerFormDialog* d, const char* value) {
    d->transportBox()->setCurrentIndex(d->transportBox()->findData(QString::fromLatin1(value)));
  }
  // Adds the text without checking it, so tests can put in malformed entries such as "BROKEN" and
  // see how the form handles them later.
  static void addEntry(McpEntryListEditor* editor, const QString& text) {
    editor->input()->setText(text);
    editor->add();
  }
  // Saves and gives the body of the request it sent, once the dialog has closed.
  std::string saveAndBody(McpServerFormDialog* d, const std::string& method, const std::string& path) {
    // The log also holds requests from earlier cases, so the new one is told by the count growing
    // by exactly one.
    const std::size_t before = standin().requests(method, path).size();
    d->saveButton()->click();
    EXPECT_TRUE(waitUntil([&] {
      // A widget released with deleteLater can still be found until its delete event is handled.
      // Sending those events here lets the search below see that the form is gone.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window().findChild<McpServerFormDialog*>();
    }));
    const auto sent = standin().requests(method, path);
    EXPECT_EQ(sent.size(), before + 1);
    // The body is dumped as text so that callers compare key order as well as values. With nothing
    // sent it gives an empty string instead of reading the back of an empty list.
    return sent.empty() ? std::string() : sent.back().jsonBody().dump();
  }
  // Leaves the form without saving, and waits for its deletion so that a later openForm cannot
  // pick it up.
  void closeForm(McpServerFormDialog* d) {
    d->cancelButton()->click();
    EXPECT_TRUE(waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window().findChild<McpServerFormDialog*>();
    }));
  }
};

TEST_F(McpServersSettingsTest, RowsShowTransportStatusAddressCommandSecretsAndDate) {
  // A reply object with no list in it has to read as an empty list, not as an error. The count of
  // 1 spends the injected reply on the first load, so the refresh further down gets the stored
  // records.
  standin().injectStatus("GET", "/go-api/account/mcp-servers", 200, "{}", 1);
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  EXPECT_TRUE(showsText(tab, QStringLiteral("No MCP servers configured. Add one to get started.")));
  EXPECT_TRUE(showsText(tab, QStringLiteral("Personal Servers")));

  putServer({{"id", "s1"}, {"name", "Files"}, {"transport", "stdio"}, {"enabled", true}, {"command", "npx"},
             {"args", {"-y", "server"}}, {"secretEnvKeys", {"API_KEY", "TOKEN"}}, {"secretHeaderKeys", {"Authorization"}}});
  // No "enabled" field is given, and the row is expected to say Disabled.
  putServer({{"id", "s2"}, {"name", "Remote"}, {"transport", "streamable_http"}, {"url", "https://tools.example.com/mcp"}});
  // Has an unknown transport and neither URL nor command, so the row must do without both lines.
  putServer({{"id", "s3"}, {"name", "Odd"}, {"transport", "websocket"}});
  putServer({{"id", "other"}, {"name", "Not Ann's"}, {"transport", "http"}}, "u-someone");
  runSync(container().notifier(mcpServersProvider(QStringLiteral("user"))).refresh());
  // The rows come from one reply, so once s3 is there the absence of "other" means it was left out
  // and not merely late.
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s3")); }));
  EXPECT_FALSE(row(tab, QStringLiteral("other")));
  QWidget* files = row(tab, QStringLiteral("s1"));
  EXPECT_EQ(textsOf(files, QStringLiteral("mcpStatusChip")), QStringList{"Enabled"});
  EXPECT_EQ(textsOf(files, QStringLiteral("mcpTransportChip")), QStringList{"stdio"});
  EXPECT_EQ(textsOf(files, QStringLiteral("mcpCommandLine")), QStringList{"npx -y server"});
  EXPECT_TRUE(textsOf(files, QStringLiteral("mcpUrlLine")).isEmpty());
  // Env names come before header names, each with its own prefix; the record holds no secret
  // values to show.
  EXPECT_EQ(textsOf(files, QStringLiteral("mcpSecretChip")), (QStringList{"env:API_KEY", "env:TOKEN", "hdr:Authorization"}));
  // Only the date part of updatedAt is shown, here from 2026-03-07T10:00:00.000Z.
  EXPECT_EQ(textsOf(files, QStringLiteral("mcpUpdated")), QStringList{"Updated 2026-03-07"});
  QWidget* remote = row(tab, QStringLiteral("s2"));
  EXPECT_EQ(textsOf(remote, QStringLiteral("mcpStatusChip")), QStringList{"Disabled"});
  EXPECT_EQ(textsOf(remote, QStringLiteral("mcpTransportChip")), QStringList{"Streamable HTTP"});
  EXPECT_EQ(textsOf(remote, QStringLiteral("mcpUrlLine")), QStringList{"https://tools.example.com/mcp"});
  QWidget* odd = row(tab, QStringLiteral("s3"));
  EXPECT_EQ(textsOf(odd, QStringLiteral("mcpTransportChip")), QStringList{"websocket"});
  EXPECT_TRUE(textsOf(odd, QStringLiteral("mcpUrlLine")).isEmpty());
  EXPECT_TRUE(textsOf(odd, QStringLiteral("mcpCommandLine")).isEmpty());
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("mcp_servers_%1_light").arg(width));
  }

  // A failed load shows the error row; Retry loads again.
  standin().injectStatus("GET", "/go-api/account/mcp-servers", 500, R"({"message":"down"})", -1);
  // The fault was injected with -1 and lasts until clearFaults, so this refresh is sure to fail.
  runSync(container().notifier(mcpServersProvider(QStringLiteral("user"))).refresh());
  ASSERT_TRUE(waitUntil([&] { return showsText(tab, QStringLiteral("Failed to load MCP servers.")); }));
  // Has to come before Retry, which would otherwise meet the same failure.
  standin().clearFaults();
  buttonWithText(tab, QStringLiteral("Retry"))->click();
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s1")); }));
}

TEST_F(McpServersSettingsTest, SwitchingToCompanyLoadsItsListAndAMemberCannotAddThere) {
  // Ann joins the company with the plain USER role, which the refused save below depends on.
  giveAnnCompany("USER");
  putServer({{"id", "mine"}, {"name", "Mine"}, {"transport", "http"}, {"url", "https://a.example.com"}});
  putServer({{"id", "shared"}, {"name", "Shared"}, {"transport", "sse"}, {"url", "https://kb.example.com/sse"},
             {"scope", "company"}},
            "c1");
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("mine")); }));
  // Segment 1 is the company scope. The checks that follow run without waiting, so the heading
  // must change and the personal rows must go at once, not when the company list arrives.
  clickSegment(tab->scopeSelector(), 1);
  EXPECT_EQ(tab->selectedScope(), QStringLiteral("company"));
  EXPECT_TRUE(showsText(tab, QStringLiteral("Company Servers")));
  EXPECT_FALSE(row(tab, QStringLiteral("mine")));  // never under the company heading
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("shared")); }));
  // Switching must load the company list once, not twice.
  EXPECT_EQ(lists("company"), 1u);

  // The form opens and can be filled in even for a member; the refusal comes only with the save.
  // No fault is injected here.
  McpServerFormDialog* form = openForm(tab);
  ASSERT_TRUE(form);
  form->nameField()->setText(QStringLiteral("Team tools"));
  setTransport(form, "http");
  form->urlField()->setText(QStringLiteral("https://team.example.com/mcp"));
  addEntry(form->envEditor(), QStringLiteral("MODE=fast"));
  // Clicked directly because saveAndBody waits for the form to close, and a refused save leaves it
  // open.
  form->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return form->errorBanner()->message().has_value(); }));
  EXPECT_EQ(*form->errorBanner()->message(), QStringLiteral("Failed to add MCP server. Please try again."));
  // What was typed stays.
  EXPECT_EQ(form->nameField()->text(), QStringLiteral("Team tools"));
  EXPECT_EQ(form->envEditor()->entries(), QStringList{"MODE=fast"});
  // Save must be usable again after a failure so that the user can retry.
  EXPECT_TRUE(form->saveButton()->isEnabled());
  closeForm(form);
  EXPECT_EQ(standin().store().findBy("mcp-servers", "name", "Team tools").size(), 0u);
}

TEST_F(McpServersSettingsTest, CreateAndUpdateSendTheirBodiesInKeyOrder) {
  // The argument "My tools" holds a space on purpose: splitting the joined text again would turn
  // two arguments into three.
  putServer({{"id", "s1"}, {"name", "Files"}, {"transport", "stdio"}, {"enabled", true}, {"command", "mcp-files"},
             {"args", {"--title", "My tools"}}, {"env", {"A=1"}}, {"secretEnvKeys", {"TOKEN"}}});
  putServer({{"id", "s2"}, {"name", "Web"}, {"transport", "http"}, {"enabled", false}, {"url", "https://w.example.com"},
             {"headers", {"X-A=1"}}, {"secretHeaderKeys", {"Authorization"}}});
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s2")); }));
  // One way of filling in the form together with the exact request text it must produce.
  struct Case {
    const char* what;
    QString editId;  // empty: add
    std::function<void(McpServerFormDialog*)> fill;
    const char* body;
  };
  // Creates leave out empty lists and send the scope. Updates send args, env, headers and
  // toolAllowlist even when empty, carry no scope, and include the secret maps only when
  // updateSecrets is true. The transport decides whether command or url is sent.
  const Case cases[] = {
      {"stdio create", QString(),
       [&](McpServerFormDialog* d) {
         d->nameField()->setText(QStringLiteral(" Local "));
         d->commandField()->setText(QStringLiteral(" /bin/mcp "));
         d->argumentsField()->setText(QStringLiteral("--port  8080\t-v"));
         addEntry(d->envEditor(), QStringLiteral(" DEBUG=1 "));
         addEntry(d->allowlistEditor(), QStringLiteral("read_file"));
         // The name is trimmed to "KEY" but the value keeps its spaces, as these may belong to the
         // secret.
         d->secretEnvEditor()->addPair(QStringLiteral(" KEY "), QStringLiteral(" v "));
         // A pair without a name is left out of the body.
         d->secretEnvEditor()->addPair(QString(), QStringLiteral("ignored"));
       },
       R"({"name":"Local","transport":"stdio","enabled":true,"scope":"user","command":"/bin/mcp","args":["--port","8080","-v"],"env":["DEBUG=1"],"toolAllowlist":["read_file"],"secretEnv":{"KEY":" v "}})"},
      {"http create", QString(),
       [&](McpServerFormDialog* d) {
         d->nameField()->setText(QStringLiteral("Remote"));
         setTransport(d, "http");
         d->urlField()->setText(QStringLiteral(" https://r.example.com/mcp "));
         addEntry(d->headerEditor(), QStringLiteral("X-Team=blue"));
         d->secretHeaderEditor()->addPair(QStringLiteral("Authorization"), QStringLiteral("Bearer t"));
         // The switch starts on, as the stdio case shows by sending enabled true without touching
         // it.
         d->enabledSwitch()->setChecked(false);
       },
       R"({"name":"Remote","transport":"http","enabled":false,"scope":"user","url":"https://r.example.com/mcp","headers":["X-Team=blue"],"secretHeaders":{"Authorization":"Bearer t"}})"},
      {"stdio edit untouched keeps an argument holding a space", QStringLiteral("s1"), [](McpServerFormDialog*) {},
       R"({"name":"Files","transport":"stdio","command":"mcp-files","enabled":true,"args":["--title","My tools"],"env":["A=1"],"headers":[],"toolAllowlist":[],"updateSecrets":false})"},
      {"stdio edit with changed arguments and replaced secrets", QStringLiteral("s1"),
       [](McpServerFormDialog* d) {
         // Edited text is split at whitespace, giving "--title" and "Mine". The untouched case
         // before this one sends the stored list instead, which keeps "My tools" whole.
         d->argumentsField()->setText(QStringLiteral("--title Mine"));
         d->replaceSecretsSwitch()->setChecked(true);  // the listed name goes with an empty value
       },
       R"({"name":"Files","transport":"stdio","command":"mcp-files","enabled":true,"args":["--title","Mine"],"env":["A=1"],"headers":[],"toolAllowlist":[],"secretEnv":{"TOKEN":""},"secretHeaders":{},"updateSecrets":true})"},
      {"http edit with secrets removed and replaced", QStringLiteral("s2"),
       [](McpServerFormDialog* d) {
         // Takes away the listed Authorization name. With replacement switched on, both secret
         // maps then go out empty.
         d->secretHeaderEditor()->removeAt(0);
         d->replaceSecretsSwitch()->setChecked(true);
       },
       R"({"name":"Web","transport":"http","url":"https://w.example.com","enabled":false,"args":[],"env":[],"headers":["X-A=1"],"toolAllowlist":[],"secretEnv":{},"secretHeaders":{},"updateSecrets":true})"},
      {"stdio to http keeps the hidden arguments", QStringLiteral("s1"),
       [&](McpServerFormDialog* d) {
         // Arguments and env entries are still sent after the switch although the record now uses
         // a URL; only the command gives way to it.
         setTransport(d, "http");
         d->urlField()->setText(QStringLiteral("https://moved.example.com"));
       },
       R"({"name":"Files","transport":"http","url":"https://moved.example.com","enabled":true,"args":["--title","My tools"],"env":["A=1"],"headers":[],"toolAllowlist":[],"updateSecrets":false})"},
  };
  // The cases share one tab and one store and run in order, so what one saves is still there for
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    McpServerFormDialog* dialog = openForm(tab, c.editId);
    ASSERT_TRUE(dialog);
    c.fill(dialog);
    const bool editing = !c.editId.isEmpty();
    const std::string body = editing ? saveAndBody(dialog, "PUT", "/go-api/account/mcp-servers/" + c.editId.toStdString())
                                     : saveAndBody(dialog, "POST", "/go-api/account/mcp-servers");
    EXPECT_EQ(body, c.body);
    if (editing) {
      EXPECT_TRUE(toastStartingWith(QStringLiteral("MCP server \"Files\" updated")) ||
                  toastStartingWith(QStringLiteral("MCP server \"Web\" updated")));
      // Put the record back for the next case.
      if (c.editId == QStringLiteral("s1")) {
        // Three cases edit s1 and each expects the original values. s2 is edited once, so it needs
        // no restoring.
        putServer({{"id", "s1"}, {"name", "Files"}, {"transport", "stdio"}, {"enabled", true}, {"command", "mcp-files"},
                   {"args", {"--title", "My tools"}}, {"env", {"A=1"}}, {"secretEnvKeys", {"TOKEN"}}});
        // The store was changed behind the tab's back, so the list has to be loaded again before
        // the next form is opened.
        runSync(container().notifier(mcpServersProvider(QStringLiteral("user"))).refresh());
        ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s1")); }));
      }
    }
    settle();
  }
  EXPECT_TRUE(toastShown(QStringLiteral("MCP server \"Local\" added")));
  // The service's record keeps secret names only.
  const auto created = standin().store().findBy("mcp-servers", "name", "Remote");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["secretHeaderKeys"], brenk::Json::array({"Authorization"}));
  // Searches the whole stored record, so the secret value would be noticed under whatever key it
  // was kept.
  EXPECT_EQ(created[0].dump().find("Bearer t"), std::string::npos);
}

// Runs in a single form from start to end, so each step builds on the fields, entries and banners
// left by the one before.
TEST_F(McpServersSettingsTest, ValidationAndTheConnectionTestShowTheirMessagesWhereThePartSays) {
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  McpServerFormDialog* d = openForm(tab);
  ASSERT_TRUE(d);
  d->saveButton()->click();
  EXPECT_EQ(d->errorBanner()->message().value_or(QString()), QStringLiteral("Please enter a name for this server."));
  d->nameField()->setText(QStringLiteral("Web"));
  // The bad entry is added while the command is still empty, to show that the missing command is
  // reported first.
  addEntry(d->envEditor(), QStringLiteral("BROKEN"));
  d->saveButton()->click();
  EXPECT_EQ(d->errorBanner()->message().value_or(QString()), QStringLiteral("Please enter the command to launch this server."));
  d->commandField()->setText(QStringLiteral("run"));
  d->saveButton()->click();
  EXPECT_EQ(d->errorBanner()->message().value_or(QString()),
            QStringLiteral("Entries must be in KEY=VALUE format: \"BROKEN\" is invalid."));
  d->envEditor()->removeAt(0);
  // Three refused saves must not have sent a single create request.
  EXPECT_TRUE(standin().requests("POST", "/go-api/account/mcp-servers").empty());

  setTransport(d, "http");
  // isVisibleTo asks whether the field would show if the dialog did, so the answer does not depend
  // on the dialog being on screen.
  EXPECT_FALSE(d->commandField()->isVisibleTo(d));
  EXPECT_TRUE(d->testButton()->isVisibleTo(d));
  // The URL is still empty, so the test must stop with a message before any request goes out.
  d->testButton()->click();
  EXPECT_EQ(d->errorBanner()->message().value_or(QString()), QStringLiteral("Please enter a URL before testing."));
  EXPECT_TRUE(standin().requests("POST", "/go-api/account/mcp-servers/test").empty());

  // One run of the connection test. A null body means that the expected text contains the local
  // server's URL and is put together in the loop.
  struct Test {
    const char* url;
    std::function<void()> before;
    bool success;
    QStringList texts;
    const char* body;
  };
  // Given the same header name and value that the form will send as a secret header.
  testsupport::LoopbackToolServer tools("Authorization", "Bearer t");
  // Has to outlive the table below, which keeps a pointer into this string.
  const std::string toolsUrl = tools.url("/mcp");
  // The order matters: the first row adds the headers and the secret, and the second adds nothing
  // but still expects them in its body. "=dropped" has no name, so only X-A reaches the request.
  const Test tests[] = {
      {toolsUrl.c_str(),
       [&] {
         addEntry(d->headerEditor(), QStringLiteral("X-A=1"));
         addEntry(d->headerEditor(), QStringLiteral("=dropped"));
         d->secretHeaderEditor()->addPair(QStringLiteral("Authorization"), QStringLiteral("Bearer t"));
       },
       true, {"Connection successful", "Discovered tools:"},
       nullptr},
      {"https://down.invalid/mcp", [] {}, false, {"Could not reach down.invalid: the host name does not resolve"},
       R"({"transport":"http","url":"https://down.invalid/mcp","headers":{"X-A":"1"},"secretHeaders":{"Authorization":"Bearer t"}})"},
  };
  for (const Test& t : tests) {
    SCOPED_TRACE(t.url);
    t.before();
    d->urlField()->setText(QString::fromLatin1(t.url));
    const std::size_t before = standin().requests("POST", "/go-api/account/mcp-servers/test").size();
    d->testButton()->click();
    // On the second pass a banner from the first may still be there, so the enabled button is what
    // shows that the run has ended.
    ASSERT_TRUE(waitUntil([&] { return d->testResultBanner() && d->testButton()->isEnabled(); }));
    const auto sent = standin().requests("POST", "/go-api/account/mcp-servers/test");
    ASSERT_EQ(sent.size(), before + 1);
    const std::string body = t.body ? std::string(t.body)
                                    : R"({"transport":"http","url":")" + toolsUrl +
                                          R"(","headers":{"X-A":"1"},"secretHeaders":{"Authorization":"Bearer t"}})";
    EXPECT_EQ(sent.back().jsonBody().dump(), body);
    EXPECT_EQ(d->testResultBanner()->property("success").toBool(), t.success);
    for (const QString& text : t.texts) EXPECT_TRUE(showsText(d->testResultBanner(), text)) << text.toStdString();
    EXPECT_FALSE(d->errorBanner()->message().has_value());  // a failed test leaves the error banner alone
    if (t.success) {
      // The chips must list the tools in this order, since lists are compared item by item.
      EXPECT_EQ(textsOf(d->testResultBanner(), QStringLiteral("mcpToolChip")), (QStringList{"search", "fetch_page"}));
      screenshot(QStringLiteral("mcp_form_http_tested_light"));
    }
  }
  // A service that answers with no tools; a failing request.
  standin().injectStatus("POST", "/go-api/account/mcp-servers/test", 200, R"({"success":true})", 1);
  d->testButton()->click();
  // Waits for the new text because the banner of the failed run before it may still be present.
  ASSERT_TRUE(waitUntil([&] { return d->testResultBanner() && showsText(d->testResultBanner(), QStringLiteral("No tools discovered.")); }));
  standin().injectStatus("POST", "/go-api/account/mcp-servers/test", 500, R"({"message":"down"})", -1);
  d->testButton()->click();
  // The banner before this one reported success, so a false value shows that the new answer has
  // arrived.
  ASSERT_TRUE(waitUntil([&] { return d->testResultBanner() && !d->testResultBanner()->property("success").toBool() && d->testButton()->isEnabled(); }));
  // Gives an empty string when there is no error label, so the check below fails instead of
  // reading past the end.
  const QString error = textsOf(d->testResultBanner(), QStringLiteral("mcpTestError")).value(0);
  EXPECT_TRUE(error.startsWith(QStringLiteral("Connection test failed: "))) << error.toStdString();
  standin().clearFaults();
  // Another transport removes the result.
  setTransport(d, "sse");
  // Checked without waiting: the result must go in the same step as the transport change.
  EXPECT_FALSE(d->testResultBanner());
  setTransport(d, "stdio");
  // Switching through http and sse must not lose the command typed earlier.
  EXPECT_EQ(d->commandField()->text(), QStringLiteral("run"));
  screenshot(QStringLiteral("mcp_form_stdio_light"));
  // Cancelling sends nothing and still reloads the list once.
  const std::size_t before = lists();
  closeForm(d);
  // Closing waits only for the dialog, so the reload it starts has to be awaited separately.
  ASSERT_TRUE(waitUntil([&] { return lists() == before + 1; }));
  EXPECT_TRUE(standin().requests("POST", "/go-api/account/mcp-servers").empty());
}

TEST_F(McpServersSettingsTest, DeleteAsksSendsOneDeleteAndRemovesTheRowWithoutAReload) {
  putServer({{"id", "s1"}, {"name", "Files"}, {"transport", "stdio"}, {"command", "x"}});
  putServer({{"id", "s2"}, {"name", "Web"}, {"transport", "http"}, {"url", "https://w.example.com"}});
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s2")); }));
  // Taken after the first load, so that any list request caused by a delete would show as a
  // difference.
  const std::size_t before = lists();
  // Clicks delete on a row that must exist, checks the question and answers it. A failed ASSERT in
  // here leaves only the lambda, so the test itself carries on.
  auto answer = [&](const QString& id, bool yes) {
    row(tab, id)->findChild<QToolButton*>(QStringLiteral("mcpDelete"))->click();
    ConfirmationDialog* confirm = nullptr;
    // Visibility is checked too, so that a confirmation that is present but not yet shown is not
    // clicked.
    ASSERT_TRUE(waitUntil([&] { return (confirm = window().findChild<ConfirmationDialog*>()) && confirm->isVisible(); }));
    EXPECT_TRUE(showsText(confirm, QStringLiteral("\"") + (id == "s1" ? QStringLiteral("Files") : QStringLiteral("Web")) +
                                       QStringLiteral("\" will be permanently removed and can no longer be used by the AI agent.")));
    (yes ? confirm->confirmButton() : buttonWithText(confirm, QStringLiteral("Cancel")))->click();
    settle();
    // Destroys the answered dialog now, so the next call finds its own confirmation and not this
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // Cancelling first proves that no delete is sent before the user agrees, and leaves s1 in place
  // for the next call.
  answer(QStringLiteral("s1"), false);
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/account/mcp-servers/s1").empty());
  answer(QStringLiteral("s1"), true);
  ASSERT_TRUE(waitUntil([&] { return !row(tab, QStringLiteral("s1")); }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/account/mcp-servers/s1").size(), 1u);
  EXPECT_TRUE(toastShown(QStringLiteral("MCP server \"Files\" deleted")));
  // The row went away without the list being loaded again.
  EXPECT_EQ(lists(), before);

  // The failure is made to last, so a repeated attempt could not succeed and hide it.
  standin().injectStatus("DELETE", "/go-api/account/mcp-servers/s2", 500, R"({"message":"down"})", -1);
  answer(QStringLiteral("s2"), true);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Failed to delete MCP server. Please try again.")); }));
  // A row may go only after the service has accepted the delete; here it must stay.
  EXPECT_TRUE(row(tab, QStringLiteral("s2")));
}

// Makes pictures for looking at; apart from the waits it checks little.
TEST_F(McpServersSettingsTest, DarkPictures) {
  // Set before the tab opens, so its widgets are built under the dark theme.
  useDarkTheme();
  putServer({{"id", "s1"}, {"name", "Files"}, {"transport", "stdio"}, {"enabled", true}, {"command", "mcp-files"},
             {"args", {"--root", "/srv"}}, {"secretEnvKeys", {"TOKEN"}}});
  putServer({{"id", "s2"}, {"name", "Web"}, {"transport", "http"}, {"url", "https://w.example.com"},
             {"secretHeaderKeys", {"Authorization"}}});
  McpServersSettings* tab = openMcp();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("s2")); }));
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("mcp_servers_%1_dark").arg(width));
  }
  // The loop above leaves the window at its last width, 500, so the form is pictured narrow.
  McpServerFormDialog* d = openForm(tab, QStringLiteral("s2"));
  ASSERT_TRUE(d);
  d->testButton()->click();
  // Any result will do for the picture, so whether the connection succeeded is not checked.
  ASSERT_TRUE(waitUntil([&] { return d->testResultBanner() != nullptr; }));
  screenshot(QStringLiteral("mcp_form_http_500_dark"));
  closeForm(d);
}

}  // namespace
