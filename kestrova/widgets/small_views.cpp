#include "kestrova/widgets/small_views.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr int kLogoCircle = 32;
constexpr int kLogoGap = 8;

QFont logoFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(20);
  font.setBold(true);
  return font;
}

// The program's mark: a kestrel's wing over a roof line, in the primary colour.
void paintMark(QPainter& p, const QRectF& box, const QColor& color) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QPainterPath roof;
  roof.moveTo(4, 13);
  roof.lineTo(12, 6);
  roof.lineTo(20, 13);
  p.drawPath(roof);
  QPainterPath wing;
  wing.moveTo(6, 18.5);
  wing.cubicTo(9, 14.5, 13, 14, 18, 15.5);
  p.drawPath(wing);
  p.restore();
}

}  // namespace

KestrovaLogo::KestrovaLogo(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kestrovaLogo"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

QSize KestrovaLogo::sizeHint() const {
  const QFontMetrics metrics(logoFont(font()));
  return {kLogoCircle + kLogoGap + metrics.horizontalAdvance(QStringLiteral("Kestrova")) + 2,
          std::max(kLogoCircle, metrics.height())};
}

void KestrovaLogo::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(0, (height() - kLogoCircle) / 2.0, kLogoCircle, kLogoCircle);
  p.setPen(Qt::NoPen);
  p.setBrush(scheme.onPrimary);
  p.drawEllipse(circle);
  paintMark(p, circle.adjusted(4, 4, -4, -4), scheme.primary);
  p.setPen(scheme.onPrimary);
  p.setFont(logoFont(font()));
  p.drawText(QRectF(kLogoCircle + kLogoGap, 0, width() - kLogoCircle - kLogoGap, height()),
             Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kestrova"));
}

StatusBadgeStyle statusBadgeStyle(brenk::ProcessingStatus status, const brenk::ThemeData& theme) {
  using S = brenk::ProcessingStatus;
  const brenk::AppSemanticColors c = brenk::semanticColors(theme);
  switch (status) {
    case S::notStarted: return {QStringLiteral("Not Started"), c.statusNew};
    case S::itemExisted: return {QStringLiteral("Existed"), c.statusInactive};
    case S::queued: return {QStringLiteral("Queued"), c.statusPending};
    case S::inPreProcessing: return {QStringLiteral("Pre-Processing"), c.statusPending};
    case S::inProgress: return {QStringLiteral("In Progress"), c.statusPending};
    case S::indexing: return {QStringLiteral("Indexing"), c.statusPending};
    case S::summarizing: return {QStringLiteral("Summarizing"), c.statusPending};
    case S::preprocessed: return {QStringLiteral("Pre-Processed"), c.statusDone};
    case S::succeeded: return {QStringLiteral("Succeeded"), c.statusDone};
    case S::errored: return {QStringLiteral("Error"), c.statusFailed};
    case S::cancelled: return {QStringLiteral("Cancelled"), c.statusInactive};
    case S::expired: return {QStringLiteral("Expired"), c.statusFailed};
    case S::draft: return {QStringLiteral("Draft"), c.statusNew};
    case S::archived: return {QStringLiteral("Archived"), c.statusInactive};
    case S::published: return {QStringLiteral("Published"), c.statusDone};
    case S::submitted: return {QStringLiteral("Submitted"), c.statusInactive};
    case S::approved: return {QStringLiteral("Approved"), c.statusInactive};
    case S::underReview: return {QStringLiteral("Under Review"), c.statusInactive};
    case S::rejected: return {QStringLiteral("Rejected"), c.statusFailed};
    case S::todayActive: return {QStringLiteral("Today"), c.statusPending};
    case S::backlog: return {QStringLiteral("Backlog"), c.statusNew};
  }
  return {QStringLiteral("Not Started"), c.statusNew};
}

StatusBadge::StatusBadge(brenk::ProcessingStatus status, QWidget* parent) : QWidget(parent), status_(status) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFont(badgeFont(font()));
  setToolTip(QString());
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

QFont StatusBadge::badgeFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  f.setWeight(QFont::Medium);
  return f;
}

QSize StatusBadge::badgeSize(brenk::ProcessingStatus status, const QFont& base) {
  const StatusBadgeStyle style = statusBadgeStyle(status, brenk::currentTheme());
  return {QFontMetrics(badgeFont(base)).horizontalAdvance(style.label) + 16, 24};
}

QSize StatusBadge::sizeHint() const { return badgeSize(status_, font()); }

void StatusBadge::paintBadge(QPainter& p, const QRect& area, brenk::ProcessingStatus status, const QFont& base) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const StatusBadgeStyle style = statusBadgeStyle(status, theme);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  brenk::paintDecoration(p, QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), brenk::dec(theme).tintedSurface(style.color, 0.2));
  QColor text = style.color;
  text.setAlphaF(0.8);
  p.setPen(text);
  p.setFont(badgeFont(base));
  p.drawText(area, Qt::AlignCenter, style.label);
  p.restore();
}

void StatusBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBadge(p, rect(), status_, font());
}

ContentCard::ContentCard(QWidget* child, std::optional<QMargins> inset, std::optional<QMargins> margin, QWidget* parent)
    : QWidget(parent), child_(child), margin_(margin.value_or(QMargins())) {
  auto* layout = new QVBoxLayout(this);
  const QMargins inner = inset.value_or(QMargins());
  // Room for the shadow below the card.
  layout->setContentsMargins(margin_.left() + inner.left(), margin_.top() + inner.top(), margin_.right() + inner.right(),
                             margin_.bottom() + inner.bottom() + 2);
  layout->addWidget(child);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

void ContentCard::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  brenk::BoxDecoration box;
  box.color = theme.components.card.color.isValid() ? theme.components.card.color : theme.colorScheme.surface;
  box.borderRadius = brenk::AppShape::smBorder();
  QColor shadow = theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black);
  shadow.setAlphaF(0.05);
  box.boxShadow.push_back({shadow, QPointF(0, 1), 3});
  const QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(margin_)).adjusted(0, 0, 0, -2);
  brenk::paintDecoration(p, area, box);
}

PaddedContentCard::PaddedContentCard(QWidget* child, std::optional<QMargins> inset, QWidget* parent) : AppCard(parent) {
  setPadding(inset.value_or(QMargins(24, 24, 24, 24)));
  contentLayout()->addWidget(child);
}

}  // namespace kestrova
