#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The include rules of the source tree: a table of folders, each with the folders it may
// include and whether it may include widget headers. The table is written in ARCHITECTURE.md
// between the markers "<!-- include-rules -->" and "<!-- /include-rules -->", one row per folder:
//   | `kestrova/widgets` | `brenk_common/widgets`, `kestrova/services` | yes |
// A file belongs to the row of the longest folder that holds it; an include of the same row is
// always allowed.
namespace includerules {

struct Rule {
  std::string folder;
  std::set<std::string> allowed;
  bool widgets = false;
};

struct Table {
  std::vector<Rule> rules;
  // The row of a repository path (longest folder that holds it), or none.
  const Rule* ruleOf(const std::string& path) const;
};

// Reads the table out of the Markdown text; a malformed row, an unknown folder in a row's list
// or a missing table raises std::runtime_error naming the row.
Table parseTable(const std::string& markdown);

// Names a header of a widget module (<QWidget>, <QtWidgets/QLabel>, <QPdfView>, ...).
struct WidgetHeaders {
  std::vector<std::filesystem::path> moduleDirs;  // e.g. .../qt6/QtWidgets
  bool isWidgetHeader(const std::string& name) const;
};

struct Violation {
  std::string file;
  int line = 0;
  std::string include;  // the include as written, or the code that breaks another rule
  std::string reason;
  bool isInclude = true;
  std::string text() const;
};

// The includes of one file (path relative to the repository root) that break the table.
std::vector<Violation> checkFile(const Table& table, const WidgetHeaders& widgets, const std::string& file,
                                 const std::string& content);

// Every .h/.cpp file under the table's folders below `root`, checked: its includes, its JSON
// reading (tools/include_rules/json_parse_rule.h) and its service paths (service_path_rule.h).
std::vector<Violation> checkTree(const Table& table, const WidgetHeaders& widgets, const std::filesystem::path& root);

}  // namespace includerules
