/*
 * Draws two pieces of the property wizard: the header with its step progress and the card that
 * sums up the entered data. The header creates its circles, connectors and labels once, and
 * restyle then derives their whole look from current_ whenever the step changes. The card works
 * the other way round: each setSummary call builds its content anew inside body_ and leaves out
 * empty texts. It also records what it shows as a property on that body, which shownItems reads
 * back.
 */
#include "kestrova/screens/properties/wizard_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/property_type_selector.h"

namespace kestrova {

namespace {

constexpr char16_t kWizardCheckGlyph = 0xE5CA;
constexpr char16_t kWizardShieldGlyph = 0xE8E8;
constexpr char16_t kWizardSizeGlyph = 0xEA49;      // square_foot
constexpr char16_t kWizardYearGlyph = 0xE935;      // calendar_today
constexpr char16_t kWizardBedGlyph = 0xEFDF;       // bed
constexpr char16_t kWizardBathGlyph = 0xEA41;      // bathtub
constexpr char16_t kWizardNotesGlyph = 0xE873;     // description
constexpr char16_t kWizardCategoryGlyph = 0xE574;  // category

}  // namespace

// For n step labels this creates n circles, n labels and n - 1 connectors, so three steps give two
// bars. restyle relies on their positions in the three lists, and it has to run last, once all the
// lists are filled.
WizardHeader::WizardHeader(const QString& title, const QString& subtitle, QStringList stepLabels,
                           std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("wizardHeader"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(16);
  auto* top = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(pageText(title, 22, 700, cs.onSurface, this));
  titles->addWidget(pageText(subtitle, 14, 400, cs.onSurfaceVariant, this));
  top->addLayout(titles, 1);
  auto* close = closeButton(this);
  close->setObjectName(QStringLiteral("wizardClose"));
  close->setFixedSize(40, 40);
  close->setStyleSheet(QStringLiteral("QToolButton#wizardClose { border: 1px solid %1; border-radius: 8px; }")
                           .arg(cssColor(cs.outlineVariant)));
  // The callback may be empty; the button then does nothing.
  connect(close, &QToolButton::clicked, this, [onClose] {
    if (onClose) onClose();
  });
  top->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(top);
  column->addWidget(pageDivider(Qt::Horizontal, this));
  auto* steps = new QHBoxLayout;
  steps->setSpacing(8);
  auto* names = new QHBoxLayout;
  for (int i = 0; i < stepLabels.size(); ++i) {
    auto* circle = new QLabel(this);
    circle->setObjectName(QStringLiteral("wizardStepCircle"));
    circle->setFixedSize(32, 32);
    circle->setAlignment(Qt::AlignCenter);
    circles_ << circle;
    steps->addWidget(circle);
    // No bar follows the last circle. The bars take all the stretch, so the circles keep their
    // fixed size and spread over the full width.
    if (i + 1 < stepLabels.size()) {
      auto* bar = new QWidget(this);
      bar->setObjectName(QStringLiteral("wizardConnector"));
      bar->setAttribute(Qt::WA_StyledBackground);
      bar->setFixedHeight(2);
      connectors_ << bar;
      steps->addWidget(bar, 1, Qt::AlignVCenter);
    }
    auto* label = pageText(stepLabels[i], 12, 400, cs.onSurfaceVariant, this);
    label->setObjectName(QStringLiteral("wizardStepLabel"));
    // The outer labels align with the outer circles: with three steps they are left, centred and
    // right. A single step counts as the first and is left-aligned.
    label->setAlignment(i == 0 ? Qt::AlignLeft : i + 1 == stepLabels.size() ? Qt::AlignRight : Qt::AlignCenter);
    labels_ << label;
    names->addWidget(label, 1);
  }
  column->addLayout(steps);
  column->addLayout(names);
  restyle();
}

// The step counts from 0 and is not clamped. A value equal to the number of steps puts a check
// mark in every circle, and a smaller value than before takes marks away again.
void WizardHeader::setCurrentStep(int step) {
  current_ = step;
  restyle();
}

// With current_ at 1, circle 0 gives "check", circle 1 gives "2" and circle 2 gives "3". The index
// is not checked against the number of circles.
QString WizardHeader::circleContent(int i) const {
  return i < current_ ? QStringLiteral("check") : QString::number(i + 1);
}

// Sets every state outright instead of only what changed, so it works for steps forwards and
// backwards and can be repeated freely. With three steps and current_ at 1, circle 0 is filled
// with a check mark, circle 1 is filled with a bold label, and circle 2 is faint with the number
// 3.
void WizardHeader::restyle() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QColor faint = faded(cs.outline, 0.3);
  for (int i = 0; i < circles_.size(); ++i) {
    QLabel* circle = circles_[i];
    const bool filled = i <= current_;
    circle->setStyleSheet(QStringLiteral("QLabel#wizardStepCircle { background: %1; border-radius: 16px; color: %2; "
                                         "font-weight: 700; font-size: 13px; }")
                              .arg(cssColor(filled ? cs.primary : faint))
                              .arg(cssColor(i == current_ ? cs.onPrimary : cs.onSurfaceVariant)));
    // A QLabel holds either text or a pixmap, and setting one clears the other, so the content to
    // be shown is set last in both branches.
    if (i < current_) {
      circle->setText(QString());
      circle->setPixmap(brenk::iconFontIcon(kWizardCheckGlyph, cs.onPrimary, 18).pixmap(18, 18));
    } else {
      circle->setPixmap(QPixmap());
      circle->setText(QString::number(i + 1));
    }
    circle->setProperty("content", circleContent(i));
  }
  for (int i = 0; i < connectors_.size(); ++i) {
    // Connector i joins circles i and i + 1 and counts as done once step i is passed. With
    // current_ at 1, connector 0 is primary and connector 1 is faint.
    const bool done = i < current_;
    connectors_[i]->setProperty("done", done);
    connectors_[i]->setStyleSheet(QStringLiteral("QWidget#wizardConnector { background: %1; border-radius: 1px; }")
                                      .arg(cssColor(done ? cs.primary : faint)));
  }
  for (int i = 0; i < labels_.size(); ++i) {
    QLabel* label = labels_[i];
    const bool reached = current_ >= i;
    QFont f = label->font();
    // Passed labels keep the primary colour, but only the current one is bold.
    f.setWeight(i == current_ ? QFont::Bold : QFont::Normal);
    label->setFont(f);
    label->setProperty("reached", reached);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(reached ? cs.primary : faded(cs.onSurfaceVariant, 0.5))));
  }
}

PropertySummaryCard::PropertySummaryCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("propertySummaryCard"));
  // A QWidget subclass does not paint a style sheet background or border on its own; this
  // attribute makes it do so.
  setAttribute(Qt::WA_StyledBackground);
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#propertySummaryCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(cssColor(cs.surfaceContainerLow), cssColor(cs.outlineVariant)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  // Creates the body straight away, so the card has valid content before the first real summary
  // arrives.
  setSummary({});
}

// Rebuilds everything below the card's frame. replaceBody sets body_, which is the parent of the
// widgets created here, so it has to run before any of them.
void PropertySummaryCard::setSummary(const PropertySummary& s) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 0);
  column->setSpacing(14);
  QStringList items;
  // Builds one icon, caption and value item and also notes the caption in items. Because of that
  // second effect it must be called only for items that really go on the card.
  const auto info = [&](char16_t glyph, const QString& caption, const QString& value) {
    auto* item = new QWidget(body_);
    item->setObjectName(QStringLiteral("summaryItem"));
    item->setProperty("caption", caption);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(pageIcon(glyph, cs.primary, 16, item), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(pageText(caption, 12, 400, cs.onSurfaceVariant, item));
    auto* v = pageText(value, 14, 500, cs.onSurface, item);
    v->setWordWrap(true);
    texts->addWidget(v);
    row->addLayout(texts, 1);
    items << caption;
    return item;
  };
  // Puts up to two items in one row. Two share the width equally with a gap of 16 between them; a
  // single one takes the whole width without a gap.
  const auto pair = [&](const std::optional<QWidget*>& a, const std::optional<QWidget*>& b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    if (a) row->addWidget(*a, 1);
    if (a && b) row->addSpacing(16);
    if (b) row->addWidget(*b, 1);
    column->addLayout(row);
  };
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* tile = new QLabel(body_);
  tile->setFixedSize(48, 48);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(brenk::iconFontIcon(propertyTypeGlyph(s.type), cs.primary, 26).pixmap(26, 26));
  tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(faded(cs.primary, 0.12))));
  header->addWidget(tile);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* name = pageText(s.name, 16, 700, cs.onSurface, body_);
  name->setObjectName(QStringLiteral("summaryName"));
  name->setWordWrap(true);
  titles->addWidget(name);
  auto* address = pageText(s.address, 13, 400, cs.onSurfaceVariant, body_);
  address->setObjectName(QStringLiteral("summaryAddress"));
  address->setWordWrap(true);
  titles->addWidget(address);
  header->addLayout(titles, 1);
  column->addLayout(header);
  // The type is an enum with no empty state, so this item has no condition, unlike the ones below.
  column->addWidget(info(kWizardCategoryGlyph, QStringLiteral("Property Type"), properties::propertyTypeLabel(s.type)));
  const auto given = [](const QString& text) { return !text.isEmpty(); };
  // With both texts empty no row is added at all. The conditions inside keep info from running for
  // a missing value: size "120" without a year gives one full-width item reading "120 m2".
  if (given(s.size) || given(s.yearBuilt)) {
    pair(given(s.size) ? std::optional<QWidget*>(info(kWizardSizeGlyph, QStringLiteral("Size"), s.size + QStringLiteral(" m2")))
                       : std::nullopt,
         given(s.yearBuilt) ? std::optional<QWidget*>(info(kWizardYearGlyph, QStringLiteral("Built"), s.yearBuilt))
                            : std::nullopt);
  }
  if (given(s.bedrooms) || given(s.bathrooms)) {
    pair(given(s.bedrooms) ? std::optional<QWidget*>(info(kWizardBedGlyph, QStringLiteral("Bedrooms"), s.bedrooms))
                           : std::nullopt,
         given(s.bathrooms) ? std::optional<QWidget*>(info(kWizardBathGlyph, QStringLiteral("Bathrooms"), s.bathrooms))
                            : std::nullopt);
  }
  if (given(s.description)) column->addWidget(info(kWizardNotesGlyph, QStringLiteral("Description"), s.description));
  // The insurer decides about the whole box: a policy number or a value without an insurer is not
  // shown. With an insurer, each of the two adds its line only when given, so a value of "5000"
  // reads "Value: $5000".
  if (given(s.insurer)) {
    auto* box = new QWidget(body_);
    box->setObjectName(QStringLiteral("summaryInsurance"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#summaryInsurance { background: %1; border-radius: 8px; }")
                           .arg(cssColor(faded(cs.primary, 0.08))));
    auto* b = new QVBoxLayout(box);
    b->setContentsMargins(12, 12, 12, 12);
    b->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(pageIcon(kWizardShieldGlyph, cs.primary, 16, box));
    head->addWidget(pageText(QStringLiteral("Insurance Information"), 13, 600, cs.onSurface, box), 1);
    b->addLayout(head);
    QStringList lines{QStringLiteral("Provider: ") + s.insurer};
    if (given(s.policyNumber)) lines << QStringLiteral("Policy: ") + s.policyNumber;
    if (given(s.insuredValue)) lines << QStringLiteral("Value: $") + s.insuredValue;
    for (const QString& line : lines) {
      auto* l = pageText(line, 13, 400, cs.onSurface, box);
      l->setWordWrap(true);
      b->addWidget(l);
      // Here the full line is noted, not just a caption as for the other items.
      items << line;
    }
    column->addWidget(box);
  }
  // Stored on the body rather than in a member, so the list belongs to the very widgets it
  // describes.
  body_->setProperty("shownItems", items);
}

QStringList PropertySummaryCard::shownItems() const { return body_ ? body_->property("shownItems").toStringList() : QStringList(); }

}  // namespace kestrova
