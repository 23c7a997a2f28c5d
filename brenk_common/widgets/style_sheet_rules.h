#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brenk {

// One rule of a style sheet: its selector and its declarations ("color: red").
struct StyleSheetRule {
  QString selector;
  QStringList declarations;
  bool operator==(const StyleSheetRule&) const = default;
};

// The rules of a sheet written as the program writes its sheets (buildStyleSheet): each rule a
// selector line ending in " {", one declaration a line ending in ";", and a closing "}" line.
QList<StyleSheetRule> styleRulesOf(const QString& sheet);
// The sheet of the rules, in that form.
QString styleSheetText(const QList<StyleSheetRule>& rules);

// The rules of `own` that a widget must carry in its own sheet, over an inherited sheet of the
// rules `inherited`, for its part of the window to look as it would with the whole of `own`. The
// own sheet's rules win over inherited ones whatever their selectors, so a rule both sheets hold is
// left out unless, on a widget class and sub-control both may reach and a property family both set
// ("border" and "border-top-color"), it could outweigh a rule that is carried (a more specific
// selector, or a later rule of the same), or an inherited rule `own` lacks could outweigh it.
QList<StyleSheetRule> rulesOverriding(const QList<StyleSheetRule>& own, const QList<StyleSheetRule>& inherited);

}  // namespace brenk
