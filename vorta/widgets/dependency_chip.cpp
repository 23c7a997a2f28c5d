/*
 * Paints a small chip that names an item's first dependency and opens a popover with the whole
 * list when clicked. The chip draws its background, link icon and text itself; its size hint and
 * its painting use the same paddings, so these have to change together. A left-button release
 * builds the list from a copy of the dependencies, a clicked row completes the popover with its
 * id, and the chip hands that id to the open callback.
 */
#include "vorta/widgets/dependency_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

constexpr int kIcon = 12;
// The widest text the chip asks room for; a longer label is elided when painted.
constexpr int kMaxText = 160;

}  // namespace

DependencyChip::DependencyChip(QList<std::shared_ptr<brenk::LineItem>> dependencies, OpenIssue onOpen, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), onOpen_(std::move(onOpen)) {
  setObjectName(QStringLiteral("dependency_chip"));
  // Fixed both ways, so a layout gives the chip its size hint and does not stretch it.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (!dependencies_.isEmpty()) setCursor(Qt::PointingHandCursor);
}

// Three dependencies with the first named "Design" give "Depends on Design +2". A null first
// entry, a missing name and an empty name all fall back to "task", and an empty list gives an
// empty string.
QString DependencyChip::labelFor(const QList<std::shared_ptr<brenk::LineItem>>& dependencies) {
  if (dependencies.isEmpty()) return {};
  const auto& first = dependencies.first();
  QString text = QStringLiteral("Depends on ") +
                 (first && first->name && !first->name->isEmpty() ? *first->name : QStringLiteral("task"));
  if (dependencies.size() > 1) text += QStringLiteral(" +") + QString::number(dependencies.size() - 1);
  return text;
}

// Shared by `sizeHint` and `paintEvent`: measuring with another font than the one drawn would
// elide labels that should fit, or leave a gap.
QFont DependencyChip::labelFont() const {
  QFont font = brenk::themeFor(this).textTheme.labelSmall.toFont(this->font());
  font.setWeight(QFont::DemiBold);
  return font;
}

QSize DependencyChip::sizeHint() const {
  if (dependencies_.isEmpty()) return QSize(0, 0);
  const QFontMetrics metrics(labelFont());
  // Left padding 6, icon 12, gap 4 and right padding 6 make 28 around the text. A label 100 wide
  // gives a chip of 128, and the cap of 160 limits it to 188.
  return QSize(6 + kIcon + 4 + qMin(kMaxText, metrics.horizontalAdvance(label())) + 6, metrics.height() + 6);
}

void DependencyChip::paintEvent(QPaintEvent*) {
  if (dependencies_.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = brenk::themeFor(this).colorScheme.primary;
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.fillPath(path, withAlpha255(primary, 16));
  brenk::iconFontIcon(glyphs::link, primary, kIcon).paint(&p, QRect(6, (height() - kIcon) / 2, kIcon, kIcon));
  p.setFont(labelFont());
  p.setPen(primary);
  // Takes the same 28 off the real width, so a chip of 128 leaves 100 for the text. An owner may
  // make the chip narrower than its hint; the label is then elided to what is left.
  const QRect text(6 + kIcon + 4, 0, width() - 6 - kIcon - 4 - 6, height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(label(), Qt::ElideRight, text.width()));
}

void DependencyChip::mouseReleaseEvent(QMouseEvent* event) {
  if (dependencies_.isEmpty() || event->button() != Qt::LeftButton) return;
  // The builder holds its own copy of the list, which shares ownership of the items, and so does
  // not reach back into the chip.
  const auto dependencies = dependencies_;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<QString>)> builder =
      [dependencies](QWidget* host, brenk::OverlayComplete<QString> complete) -> QWidget* {
    return new DependencyList(dependencies, std::move(complete), host);
  };
  brenk::spawnFor(this, showPopover<QString>(this, builder, 320, 360),
                  [this](std::optional<QString> id) {
                    // No id means the popover closed without a choice. The open callback may be
                    // empty, in which case a choice does nothing.
                    if (id && onOpen_) onOpen_(*id);
                  },
                  [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// Only 1 takes the singular, so 0 reads "Depends on 0 tasks".
QString DependencyList::headerFor(int count) {
  return count == 1 ? QStringLiteral("Depends on 1 task") : QStringLiteral("Depends on %1 tasks").arg(count);
}

DependencyList::DependencyList(const QList<std::shared_ptr<brenk::LineItem>>& dependencies,
                               std::function<void(std::optional<QString>)> done, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("dependency_list"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 10, 12, 10);
  header->setSpacing(6);
  auto* icon = new QLabel(this);
  icon->setPixmap(brenk::iconFontIcon(glyphs::link, cs.primary, 14).pixmap(14, 14));
  header->addWidget(icon);
  auto* title = new QLabel(headerFor(static_cast<int>(dependencies.size())), this);
  QFont font = theme.textTheme.labelMedium.toFont(title->font());
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  title->setFont(font);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(withAlpha255(cs.onSurface, 200))));
  header->addWidget(title, 1);
  column->addLayout(header);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(brenk::cssColor(cs.outlineVariant)));
  column->addWidget(divider);
  for (const auto& dependency : dependencies) {
    // A null entry has nothing to show or open, so it gets no row.
    if (!dependency) continue;
    auto* row = new PickerRow(dependency->name.value_or(QStringLiteral("Unnamed task")), {}, this);
    row->setObjectName(QStringLiteral("dependency_open_") + dependency->id);
    row->setTrailing(glyphs::openInNew, withAlpha255(cs.onSurface, 160));
    if (dependency->status) row->setTrailingWidget(new StatusBadge(*dependency->status));
    // The id is copied for the click handler, which runs long after this loop; a captured
    // reference to the loop variable would dangle by then.
    const QString id = dependency->id;
    connect(row, &PickerRow::clicked, this, [done, id] { done(id); });
    column->addWidget(row);
  }
  // Takes up spare height below the rows, so a short list stays at the top.
  column->addStretch(1);
}

}  // namespace vorta
