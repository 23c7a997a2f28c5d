/*
 * Turns a route match into a centred column of labels, added top to bottom through one local
 * helper, and returns the page without a parent, so the caller has to take ownership.
 */
#include "brenk_common/widgets/placeholder_screen.h"

#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace brenk {

QWidget* makePlaceholderScreen(const RouteMatch& match) {
  auto* page = new QWidget;
  page->setProperty("placeholderScreen", true);
  auto* column = new QVBoxLayout(page);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(8);
  auto addLine = [&](const QString& text, const char* role) {
    auto* label = new QLabel(text, page);
    // Paths and query values are shown literally; with automatic format detection, markup in them
    // could be rendered instead.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty("textRole", role);
    column->addWidget(label);
    return label;
  };
  QLabel* title = addLine(match.screen, "titleLarge");
  title->setObjectName(QStringLiteral("placeholderTitle"));
  QFont titleFont = title->font();
  titleFont.setPixelSize(22);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  // A match without a pattern falls back to its concrete path.
  addLine(QStringLiteral("Route: ") + (match.pattern.isEmpty() ? match.path : match.pattern), "bodyMedium");
  addLine(QStringLiteral("Location: ") + match.location, "bodyMedium")->setObjectName(QStringLiteral("placeholderLocation"));
  QStringList arguments;
  for (auto it = match.params.begin(); it != match.params.end(); ++it) arguments << it.key() + QStringLiteral(" = ") + it.value();
  // Decoded for reading: with a path parameter id of 7, the query q=a%20b gives "Arguments: id =
  // 7, q = a b".
  for (const auto& item : match.query.queryItems(QUrl::FullyDecoded)) arguments << item.first + QStringLiteral(" = ") + item.second;
  // Only the presence of the extra is reported, not its content.
  if (match.extra.has_value()) arguments << QStringLiteral("an extra value");
  addLine(arguments.isEmpty() ? QStringLiteral("No arguments") : QStringLiteral("Arguments: ") + arguments.join(QStringLiteral(", ")),
          "bodySmall")
      ->setObjectName(QStringLiteral("placeholderArguments"));
  addLine(QStringLiteral("This screen is not available in this version yet."), "bodySmall");
  return page;
}

}  // namespace brenk
