/*
 * Builds the small widgets, fonts and colours that settings views are put together from. Theme
 * colours are read at the moment of each call, so a style sheet written here keeps its old colours
 * after a theme change until the function is called again. Widgets made here belong to the parent
 * passed in; without one, the caller must place or delete the result.
 */
#include "kestrova/screens/settings/settings_view_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

QScrollArea* settingsScrollPage(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so its text can wrap. With the horizontal bar off,
  // content whose minimum width is larger than the viewport is cut off at the side.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  content->setAutoFillBackground(false);
  // From here on the scroll area owns the content and deletes it with itself.
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

QScrollArea* settingsViewPage(QWidget* view) {
  if (!view) return nullptr;
  // The view may itself be the page, and findChildren does not include the object it is called on.
  if (auto* page = qobject_cast<QScrollArea*>(view)) return page;
  // Children are listed before their own children: the first one shown is the outermost.
  for (QScrollArea* page : view->findChildren<QScrollArea*>()) {
    // isVisibleTo leaves the view's own state out, so this works before the tab is on screen. A
    // page that is hidden, or sits in a hidden container below the view, is passed over.
    if (page->isVisibleTo(view)) return page;
  }
  return nullptr;
}

QWidget* readOnlyBadge(QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* badge = new QFrame(parent);
  badge->setObjectName(QStringLiteral("readOnlyBadge"));
  QColor fill = scheme.onSurfaceVariant;
  fill.setAlphaF(0.12);
  // The object name in the selector keeps the fill off the labels inside, since QLabel is a QFrame
  // too. HexArgb keeps the alpha, which the default name format drops.
  badge->setStyleSheet(QStringLiteral("QFrame#readOnlyBadge { background: %1; border-radius: 6px; }").arg(fill.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(8, 4, 10, 4);
  row->setSpacing(4);
  row->addWidget(pageIcon(0xE8F4, scheme.onSurfaceVariant, 16, badge));
  row->addWidget(pageText(QStringLiteral("Read Only"), 12, 600, scheme.onSurfaceVariant, badge));
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

QWidget* settingsHeader(const QString& title, const QString& line, QLabel** lineLabel, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* heading = pageText(title, 18, 700, scheme.onSurface, box);
  heading->setObjectName(QStringLiteral("settingsHeaderTitle"));
  column->addWidget(heading);
  auto* sub = pageWrappedText(line, 13, 400, scheme.onSurfaceVariant, box);
  sub->setObjectName(QStringLiteral("settingsHeaderLine"));
  column->addWidget(sub);
  // Lets the caller change the line later; the label belongs to the box, so the pointer is good
  // only while the box lives.
  if (lineLabel) *lineLabel = sub;
  return box;
}

QLabel* fieldCaption(const QString& text, bool required, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  // The label reads its text as markup, so the caption is escaped to show an ampersand or angle
  // bracket as typed.
  label->setText(text.toHtmlEscaped() +
                 (required ? QStringLiteral("<span style=\"color:%1\"> *</span>").arg(scheme.error.name()) : QString()));
  QFont f = label->font();
  f.setPixelSize(12);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  // Keeps the plain caption readable, because text() returns the escaped markup together with any
  // asterisk.
  label->setProperty("captionText", text);
  return label;
}

namespace {
QString readOnlyFill() { return brenk::currentTheme().colorScheme.surfaceContainerHighest.name(QColor::HexArgb); }
}  // namespace

void setFieldEditable(QLineEdit* field, bool editable) {
  field->setReadOnly(!editable);
  // Either branch replaces the field's whole style sheet, so a rule set on it elsewhere is lost;
  // the empty string removes the fill again.
  field->setStyleSheet(editable ? QString() : QStringLiteral("QLineEdit { background-color: %1; }").arg(readOnlyFill()));
}

void setFieldEditable(QPlainTextEdit* field, bool editable) {
  field->setReadOnly(!editable);
  field->setStyleSheet(editable ? QString() : QStringLiteral("QPlainTextEdit { background-color: %1; }").arg(readOnlyFill()));
}

QColor settingsGreen() { return brenk::semanticColors(brenk::currentTheme()).success; }
QColor settingsAmber() { return brenk::semanticColors(brenk::currentTheme()).statusPending; }

QFont settingsMonospaceFont(int pixelSize) {
  QFont mono(QStringLiteral("monospace"));
  // The hint guides Qt to another fixed-width font when no family of that name is found.
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(pixelSize);
  return mono;
}

QWidget* settingsListErrorRow(const QString& text, const QString& retryName, std::function<void()> retry, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pageIcon(PageGlyph::error, cs.error, 18, box));
  row->addWidget(pageText(text, 13, 500, cs.error, box), 1);
  auto* button = pageButton(QStringLiteral("Retry"), "text", 0, box);
  button->setObjectName(retryName);
  // The callback runs inside the button's clicked signal, so one that replaces this row should
  // remove it with deleteLater. The connection ends with the box, and an empty callback makes the
  // click do nothing.
  QObject::connect(button, &QPushButton::clicked, box, [retry = std::move(retry)] {
    if (retry) retry();
  });
  row->addWidget(button);
  return box;
}

QLabel* settingsListEmptyText(const QString& text, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* empty = pageText(text, 13, 400, brenk::theme::withAlpha(cs.onSurface, 0.6), parent);
  empty->setAlignment(Qt::AlignCenter);
  empty->setWordWrap(true);
  return empty;
}

}  // namespace kestrova
