/*
 * Runs the source rules on short pieces of code held as strings: which folder may include which,
 * who may call the JSON library's parse, and where service paths may be written. The include cases
 * go through parseTable and checkFile against one sample table, while the two line rules share
 * expectFindings, which takes the check as a function. checkTree is tried on small folders made
 * under the system's temporary directory. Those tests clear their folder before they fill it as
 * well as at the end, since a file left by an aborted run would change the number of findings.
 */
#include "tools/include_rules/include_rules.h"
#include "tools/include_rules/json_parse_rule.h"
#include "tools/include_rules/service_path_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

using namespace includerules;

namespace {

// The dash in the second column means that the folder may include no other. `app/core/router` lies
// inside `app/core` but has its own row, and the cases below need the longer folder to win:
// app/core/router/router.cpp may include app/services, yet not app/core/window.h. The line of text
// before the marker has to be skipped by the parser.
const char* kTable = R"(Some text before.
<!-- include-rules -->
| folder | may include | widgets |
| --- | --- | --- |
| `lib/core` | — | no |
| `lib/widgets` | `lib/core` | yes |
| `app/services` | `lib/core`, `app/core/router` | no |
| `app/core` | `lib/core`, `lib/widgets`, `app/services`, `app/screens`, `app/core/router` | yes |
| `app/core/router` | `lib/core`, `app/services` | no |
| `app/widgets` | `lib/core`, `lib/widgets`, `app/services`, `app/core/router` | yes |
| `app/screens` | `lib/core`, `lib/widgets`, `app/services`, `app/widgets`, `app/core/router` | yes |
<!-- /include-rules -->
)";

// A widget module folder holding the one header <QWidget>.
WidgetHeaders fakeWidgetModule() {
  // The folder has to be named QtWidgets and to hold QWidget but not QLabel: <QWidget> is then
  // known from the folder's content, and <QtWidgets/QLabel> can be known only by its prefix.
  const auto dir = std::filesystem::temp_directory_path() / "include_rules_test" / "QtWidgets";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "QWidget") << "// header\n";
  return WidgetHeaders{{dir}};
}

// The findings of a line rule on each case's code (after a first line of comment): none where it
// is allowed, else one on the code's last line whose text names the remedy.
struct RuleCase {
  // The path counts as much as the code: ReadJson::parse is allowed in
  // tools/standin/json_reader.cpp, the limited reader itself.
  const char* file;
  const char* code;
  bool refused;
};

// A wrong number of findings ends this function at the ASSERT, so the cases after that one are not
// tried; the calling test still goes on with its next statement.
void expectFindings(const std::function<std::vector<Violation>(const std::string&, const std::string&)>& check,
                    const std::vector<RuleCase>& cases, const std::string& remedy) {
  for (const RuleCase& c : cases) {
    const std::string code = c.code;
    const auto found = check(c.file, "// first line\n" + code + "\n");
    if (!c.refused) {
      EXPECT_TRUE(found.empty()) << c.file << ": " << code << ": " << (found.empty() ? "" : found[0].text());
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.file << ": " << code;
    const int line = 2 + static_cast<int>(std::count(code.begin(), code.end(), '\n'));
    EXPECT_EQ(found[0].line, line) << code;
    // With a start position of 0, rfind tries the very beginning only, so this asks whether the
    // text begins with "file:line: ".
    EXPECT_EQ(found[0].text().rfind(std::string(c.file) + ":" + std::to_string(line) + ": ", 0), 0u) << found[0].text();
    EXPECT_NE(found[0].text().find(remedy), std::string::npos) << found[0].text();
  }
}

}  // namespace

TEST(IncludeRules, IncludesAreCheckedAgainstTheTable) {
  const Table table = parseTable(kTable);
  const WidgetHeaders widgets = fakeWidgetModule();
  struct Case {
    const char* file;
    const char* include;
    const char* reason;  // empty: allowed
  };
  // Beside the plain allowed and refused pairs, these cover an include within the file's own
  // folder, which needs no entry in its row, blanks around the # sign, a generated moc file named
  // without a folder, and a folder that has no row at all.
  const Case cases[] = {
      {"app/widgets/dialog.cpp", "#include \"app/screens/area/picker.h\"", "app/widgets → app/screens is not an allowed include"},
      {"app/widgets/dialog.cpp", "#include \"app/widgets/other/part.h\"", ""},
      {"app/widgets/dialog.cpp", "#include \"app/core/router/router.h\"", ""},
      {"app/widgets/dialog.cpp", "#include \"app/core/window.h\"", "app/widgets → app/core is not an allowed include"},
      {"app/services/holder.h", "  #  include \"app/core/startup.h\"", "app/services → app/core is not an allowed include"},
      {"app/core/router/router.cpp", "#include \"app/services/holder.h\"", ""},
      {"app/core/window.cpp", "#include \"app/core/router/router.h\"", ""},
      {"app/core/router/router.cpp", "#include \"app/core/window.h\"", "app/core/router → app/core is not an allowed include"},
      {"lib/core/a.h", "#include <QWidget>", "a widget header in lib/core, which has no widgets"},
      {"lib/core/a.h", "#include <QtWidgets/QLabel>", "a widget header in lib/core, which has no widgets"},
      {"lib/core/a.h", "#include <QString>", ""},
      {"lib/core/a.cpp", "#include \"moc_a.cpp\"", ""},
      {"lib/widgets/view.h", "#include <QWidget>", ""},
      {"lib/core/a.h", "#include \"tests/support/run_sync.h\"", "includes a folder the include-rules table does not name"},
  };
  for (const Case& c : cases) {
    const std::string content = std::string("// first line\n") + c.include + "\n";
    const auto found = checkFile(table, widgets, c.file, content);
    // An empty reason is a string whose first character is the terminating zero, so this reads the
    // text and does not compare pointers.
    if (*c.reason == 0) {
      EXPECT_TRUE(found.empty()) << c.file << " " << c.include << ": " << (found.empty() ? "" : found[0].text());
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.file << " " << c.include;
    EXPECT_EQ(found[0].reason, c.reason) << c.file << " " << c.include;
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].text().rfind(std::string(c.file) + ":2: #include ", 0), 0u) << found[0].text();
  }
}

TEST(IncludeRules, AFileOutsideEveryFolderIsReported) {
  // <QString> breaks no rule and no widget folders are given, so the one finding can come only
  // from the path of the file itself.
  const auto found = checkFile(parseTable(kTable), {}, "elsewhere/x.cpp", "#include <QString>\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].reason, "the file is in no folder of the include-rules table");
}

TEST(IncludeRules, MalformedTablesAreRefused) {
  // In this order: no markers, a table without rows, a row that allows `b` although `b` has no row
  // of its own, a widgets cell that is neither yes nor no, and a row with a cell too few.
  const char* tables[] = {
      "no table here",
      "<!-- include-rules -->\n| folder | may include | widgets |\n| --- | --- | --- |\n<!-- /include-rules -->",
      "<!-- include-rules -->\n| folder | may include | widgets |\n| --- | --- | --- |\n| `a` | `b` | no |\n<!-- /include-rules -->",
      "<!-- include-rules -->\n| folder | may include | widgets |\n| --- | --- | --- |\n| `a` | — | maybe |\n<!-- /include-rules -->",
      "<!-- include-rules -->\n| folder | may include | widgets |\n| --- | --- | --- |\n| `a` | — |\n<!-- /include-rules -->",
  };
  for (const char* text : tables) EXPECT_THROW(parseTable(text), std::runtime_error) << text;
}

TEST(IncludeRules, TheTreeIsWalkedFromTheTableFolders) {
  const auto root = std::filesystem::temp_directory_path() / "include_rules_tree";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "app/widgets/shared");
  std::filesystem::create_directories(root / "app/screens/area");
  std::ofstream(root / "app/widgets/shared/dialog.cpp") << "#include \"app/screens/area/picker.h\"\n";
  std::ofstream(root / "app/screens/area/picker.h") << "#include \"app/widgets/shared/dialog.h\"\n";
  // A folder without a row would be a finding if this file were read, so the single finding
  // expected below also shows that the walk passes over .txt files. The include in picker.h adds
  // none either, as app/screens may include app/widgets.
  std::ofstream(root / "app/screens/area/notes.txt") << "#include \"lib/nowhere.h\"\n";
  const auto found = checkTree(parseTable(kTable), {}, root);
  ASSERT_EQ(found.size(), 1u);
  // The reported path is relative to the root and begins with the table's folder name, which is
  // what the row is looked up by.
  EXPECT_EQ(found[0].file, "app/widgets/shared/dialog.cpp");
  std::filesystem::remove_all(root);
}

TEST(JsonParseRule, OnlyTheLimitedReadersCallTheLibrarysParse) {
  // The names differ by case: Json::parse is refused, while json::parse is the limited reader and
  // is allowed, unless the code brings in nlohmann::json under that name. An alias such as
  // ReadJson is followed to the library's type. Comments, string literals and raw strings do not
  // count, and the last two cases are allowed for their file alone.
  expectFindings(checkJsonParsing, {
      {"app/services/client.cpp", "const Json body = Json::parse(reply.toStdString());", true},
      {"app/services/client.cpp", "auto v = brenk::Json::parse(text, nullptr, false);", true},
      {"tools/standin/routes.cpp", "transcript = Json::parse(text.get<std::string>(), nullptr, false);", true},
      {"lib/core/a.cpp", "auto v = nlohmann::json::parse(text);", true},
      {"lib/core/a.cpp", "auto v = nlohmann::ordered_json :: parse (text);", true},
      {"lib/core/a.cpp", "auto v = nlohmann::basic_json<>::parse(text);", true},
      {"lib/core/a.cpp", "using ReadJson = nlohmann::ordered_json;\nReadJson v = ReadJson::parse(t);", true},
      {"lib/core/a.cpp", "using nlohmann::json;\nauto v = json::parse(t);", true},
      // The limited readers, and what only looks like the library's parse.
      {"app/services/client.cpp", "const Json body = json::parse(response.body);", false},
      {"app/services/client.cpp", "const Json body = brenk::json::parse(response.body);", false},
      {"tools/standin/routes.cpp", "const Json body = parseJsonOrDiscarded(text);", false},
      {"app/services/client.cpp", "} catch (const Json::parse_error& e) {", false},
      {"app/services/client.cpp", "// Json::parse(text) would not be limited", false},
      {"app/services/client.cpp", "/* Json::parse(text) */ int x = 1;", false},
      {"app/services/client.cpp", "const char* hint = \"Json::parse(text)\";", false},
      {"app/services/client.cpp", "const char* hint = R\"x(\"Json::parse(text)\")x\";", false},
      {"app/services/client.cpp", "const auto when = DateTime::parse(text);", false},
      {"brenk_common/utils/json.cpp", "return Json::parse(text.begin(), text.end());", false},
      {"tools/standin/json_reader.cpp", "return ReadJson::parse(text.begin(), text.end(), limitNesting);", false},
  }, "limited reader");

  // The tree walk applies the rule beside the include table.
  const auto root = std::filesystem::temp_directory_path() / "json_parse_rule_tree";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "app/services");
  std::ofstream(root / "app/services/client.cpp") << "#include \"lib/core/a.h\"\nauto v = Json::parse(t);\n";
  const auto walked = checkTree(parseTable(kTable), {}, root);
  ASSERT_EQ(walked.size(), 1u);
  EXPECT_EQ(walked[0].file, "app/services/client.cpp");
  EXPECT_EQ(walked[0].line, 2);
  std::filesystem::remove_all(root);
}

TEST(ServicePathRule, ServicePathsAreBuiltByTheUrlBuilderOnly) {
  expectFindings(checkServicePaths, {
      {"kestrova/services/upload.cpp", "const QUrl a(Config::apiBaseUrl() + QStringLiteral(\"/go-api/records/summarize\"));", true},
      {"kestrova/services/holder.cpp", "const QString endpoint = QStringLiteral(\"/go-api/assessments\");", true},
      {"vorta/services/x.cpp", "auto a = R\"(/go-api/issues)\";", true},
      {"kestrova/services/upload.cpp", "const QUrl a(apiUrl({\"records\", \"summarize\"}));", false},
      {"kestrova/services/upload.cpp", "// posts to \"/go-api/records/summarize\"", false},
      {"brenk_common/api/service_url.cpp", "QString out = baseUrl + QStringLiteral(\"/go-api\");", false},
      {"tools/standin/record_routes.cpp", "server.addRoute(\"POST\", \"/go-api/records/summarize\", rule, handler);", false},
  }, "URL builder");
}
