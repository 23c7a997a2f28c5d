/*
 * Paints the small chips an issue row shows for its type, priority, status and assignees, and
 * fixes their wording and colours. The three badges keep the value given at construction; sizeHint
 * measures the same text in the same labelFont that paintEvent draws with, so a change to one of
 * them has to be made in the other. Their theme colours are looked up while painting, through
 * colorsFor with the widget as context. The assignee widgets share assigneeDisplayName, and
 * AssigneeInline places an AssigneeAvatarStack beside a label instead of painting anything itself.
 */
#include "vorta/widgets/issue_badges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/user_initials.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// The path is inset by half a pixel so that a 1-pixel pen, centred on the outline, covers whole
// pixels and stays inside the rect. For a rect 40 wide the path runs from 0.5 to 39.5 and the left
// border fills pixel 0. The inset also applies when there is no border.
void paintRounded(QPainter& p, const QRectF& rect, const QColor& fill, double radius,
                  std::optional<QColor> border = std::nullopt) {
  QPainterPath path;
  path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(path, fill);
  if (border) {
    p.setPen(QPen(*border, 1));
    // drawPath also fills with the painter's current brush; the badges leave it at the default of
    // none, so the stroke does not cover the fill.
    p.drawPath(path);
  }
}

// Starts from the widget's own font to keep its family. Font pixel sizes must be above zero, so
// tiny or zero results are raised to 1; 0.8 * 11 = 8.8 becomes 9.
QFont sizedFont(const QWidget* widget, double pixels, QFont::Weight weight) {
  QFont font = widget->font();
  font.setPixelSize(qMax(1, qRound(pixels)));
  font.setWeight(weight);
  return font;
}

}  // namespace

// The colours are opaque, and callers lower the alpha themselves for fills and borders. The
// comparison is case-sensitive, so "bug" gets the fallback grey. A new type needs a branch here
// and in iconFor, or it shows its own colour with the fallback icon.
QColor IssueTypeStyle::colorFor(const QString& type) {
  if (type == QStringLiteral("EPIC")) return QColor::fromRgba(0xFF7C3AED);
  if (type == QStringLiteral("SPRINT")) return QColor::fromRgba(0xFF059669);
  if (type == QStringLiteral("STORY")) return QColor::fromRgba(0xFF2563EB);
  if (type == QStringLiteral("BUG")) return QColor::fromRgba(0xFFDC2626);
  if (type == QStringLiteral("FEATURE")) return QColor::fromRgba(0xFF0891B2);
  return QColor::fromRgba(0xFF6B7280);
}

char16_t IssueTypeStyle::iconFor(const QString& type) {
  if (type == QStringLiteral("EPIC")) return glyphs::autoAwesome;
  if (type == QStringLiteral("SPRINT")) return glyphs::flagOutlined;
  if (type == QStringLiteral("STORY")) return glyphs::bookOutlined;
  if (type == QStringLiteral("BUG")) return glyphs::bugReportOutlined;
  if (type == QStringLiteral("FEATURE")) return glyphs::starOutline;
  return glyphs::checkBoxOutlineBlank;
}

// ---- TypeBadge

TypeBadge::TypeBadge(brenk::LineItemType type, QWidget* parent) : QWidget(parent), type_(type) {
  setObjectName(QStringLiteral("type_badge"));
  // The fixed policy makes a layout keep the badge at its sizeHint, on which the fixed offsets in
  // paintEvent depend.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// This is the readable label. The colour and icon lookups use the wire string instead, so the
// wording can change without losing the tint.
QString TypeBadge::text() const { return brenk::lineItemTypeLabel(type_).toUpper(); }

// The letter spacing is part of the font, so the width measured in sizeHint includes it and the
// drawn text fits.
QFont TypeBadge::labelFont() const {
  QFont font = sizedFont(this, 9, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  return font;
}

QSize TypeBadge::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // From left to right: 6 margin, 11 icon, 3 gap, the text, 6 margin. The text therefore starts at
  // 6 + 11 + 3 = 20, the x that paintEvent uses. With a font 12 high the badge is 12 + 4 = 16
  // high.
  return QSize(6 + 11 + 3 + metrics.horizontalAdvance(text()) + 6, qMax(11, metrics.height()) + 4);
}

void TypeBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QString wire = brenk::toWire(type_);
  const QColor color = IssueTypeStyle::colorFor(wire);
  paintRounded(p, QRectF(rect()), withAlpha255(color, 38), 4, withAlpha255(color, 120));
  // The icon is centred by hand: in a badge 16 high its top is at (16 - 11) / 2 = 2.
  brenk::iconFontIcon(IssueTypeStyle::iconFor(wire), color, 11).paint(&p, QRect(6, (height() - 11) / 2, 11, 11));
  p.setFont(labelFont());
  p.setPen(color);
  p.drawText(QRect(20, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- PriorityBadge

PriorityBadge::PriorityBadge(std::optional<QString> priority, int fontSize, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), priority_(std::move(priority)), fontSize_(fontSize), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("priority_badge"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The hand cursor appears just when there is a callback, so a badge for display does not look
  // clickable.
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

// The upper-cased copy serves the comparison alone; text that matches no preset comes back with
// its own case, so "urgent" stays "urgent". Spaces are not trimmed, so " high" is not a preset.
QString PriorityBadge::labelFor(const std::optional<QString>& priority) {
  if (!priority || priority->isEmpty()) return QStringLiteral("No priority");
  const QString upper = priority->toUpper();
  if (upper == QStringLiteral("LOW")) return QStringLiteral("Low");
  if (upper == QStringLiteral("MEDIUM")) return QStringLiteral("Medium");
  if (upper == QStringLiteral("HIGH")) return QStringLiteral("High");
  return *priority;
}

// Gives one of three looks: a muted one for no priority, a semantic tint for the presets, and a
// stronger neutral one for other text. The test for empty comes first because the priority is
// dereferenced right after it.
BadgeColors PriorityBadge::colorsFor(const QWidget* context, const std::optional<QString>& priority) {
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  if (!priority || priority->isEmpty()) return {scheme.surfaceContainer, withAlpha255(scheme.onSurface, 140)};
  const QString upper = priority->toUpper();
  // 0 stands for "no preset matched", so it cannot also serve as the number of a preset's colour
  // entry.
  int entry = 0;
  if (upper == QStringLiteral("HIGH")) entry = 9;
  if (upper == QStringLiteral("MEDIUM")) entry = 10;
  if (upper == QStringLiteral("LOW")) entry = 11;
  if (entry == 0) return {scheme.surfaceContainerHigh, withAlpha255(scheme.onSurface, 200)};
  const QColor color = semanticEntry(context, entry);
  return {withAlpha255(color, 30), color};
}

QFont PriorityBadge::labelFont() const {
  QFont font = sizedFont(this, fontSize_, QFont::Medium);
  // The same test for "none" as in labelFor, so the italics go with "No priority". sizeHint
  // measures the italic font too.
  font.setItalic(!priority_ || priority_->isEmpty());
  return font;
}

QSize PriorityBadge::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // The height comes from the nominal font size, not from the metrics, so it does not vary with
  // the font family: size 10 gives 12 + 6 = 18. The 12 extra pixels of width become 6 on each side
  // because the text is centred.
  return QSize(metrics.horizontalAdvance(text()) + 12, qRound(fontSize_ * 1.2) + 6);
}

void PriorityBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const BadgeColors colors = colorsFor(this, priority_);
  paintRounded(p, QRectF(rect()), colors.background, 4);
  p.setFont(labelFont());
  p.setPen(colors.text);
  p.drawText(rect(), Qt::AlignCenter, text());
}

void PriorityBadge::mouseReleaseEvent(QMouseEvent* event) {
  // The tap counts on release and inside the badge, so dragging off before letting go cancels it.
  // Other releases go to the base class, which ignores them and so lets the parent widget receive
  // them.
  if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    onTap_();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// ---- StatusBadge

StatusBadge::StatusBadge(brenk::ProcessingStatus status, QWidget* parent) : QWidget(parent), status_(status) {
  setObjectName(QStringLiteral("status_badge"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A status without a case reads "Unknown". Because of the default branch the compiler may not
// point out a newly added status, so add its case here and in colorsFor by hand.
QString StatusBadge::labelFor(brenk::ProcessingStatus status) {
  using S = brenk::ProcessingStatus;
  switch (status) {
    case S::notStarted: return QStringLiteral("Not Started");
    case S::backlog: return QStringLiteral("Backlog");
    case S::inProgress: return QStringLiteral("In Progress");
    case S::succeeded: return QStringLiteral("Done");
    case S::errored: return QStringLiteral("Error");
    case S::draft: return QStringLiteral("Draft");
    case S::queued: return QStringLiteral("Queued");
    case S::cancelled: return QStringLiteral("Cancelled");
    case S::underReview: return QStringLiteral("Under Review");
    case S::approved: return QStringLiteral("Approved");
    case S::submitted: return QStringLiteral("Submitted");
    case S::rejected: return QStringLiteral("Rejected");
    case S::archived: return QStringLiteral("Archived");
    case S::todayActive: return QStringLiteral("Today");
    default: return QStringLiteral("Unknown");
  }
}

BadgeColors StatusBadge::colorsFor(const QWidget* context, brenk::ProcessingStatus status) {
  using S = brenk::ProcessingStatus;
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  // Tinted statuses use one semantic colour twice: faint at alpha 30 behind the text and in full
  // for the text. Statuses given the same entry, such as succeeded and approved, differ by their
  // label alone.
  auto tinted = [context](int entry) {
    const QColor color = semanticEntry(context, entry);
    return BadgeColors{withAlpha255(color, 30), color};
  };
  switch (status) {
    case S::notStarted: return {scheme.surfaceContainer, withAlpha255(scheme.onSurface, 180)};
    case S::backlog: return tinted(7);
    case S::inProgress: return tinted(14);
    case S::succeeded: return tinted(4);
    case S::errored: return {scheme.errorContainer, scheme.onErrorContainer};
    case S::draft: return {scheme.surfaceContainerHighest, withAlpha255(scheme.onSurface, 180)};
    case S::queued: return tinted(1);
    case S::cancelled: return {scheme.surfaceContainerHighest, withAlpha255(scheme.onSurface, 160)};
    case S::underReview: return tinted(3);
    case S::approved: return tinted(4);
    case S::archived: return {scheme.surfaceContainerHighest, withAlpha255(scheme.onSurface, 160)};
    case S::todayActive: return tinted(8);
    default: return {scheme.surfaceContainer, withAlpha255(scheme.onSurface, 160)};
  }
}

QFont StatusBadge::labelFont() const { return sizedFont(this, 11, QFont::Medium); }

QSize StatusBadge::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  // 11 * 1.2 = 13.2 rounds to 13, so the badge is 19 high whatever the text. The 12 covers 6
  // pixels on each side of the centred label.
  return QSize(metrics.horizontalAdvance(text()) + 12, qRound(11 * 1.2) + 6);
}

void StatusBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const BadgeColors colors = colorsFor(this, status_);
  paintRounded(p, QRectF(rect()), colors.background, 4);
  p.setFont(labelFont());
  p.setPen(colors.text);
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Assignees

QString assigneeDisplayName(const brenk::User& user) {
  // A missing half leaves a stray space at one end, which trimmed() removes: "Ann" with no last
  // name gives "Ann". Names made of spaces alone end up empty and fall through to the e-mail.
  const QString name = (user.firstName.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString())).trimmed();
  if (!name.isEmpty()) return name;
  if (user.email && !user.email->isEmpty()) return *user.email;
  return QStringLiteral("unknown");
}

// The list and the radius have no setters, so the tool-tip and the fixed size are worked out once
// here. An empty list gets no tool-tip.
AssigneeAvatarStack::AssigneeAvatarStack(QList<brenk::User> assignees, double radius, QWidget* parent)
    : QWidget(parent), assignees_(std::move(assignees)), radius_(radius) {
  setObjectName(QStringLiteral("assignee_avatar_stack"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QStringList names;
  for (const brenk::User& user : assignees_) names << assigneeDisplayName(user);
  if (!names.isEmpty()) setToolTip(names.join(QStringLiteral(", ")));
  setFixedSize(sizeHint());
}

// Neighbouring circles are 1.1 radii apart and 2 radii wide, so they overlap by 0.9 radius. For
// radius 11, one assignee needs 22, three need 2 * 12.1 + 22 = 46.2, and five need 3 * 12.1 + 22 =
// 58.3 because the "+2" bubble takes one more step. A count of zero gets the width of the single
// unassigned bubble.
double AssigneeAvatarStack::stackWidth(int count, double radius) {
  if (count <= 0) return 2 * radius;
  const int shown = qMin(count, 3);
  const bool overflow = count > 3;
  return (overflow ? shown : shown - 1) * 1.1 * radius + 2 * radius;
}

int AssigneeAvatarStack::overflowCount() const { return assignees_.size() > 3 ? static_cast<int>(assignees_.size()) - 3 : 0; }

QSize AssigneeAvatarStack::sizeHint() const {
  // Rounds up and adds a pixel so that fractional circles are not clipped: five assignees at
  // radius 11 give 59 + 1 = 60 by 23.
  return QSize(qCeil(stackWidth(static_cast<int>(assignees_.size()), radius_)) + 1, qCeil(2 * radius_) + 1);
}

void AssigneeAvatarStack::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const double r = radius_;
  if (assignees_.isEmpty()) {
    p.setPen(QPen(withAlpha255(scheme.outline, 120), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half the width of the pen, as in paintRounded, so the ring stays inside the widget.
    p.drawEllipse(QRectF(0.5, 0.5, 2 * r - 1, 2 * r - 1));
    const int icon = qRound(r);
    brenk::iconFontIcon(glyphs::personAddOutlined, withAlpha255(scheme.onSurface, 140), icon)
        .paint(&p, QRect(qRound(r - icon / 2.0), qRound(r - icon / 2.0), icon, icon));
    return;
  }
  // The 0.75 inset is half of the 1.5 pen, so a bubble with its ring stays within 2 * r. The ring
  // has the surface colour, which cuts a visible gap where one bubble lies over the one before it.
  auto bubble = [&](double x, const QColor& fill, const QString& text, const QColor& ink, double fontSize) {
    const QRectF circle(x + 0.75, 0.75, 2 * r - 1.5, 2 * r - 1.5);
    p.setPen(QPen(scheme.surface, 1.5));
    p.setBrush(fill);
    p.drawEllipse(circle);
    p.setFont(sizedFont(this, fontSize, QFont::DemiBold));
    p.setPen(ink);
    p.drawText(circle, Qt::AlignCenter, text);
  };
  const int shown = qMin(static_cast<int>(assignees_.size()), 3);
  for (int i = 0; i < shown; ++i) {
    // The step of 1.1 * r must equal the one in stackWidth, or the last bubble runs past the fixed
    // width. Painting from left to right puts later avatars on top.
    bubble(i * 1.1 * r, scheme.primaryContainer, userInitials(assignees_[i]), scheme.onPrimaryContainer, 0.8 * r);
  }
  if (overflowCount() > 0) {
    // There is overflow only above three assignees, so shown is 3 here and the bubble takes the
    // fourth place.
    bubble(shown * 1.1 * r, scheme.surfaceContainerHighest, QStringLiteral("+") + QString::number(overflowCount()),
           scheme.onSurfaceVariant, 0.75 * r);
  }
}

// Builds its children once from the list. The avatar stack is added just for a non-empty list; the
// label is there in both cases and takes the width that is left.
AssigneeInline::AssigneeInline(QList<brenk::User> assignees, double radius, std::optional<QFont> font, QWidget* parent)
    : QWidget(parent), assignees_(std::move(assignees)) {
  setObjectName(QStringLiteral("assignee_inline"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* label = new brenk::ElidedLabel(this);
  label->setObjectName(QStringLiteral("assignee_inline_text"));
  // Names come from user data, so the label must not read markup in them as rich text.
  label->setTextFormat(Qt::PlainText);
  // A copy of the font: the italics for "Unassigned" are added to the caller's font as well,
  // without changing the caller's object.
  QFont textFont = font.value_or(sizedFont(this, 12, QFont::Normal));
  QColor ink = scheme.onSurface;
  if (assignees_.isEmpty()) {
    textFont.setItalic(true);
    label->setText(QStringLiteral("Unassigned"));
    ink = withAlpha255(scheme.onSurface, 130);
  } else {
    row->addWidget(new AssigneeAvatarStack(assignees_, radius, this));
    label->setText(nameLine(assignees_));
  }
  label->setFont(textFont);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ink);
  label->setPalette(palette);
  row->addWidget(label, 1);
}

// Three assignees, the first of them "Ann", give "Ann +2"; a single one gives the bare name.
QString AssigneeInline::nameLine(const QList<brenk::User>& assignees) {
  if (assignees.isEmpty()) return QString();
  const QString first = assigneeDisplayName(assignees.first());
  if (assignees.size() == 1) return first;
  return first + QStringLiteral(" +") + QString::number(assignees.size() - 1);
}

QString AssigneeInline::text() const {
  // Must give the same words as the constructor puts into the label, since the label is not read
  // back.
  return assignees_.isEmpty() ? QStringLiteral("Unassigned") : nameLine(assignees_);
}

}  // namespace vorta
