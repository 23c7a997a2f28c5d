/*
 * Builds the small widgets of the issue pages and the text and layout helpers around them. The
 * widget builders mostly read the theme through `parent`, create their widgets beneath it and
 * return them, so ownership lies with the Qt parent and the caller still has to place the result.
 * They share a few helpers: textFont() for fonts, iconOf() for glyphs, styledLabel() for coloured
 * text and outlinedBox() for bordered frames. Clicks leave by callback, through TapTarget for
 * whole boxes and through an event filter for Markdown. The builders take their data once, so
 * changed data generally needs a newly built widget.
 */
#include "vorta/screens/issue_detail/issue_detail_parts.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/date_range_edit.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/user_initials.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/timer_controls.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

const brenk::ColorScheme& schemeOf(const QWidget* widget) { return brenk::themeFor(widget).colorScheme; }

// The label is pinned to the icon's size so that a layout neither stretches nor squeezes it.
QLabel* iconOf(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  icon->setFixedSize(size, size);
  return icon;
}

// A weight of -1 keeps the weight of the style, while the slant is set every time, so `italic`
// replaces whatever the style had. Spacing is in pixels and is left alone when not given.
QFont textFont(const QWidget* context, const brenk::TextStyle& style, int weight = -1, bool italic = false,
               std::optional<double> spacing = std::nullopt) {
  QFont font = style.toFont(context ? context->font() : QFont());
  if (weight > 0) font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  if (spacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *spacing);
  return font;
}

// A frame drawn with a border (and a fill) through its own style sheet.
QFrame* outlinedBox(const QString& name, const QColor& border, std::optional<QColor> fill, int radius, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(name);
  // The name is used as an id selector because a style sheet also reaches child widgets, and
  // QLabel is itself a QFrame: with a bare "QFrame" rule each label inside would get its own
  // border. The name must therefore be a valid identifier. "type_pill" with radius 6 gives
  // "QFrame#type_pill { ... border-radius: 6px; ... }".
  box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: %3px; background: %4; }")
                         .arg(name, brenk::cssColor(border), QString::number(radius),
                              fill ? brenk::cssColor(*fill) : QStringLiteral("transparent")));
  return box;
}

}  // namespace

TapTarget::TapTarget(QWidget* content, std::function<void(QWidget* anchor)> onTap, QWidget* parent)
    : QWidget(parent), content_(content), onTap_(std::move(onTap)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  content->setParent(this);
  // Makes clicks on the content, and on anything inside it, arrive at this box instead. A button
  // placed in the content would therefore not react to the mouse.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(content);
  setCursor(Qt::PointingHandCursor);
  // Lets the box behave in a layout as its content would. The policy is copied once, so set it on
  // the content before wrapping.
  setSizePolicy(content->sizePolicy());
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget where the button went down, even when the pointer has left
  // it. The rect test lets a user cancel by dragging off: in a box 100 wide, a release at x = 120
  // does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_(this);
}

namespace {

// Runs an action for a left click on the view that lands on no link.
class TapOutsideLinks : public QObject {
 public:
  // The view is the parent, so the filter lives exactly as long as the view needs it. It is
  // installed on the viewport because that is where a scroll area receives its mouse events.
  TapOutsideLinks(brenk::MarkdownView* view, std::function<void()> onTap) : QObject(view), view_(view), onTap_(std::move(onTap)) {
    view->viewport()->installEventFilter(this);
    view->viewport()->setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Returns false on every path, so the view still handles the event itself and links and
  // selection keep working.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The event position is in viewport coordinates, which is what anchorAt() expects. A non-empty
    // anchor means a link, which is left to the view's own signal.
    if (mouse->button() != Qt::LeftButton || !view_->anchorAt(mouse->position().toPoint()).isEmpty()) return false;
    // Releasing the button at the end of a drag that selected text is not a tap.
    if (view_->textCursor().hasSelection()) return false;
    if (onTap_) onTap_();
    return false;
  }

 private:
  brenk::MarkdownView* view_;
  std::function<void()> onTap_;
};

}  // namespace

// With `onTap` empty the text is still readable and its links still open; other clicks then have
// no effect.
QWidget* markdownReadView(const QString& markdown, std::function<void()> onTap, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* view = new brenk::MarkdownView(parent);
  brenk::MarkdownStyles styles;
  styles.body = textFont(parent, theme.textTheme.bodyMedium);
  styles.bodyColor = theme.colorScheme.onSurface;
  styles.linkColor = theme.colorScheme.primary;
  styles.codeColor = theme.colorScheme.error;
  styles.blockSpacing = 6;
  for (const brenk::TextStyle* heading : {&theme.textTheme.titleLarge, &theme.textTheme.titleMedium, &theme.textTheme.titleSmall}) {
    styles.headings << textFont(parent, *heading, QFont::Bold);
  }
  view->setStyles(styles);
  view->setMarkdown(markdown);
  // The view is also the context object, so the connection ends with it.
  QObject::connect(view, &brenk::MarkdownView::linkActivated, view,
                   [](const QString& target) { brenk::openContentLink(QUrl(target)); });
  // Not leaked: the filter makes itself a child of the view. It skips links, so a click on one
  // does not also run `onTap`.
  new TapOutsideLinks(view, std::move(onTap));
  return view;
}

QPushButton* compactAddButton(const QString& text, const QString& key, QWidget* parent) {
  const brenk::ColorScheme& cs = schemeOf(parent);
  auto* button = new QPushButton(brenk::iconFontIcon(glyphs::add, cs.primary, 16), text, parent);
  button->setObjectName(key);
  button->setIconSize(QSize(16, 16));
  // A border in a style sheet makes Qt give up the native button look, so padding, height, corners
  // and text colour are all set here.
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; min-height: 18px; border: 1px solid %1; "
                                       "border-radius: 8px; color: %2; }")
                            .arg(brenk::cssColor(cs.outline), brenk::cssColor(cs.primary)));
  return button;
}

QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  // A widget's own style sheet takes precedence over its palette and over rules inherited from an
  // ancestor, so this colour holds wherever the label is placed.
  label->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(color)));
  return label;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  return styledLabel(text, textFont(parent, theme.textTheme.labelMedium, QFont::DemiBold, false, 0.2),
                     withAlpha255(theme.colorScheme.onSurface, 150), parent);
}

QLabel* sidebarSectionTitle(const QString& title, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  // Upper-casing changes the text itself, not just its look: a label made from "Details" returns
  // "DETAILS" from text().
  return styledLabel(title.toUpper(), textFont(parent, theme.textTheme.labelSmall, QFont::Bold, false, 0.8),
                     withAlpha255(theme.colorScheme.onSurface, 130), parent);
}

// Takes over `value`, which must not be null, by making it a child of the row.
QWidget* sidebarRow(const QString& label, QWidget* value, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(8);
  QLabel* name = styledLabel(label, textFont(parent, theme.textTheme.bodySmall), withAlpha255(theme.colorScheme.onSurface, 140), row);
  // The fixed width lines the values up across rows: each starts at 88, the 80 of the label plus 8
  // of spacing. A longer label is cut off, not given more room.
  name->setFixedWidth(80);
  layout->addWidget(name, 0, Qt::AlignVCenter);
  value->setParent(row);
  layout->addWidget(value, 0, Qt::AlignLeft | Qt::AlignVCenter);
  // Takes up the spare width so that the value stays next to its label.
  layout->addStretch(1);
  return row;
}

QWidget* dateSidebarCell(const std::optional<brenk::DateTime>& date, bool dueCell, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* cell = new QWidget(parent);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Colour and weight are settled before any widget is made because the icon and the text share
  // the colour.
  QColor color = date ? cs.onSurface : withAlpha255(cs.onSurface, 130);
  int weight = QFont::Normal;
  // The due state matters only for a due cell with a date. A start date in the past keeps the
  // plain colour and normal weight.
  if (date && dueCell) {
    const DueState state = dueStateOf(date);
    if (state == DueState::overdue) {
      color = cs.error;
      weight = QFont::DemiBold;
    } else if (state == DueState::today) {
      color = brenk::semanticColors(theme).statusPending;
      weight = QFont::DemiBold;
    }
  }
  layout->addWidget(iconOf(date ? glyphs::event : glyphs::eventNote, color, 14, cell));
  // The weight passed is always a real one, so it replaces that of the style, and `!date` turns on
  // italics for the placeholder.
  QLabel* text = styledLabel(date ? formatShortDate(*date) : QStringLiteral("Set date"),
                             textFont(parent, theme.textTheme.bodySmall, weight, !date), color, cell);
  text->setObjectName(QStringLiteral("date_cell_text"));
  layout->addWidget(text);
  return cell;
}

namespace {

// A round avatar of the initials.
class InitialsAvatar : public QWidget {
 public:
  InitialsAvatar(QString initials, int radius, QWidget* parent) : QWidget(parent), initials_(std::move(initials)), radius_(radius) {
    // A radius of 11 gives a 22 by 22 square, which the circle fills completely.
    setFixedSize(2 * radius, 2 * radius);
  }

 protected:
  // The scheme is looked up on each paint, so a changed theme shows at the next repaint. The pen
  // is off while the circle is drawn to avoid an outline, then set again because drawText() uses
  // it for the letters.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const brenk::ColorScheme& cs = schemeOf(this);
    p.setBrush(cs.primaryContainer);
    p.setPen(Qt::NoPen);
    p.drawEllipse(rect());
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(cs.onPrimaryContainer);
    p.drawText(rect(), Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
  int radius_;
};

}  // namespace

// Without a user the result is a bare label, not a box with a layout, so callers should rely on no
// more than a QWidget.
QWidget* reporterCompact(const std::shared_ptr<brenk::User>& user, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  if (!user) {
    return styledLabel(QStringLiteral("Unknown"), textFont(parent, theme.textTheme.bodySmall, -1, true),
                       withAlpha255(theme.colorScheme.onSurface, 130), parent);
  }
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new InitialsAvatar(userInitials(*user), 11, box));
  auto* name = new brenk::ElidedLabel(userFullName(*user), box);
  name->setFont(textFont(parent, theme.textTheme.bodySmall));
  // The name takes the width left beside the avatar and is shortened when that is too little.
  layout->addWidget(name, 1);
  return box;
}

QWidget* typePill(const QString& type, bool withIcon, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  QFrame* pill = outlinedBox(QStringLiteral("type_pill"), theme.colorScheme.outline, std::nullopt, 6, parent);
  auto* layout = new QHBoxLayout(pill);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(4);
  if (withIcon) layout->addWidget(iconOf(IssueTypeStyle::iconFor(type), IssueTypeStyle::colorFor(type), 12, pill));
  QLabel* text = styledLabel(type, textFont(parent, theme.textTheme.labelSmall, QFont::Bold, false, 0.3),
                             theme.colorScheme.onSurface, pill);
  text->setObjectName(QStringLiteral("type_pill_text"));
  layout->addWidget(text);
  // Keeps the outline tight around the text; otherwise a layout could stretch the pill across
  // empty space.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

QWidget* assigneeChip(const QList<std::shared_ptr<brenk::User>>& assignees, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  QFrame* chip = outlinedBox(QStringLiteral("assignee_chip"), theme.colorScheme.outline, std::nullopt, 12, parent);
  auto* layout = new QHBoxLayout(chip);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(4);
  if (assignees.isEmpty()) {
    const QColor dim = withAlpha255(theme.colorScheme.onSurface, 140);
    layout->addWidget(iconOf(glyphs::personAddOutlined, dim, 14, chip));
    layout->addWidget(styledLabel(QStringLiteral("Assign"), textFont(parent, theme.textTheme.labelSmall), dim, chip));
  } else {
    QList<brenk::User> users;
    // Null entries are dropped, so a list of one null and one user hands on a single user.
    for (const auto& user : assignees) {
      if (user) users << *user;
    }
    layout->addWidget(new AssigneeInline(users, 9, textFont(parent, theme.textTheme.labelSmall), chip));
  }
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

// The chip is just a frame and keeps no timer state. Display and controls get the same container
// and issue, so both deal with the same timer.
QWidget* timerChip(brenk::ProviderContainer& container, const std::shared_ptr<brenk::LineItem>& issue, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  QFrame* chip = outlinedBox(QStringLiteral("timer_chip"), theme.colorScheme.outline, theme.colorScheme.surfaceContainer,
                             16, parent);
  auto* layout = new QHBoxLayout(chip);
  layout->setContentsMargins(8, 0, 4, 0);
  layout->setSpacing(4);
  layout->addWidget(iconOf(glyphs::timer, withAlpha255(theme.colorScheme.onSurface, 160), 14, chip));
  layout->addWidget(new TimerDisplay(container, issue, chip));
  layout->addWidget(new TimerControls(container, issue, false, chip));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

namespace {

// Paints a full-width track and a filled part over it. The fraction is fixed at construction, so
// new progress needs a new bar.
class ProgressBarView : public QWidget {
 public:
  ProgressBarView(double fraction, QWidget* parent) : QWidget(parent), fraction_(fraction) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const brenk::ColorScheme& cs = schemeOf(this);
    p.setBrush(withAlpha255(cs.onSurface, 30));
    p.drawRoundedRect(rect(), 3, 3);
    // At zero or below just the track is visible.
    if (fraction_ <= 0) return;
    p.setBrush(cs.primary);
    // The cap keeps the fill inside the track. At a width of 200, a fraction of 0.25 fills 50
    // pixels and 1.25 fills all 200. A corner radius of 3 on a height of 6 gives round ends.
    p.drawRoundedRect(QRectF(0, 0, width() * qMin(1.0, fraction_), height()), 3, 3);
  }

 private:
  double fraction_;
};

}  // namespace

QWidget* progressBar(int done, int total, QWidget* parent) {
  // The cast comes before the division, since 1 / 4 in integers would be 0, and the test on
  // `total` avoids dividing by zero.
  auto* bar = new ProgressBarView(total > 0 ? static_cast<double>(done) / total : 0.0, parent);
  bar->setObjectName(QStringLiteral("progress_bar"));
  // Makes the fraction readable from outside without the private class. It is not capped: 5 of 4
  // reads 1.25 while the bar is drawn full.
  bar->setProperty("fraction", total > 0 ? static_cast<double>(done) / total : 0.0);
  return bar;
}

QWidget* subIssuesBox(const QList<std::shared_ptr<brenk::LineItem>>& children, const QString& projectId,
                      const brenk::ScreenNavigation& navigation, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  if (children.isEmpty()) {
    QFrame* box = outlinedBox(QStringLiteral("sub_issues_empty"), cs.outline, cs.surfaceContainerLow, 10, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(styledLabel(QStringLiteral("No sub-tasks yet"), textFont(parent, theme.textTheme.bodySmall, -1, true),
                                  withAlpha255(cs.onSurface, 120), box));
    return box;
  }
  QFrame* box = outlinedBox(QStringLiteral("sub_issues"), cs.outline, std::nullopt, 10, parent);
  auto* layout = new QVBoxLayout(box);
  // One pixel on each side keeps rows and dividers off the box's own border.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  // A flag instead of an index, because null children are skipped: the list null, A, B must give
  // A, divider, B with no divider on top.
  bool first = true;
  for (const auto& child : children) {
    if (!child) continue;
    if (!first) {
      auto* divider = new QFrame(box);
      divider->setFixedHeight(1);
      divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(withAlpha255(cs.outline, 120))));
      layout->addWidget(divider);
    }
    first = false;
    // Created without a parent because the TapTarget below adopts it.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 8, 12, 8);
    rowLayout->setSpacing(8);
    auto* name = new brenk::ElidedLabel(child->name.value_or(QStringLiteral("Unnamed")), row);
    name->setFont(textFont(parent, theme.textTheme.bodyMedium));
    rowLayout->addWidget(name, 1);
    // A child without a status is shown as not started.
    rowLayout->addWidget(new StatusBadge(child->status.value_or(brenk::ProcessingStatus::notStarted), row));
    const QString childId = child->id;
    // The captures are copies because the click comes long after this call has returned and its
    // reference parameters may be gone. The anchor passed in is the TapTarget itself.
    auto* tap = new TapTarget(row, [navigation, projectId, childId](QWidget* anchor) {
      openIssuePage(anchor, navigation, projectId, childId);
    }, box);
    tap->setObjectName(QStringLiteral("sub_issue_") + childId);
    layout->addWidget(tap);
  }
  return box;
}

QString userFullName(const brenk::User& user) {
  // A missing part counts as empty and trimming removes the blank it leaves: "Ann" without a last
  // name is first "Ann " and then "Ann". With both missing the result is empty.
  return (user.firstName.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString())).trimmed();
}

// Rounding hides short times: 100 seconds are 0.028 hours and give "0.0h". The decimal sign is a
// point in every locale.
QString formatHours(double seconds) { return QString::number(seconds / 3600.0, 'f', 1) + QLatin1Char('h'); }

// Starts at the parent, so the issue itself is not in the list. For a task in a story in an epic
// the walk meets the story first, and prepending turns that into epic, story.
QList<std::shared_ptr<brenk::LineItem>> breadcrumbAncestors(const brenk::LineItem& issue) {
  QList<std::shared_ptr<brenk::LineItem>> out;
  int guard = 0;
  // The guard counts every step, container or not, and ends the walk after 64 even if the parent
  // links form a ring.
  for (std::shared_ptr<brenk::LineItem> at = issue.parentLineItem; at && guard < 64; at = at->parentLineItem, ++guard) {
    if (isContainerType(at->lineItemType)) out.prepend(at);
  }
  return out;
}

bool isWorkItemType(const std::optional<QString>& type) {
  // A missing type is answered here, so the result does not depend on what the parser makes of it.
  if (!type) return false;
  const brenk::LineItemType t = brenk::lineItemTypeFromString(type);
  return t == brenk::LineItemType::task || t == brenk::LineItemType::bug;
}

// The new box is a child of `parent` but is not put in its layout; the caller does that, reaching
// the box through the returned layout's parentWidget().
QVBoxLayout* boxColumn(QWidget* parent, int spacing) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

CancelSave cancelSaveRow(QWidget* parent, const QString& cancelKey, const QString& saveKey) {
  // The buttons belong to `parent`, but the row has no owner yet, so the caller must add it to a
  // layout. The clicks are also left to the caller to connect.
  CancelSave out{new QHBoxLayout, new QPushButton(QStringLiteral("Cancel"), parent), new QPushButton(QStringLiteral("Save"), parent)};
  out.cancel->setObjectName(cancelKey);
  brenk::setButtonKind(out.cancel, brenk::ButtonKind::text);
  out.save->setObjectName(saveKey);
  brenk::setButtonKind(out.save, brenk::ButtonKind::filled);
  // Added first so that it pushes both buttons to the right.
  out.row->addStretch(1);
  out.row->addWidget(out.cancel);
  out.row->addWidget(out.save);
  return out;
}

void clearLayout(QLayout* layout) {
  if (!layout) return;
  // takeAt() hands over ownership of the item, hence the delete below. The layout itself remains
  // and can be filled again.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once because deletion waits for the event loop, which also lets a widget's own
      // signal handler call this.
      widget->hide();
      widget->deleteLater();
    }
    // For a nested layout the item is that layout. It has to be emptied before the delete, since
    // deleting a layout leaves its widgets alive. Layouts inside a removed widget need no visit,
    // as they go with it.
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace vorta
