// include-rules ROOT TABLE_FILE [WIDGET_MODULE_DIR...]
// Checks the includes, the JSON reading and the service paths of every source file in the table's
// folders; prints each include or line that breaks a rule and exits 1 when there is one.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/include_rules/include_rules.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: include-rules ROOT TABLE_FILE [WIDGET_MODULE_DIR...]\n";
    return 2;
  }
  try {
    std::ifstream in(argv[2]);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    std::stringstream text;
    text << in.rdbuf();
    const auto table = includerules::parseTable(text.str());
    includerules::WidgetHeaders widgets;
    for (int i = 3; i < argc; ++i) widgets.moduleDirs.emplace_back(argv[i]);
    const auto violations = includerules::checkTree(table, widgets, argv[1]);
    for (const auto& violation : violations) std::cout << violation.text() << "\n";
    if (!violations.empty()) {
      std::cout << violations.size() << " include(s) or line(s) break the rules of " << argv[2] << "\n";
      return 1;
    }
    std::cout << "every include, JSON read and service path follows the rules of " << argv[2] << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
