#include "brenk_common/widgets/style_sheet_rules.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStringTokenizer>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace brenk {

namespace {

// Calls `each` with the name of every property a rule sets, read in place.
template <typename Each>
void forEachPropertyName(const StyleSheetRule& rule, Each each) {
  for (const QString& declaration : rule.declarations) {
    // A declaration may hold several ("font-size: 12px; font-weight: 500").
    for (const QStringView part : QStringView(declaration).tokenize(u';', Qt::SkipEmptyParts)) {
      const qsizetype colon = part.indexOf(u':');
      const QStringView name = (colon < 0 ? part : part.left(colon)).trimmed();
      if (!name.isEmpty()) each(name);
    }
  }
}

// The names of the properties a rule sets.
QSet<QString> propertyNames(const StyleSheetRule& rule) {
  QSet<QString> names;
  forEachPropertyName(rule, [&names](QStringView name) { names.insert(name.toString()); });
  return names;
}

// Their families: "border-top-color" and "border" are both "border".
QSet<QString> propertyFamilies(const StyleSheetRule& rule) {
  QSet<QString> families;
  forEachPropertyName(rule, [&families](QStringView name) {
    const qsizetype dash = name.indexOf(u'-');
    families.insert((dash < 0 ? name : name.left(dash)).toString());
  });
  return families;
}

// What a rule can reach: the widgets its selectors end on (a class and a sub-control), how
// specific its selectors are, and the families of the properties it sets.
struct StyleRuleReach {
  struct Target {
    const QMetaObject* type = nullptr;  // null: any widget (no class, "*", or a class of our own)
    QString subControl;
  };
  QList<Target> targets;
  int lowestSpecificity = 0;
  int highestSpecificity = 0;
  QSet<QString> families;
  // The families again, a bit each (FamilyBits), so that most pairs of rules are told apart
  // without comparing names.
  quint64 familyBits = 0;
};

// Gives each family name met in one comparison of two sheets a bit of its own; past the 63rd,
// the names share the top bit, which then says only that they may meet.
class FamilyBits {
 public:
  static constexpr quint64 kShared = quint64(1) << 63;
  quint64 of(const QSet<QString>& families) {
    quint64 bits = 0;
    for (const QString& family : families) {
      auto found = index_.constFind(family);
      if (found == index_.constEnd()) found = index_.insert(family, std::min<int>(int(index_.size()), 63));
      bits |= quint64(1) << *found;
    }
    return bits;
  }

 private:
  QHash<QString, int> index_;
};

// The classes the program's sheet names, with the widgets they match.
const QMetaObject* styledClass(const QString& name) {
  static const QHash<QString, const QMetaObject*> classes = {
      {QStringLiteral("QWidget"), nullptr},
      {QStringLiteral("QFrame"), &QFrame::staticMetaObject},
      {QStringLiteral("QLabel"), &QLabel::staticMetaObject},
      // The tooltip's label.
      {QStringLiteral("QToolTip"), &QLabel::staticMetaObject},
      {QStringLiteral("QAbstractScrollArea"), &QAbstractScrollArea::staticMetaObject},
      {QStringLiteral("QAbstractItemView"), &QAbstractItemView::staticMetaObject},
      {QStringLiteral("QListView"), &QListView::staticMetaObject},
      {QStringLiteral("QTreeView"), &QTreeView::staticMetaObject},
      {QStringLiteral("QTableView"), &QTableView::staticMetaObject},
      {QStringLiteral("QHeaderView"), &QHeaderView::staticMetaObject},
      {QStringLiteral("QTextEdit"), &QTextEdit::staticMetaObject},
      {QStringLiteral("QPlainTextEdit"), &QPlainTextEdit::staticMetaObject},
      {QStringLiteral("QScrollArea"), &QScrollArea::staticMetaObject},
      {QStringLiteral("QSplitter"), &QSplitter::staticMetaObject},
      {QStringLiteral("QAbstractButton"), &QAbstractButton::staticMetaObject},
      {QStringLiteral("QPushButton"), &QPushButton::staticMetaObject},
      {QStringLiteral("QToolButton"), &QToolButton::staticMetaObject},
      {QStringLiteral("QCheckBox"), &QCheckBox::staticMetaObject},
      {QStringLiteral("QRadioButton"), &QRadioButton::staticMetaObject},
      // The table's corner button is an abstract button of the toolkit's own.
      {QStringLiteral("QTableCornerButton"), &QAbstractButton::staticMetaObject},
      {QStringLiteral("QAbstractSpinBox"), &QAbstractSpinBox::staticMetaObject},
      {QStringLiteral("QSpinBox"), &QSpinBox::staticMetaObject},
      {QStringLiteral("QDateTimeEdit"), &QDateTimeEdit::staticMetaObject},
      {QStringLiteral("QAbstractSlider"), &QAbstractSlider::staticMetaObject},
      {QStringLiteral("QScrollBar"), &QScrollBar::staticMetaObject},
      {QStringLiteral("QSlider"), &QSlider::staticMetaObject},
      {QStringLiteral("QComboBox"), &QComboBox::staticMetaObject},
      {QStringLiteral("QLineEdit"), &QLineEdit::staticMetaObject},
      {QStringLiteral("QTabBar"), &QTabBar::staticMetaObject},
      {QStringLiteral("QTabWidget"), &QTabWidget::staticMetaObject},
      {QStringLiteral("QMenu"), &QMenu::staticMetaObject},
      {QStringLiteral("QMenuBar"), &QMenuBar::staticMetaObject},
      {QStringLiteral("QProgressBar"), &QProgressBar::staticMetaObject},
      {QStringLiteral("QGroupBox"), &QGroupBox::staticMetaObject},
      {QStringLiteral("QToolBar"), &QToolBar::staticMetaObject},
      {QStringLiteral("QStatusBar"), &QStatusBar::staticMetaObject},
      {QStringLiteral("QDockWidget"), &QDockWidget::staticMetaObject},
      {QStringLiteral("QDialog"), &QDialog::staticMetaObject},
      {QStringLiteral("QCalendarWidget"), &QCalendarWidget::staticMetaObject},
  };
  return classes.value(name, nullptr);
}

// The specificity the toolkit gives a selector: an id 0x100, an attribute or a pseudo-state
// 0x10, a class name 1.
int selectorSpecificity(const QString& selector) {
  int value = 0;
  for (const QString& part : selector.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (part == QStringLiteral(">")) continue;
    if (part.front().isLetter()) value += 1;
    value += 0x10 * int(part.count(QLatin1Char('[')));
    // Pseudo-states (":hover") and sub-controls ("::up-arrow") alike: a run of colons followed
    // by a name.
    for (qsizetype i = 0; i < part.size();) {
      if (part[i] != QLatin1Char(':')) {
        ++i;
        continue;
      }
      while (i < part.size() && part[i] == QLatin1Char(':')) ++i;
      const qsizetype nameStart = i;
      while (i < part.size() && ((part[i].unicode() < 128 && part[i].isLetter()) || part[i] == QLatin1Char('-'))) ++i;
      if (i > nameStart) value += 0x10;
    }
    value += 0x100 * int(part.count(QLatin1Char('#')));
  }
  return value;
}

StyleRuleReach reachOf(const StyleSheetRule& rule, FamilyBits& bits) {
  StyleRuleReach reach;
  reach.families = propertyFamilies(rule);
  reach.familyBits = bits.of(reach.families);
  bool first = true;
  for (const QString& selector : rule.selector.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString last = selector.trimmed().section(QLatin1Char(' '), -1);
    qsizetype nameEnd = 0;
    while (nameEnd < last.size() && (last[nameEnd].isLetterOrNumber() || last[nameEnd] == QLatin1Char('_'))) ++nameEnd;
    StyleRuleReach::Target target;
    target.type = styledClass(last.left(nameEnd));
    if (const qsizetype sub = last.indexOf(QStringLiteral("::")); sub >= 0) {
      qsizetype subEnd = sub + 2;
      while (subEnd < last.size() && (last[subEnd].isLetter() || last[subEnd] == QLatin1Char('-'))) ++subEnd;
      target.subControl = last.mid(sub + 2, subEnd - sub - 2);
    }
    reach.targets.append(target);
    const int specificity = selectorSpecificity(selector.trimmed());
    reach.lowestSpecificity = first ? specificity : std::min(reach.lowestSpecificity, specificity);
    reach.highestSpecificity = first ? specificity : std::max(reach.highestSpecificity, specificity);
    first = false;
  }
  return reach;
}

// Whether two rules may set a property of one family on one widget (or one sub-control of it).
bool mayMeet(const StyleRuleReach& a, const StyleRuleReach& b) {
  const quint64 common = a.familyBits & b.familyBits;
  if (!common) return false;
  if (common == FamilyBits::kShared && !a.families.intersects(b.families)) return false;
  for (const StyleRuleReach::Target& x : a.targets) {
    for (const StyleRuleReach::Target& y : b.targets) {
      if (x.subControl != y.subControl) continue;
      if (!x.type || !y.type || x.type->inherits(y.type) || y.type->inherits(x.type)) return true;
    }
  }
  return false;
}

}  // namespace

QList<StyleSheetRule> styleRulesOf(const QString& sheet) {
  QList<StyleSheetRule> rules;
  StyleSheetRule* open = nullptr;
  for (const QString& line : sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (!open && line.endsWith(QStringLiteral(" {"))) {
      rules.append({line.chopped(2), {}});
      open = &rules.last();
    } else if (open && line == QStringLiteral("}")) {
      open = nullptr;
    } else if (open) {
      QString declaration = line.trimmed();
      if (declaration.endsWith(QLatin1Char(';'))) declaration.chop(1);
      open->declarations.append(declaration);
    }
  }
  return rules;
}

QString styleSheetText(const QList<StyleSheetRule>& rules) {
  QString text;
  for (const StyleSheetRule& rule : rules) {
    text += rule.selector + QStringLiteral(" {\n");
    for (const QString& d : rule.declarations) text += QStringLiteral("  ") + d + QStringLiteral(";\n");
    text += QStringLiteral("}\n");
  }
  return text;
}

QList<StyleSheetRule> rulesOverriding(const QList<StyleSheetRule>& own, const QList<StyleSheetRule>& inherited) {
  FamilyBits bits;
  QList<StyleRuleReach> reach;
  reach.reserve(own.size());
  for (const StyleSheetRule& rule : own) reach.append(reachOf(rule, bits));
  // Where each own rule stands in the inherited sheet (-1: not there), and which inherited rules
  // the own sheet holds.
  QHash<QString, QList<qsizetype>> inheritedBySelector;
  for (qsizetype x = 0; x < inherited.size(); ++x) inheritedBySelector[inherited[x].selector].append(x);
  QList<qsizetype> copyOf(own.size(), -1);
  QList<bool> inheritedIsOwn(inherited.size(), false);
  for (qsizetype i = 0; i < own.size(); ++i) {
    for (qsizetype x : inheritedBySelector.value(own[i].selector)) {
      if (inherited[x] == own[i]) {
        copyOf[i] = x;
        inheritedIsOwn[x] = true;
        break;
      }
    }
  }
  QList<bool> carried(own.size(), false);
  QList<qsizetype> drawnIn;  // carried rules, in the order they were taken
  for (qsizetype i = 0; i < own.size(); ++i) {
    if (copyOf[i] < 0) {
      carried[i] = true;
      drawnIn.append(i);
    }
  }
  // A rule that only the inherited sheet holds lost to every own rule it met; beside the
  // inherited copies of the rules left out it decides by its selector instead, so a left-out
  // rule that it could beat is carried. One whose every property a carried own rule of the same
  // selector sets again cannot win anything and draws in nothing.
  for (qsizetype x = 0; x < inherited.size(); ++x) {
    const StyleSheetRule& rule = inherited[x];
    if (inheritedIsOwn[x]) continue;
    bool shadowed = false;
    for (qsizetype i = 0; i < own.size() && !shadowed; ++i) {
      shadowed = copyOf[i] < 0 && own[i].selector == rule.selector &&
                 propertyNames(rule).subtract(propertyNames(own[i])).isEmpty();
    }
    if (shadowed) continue;
    const StyleRuleReach other = reachOf(rule, bits);
    for (qsizetype d = 0; d < own.size(); ++d) {
      if (carried[d] || !mayMeet(reach[d], other)) continue;
      const bool beats = other.highestSpecificity > reach[d].lowestSpecificity ||
                         (other.highestSpecificity == reach[d].lowestSpecificity && x > copyOf[d]);
      if (!beats) continue;
      carried[d] = true;
      drawnIn.append(d);
    }
  }
  // A rule left out that would beat a carried one it meets (a more specific selector, or a later
  // rule of the same) must be carried too, and so on from the rules it draws in.
  for (qsizetype next = 0; next < drawnIn.size(); ++next) {
    const qsizetype a = drawnIn[next];
    for (qsizetype b = 0; b < own.size(); ++b) {
      if (carried[b] || !mayMeet(reach[a], reach[b])) continue;
      const bool beats = reach[b].highestSpecificity > reach[a].lowestSpecificity ||
                         (reach[b].highestSpecificity == reach[a].lowestSpecificity && b > a);
      if (!beats) continue;
      carried[b] = true;
      drawnIn.append(b);
    }
  }
  QList<StyleSheetRule> rules;
  for (qsizetype i = 0; i < own.size(); ++i) {
    if (carried[i]) rules.append(own[i]);
  }
  return rules;
}

}  // namespace brenk
