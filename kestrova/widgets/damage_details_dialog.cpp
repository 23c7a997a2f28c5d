/*
 * Builds the whole dialog in its constructor: a heading with a close button, a row of three
 * captioned facts, and a scrolling body with the Markdown description and a card for each related
 * line item. The description and the list are left out when empty. The fact values change
 * afterwards: a shared event filter cuts them anew on resize from the full text stored on the
 * label. Once the body is filled, its height is added to that of the fixed rows, so the dialog
 * opens as tall as its contents, up to 80% of the host's height.
 */
#include "kestrova/widgets/damage_details_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/markdown_text_view.h"

namespace kestrova {

namespace {

// Stacks a small caption over a bold value. The constructor finds the value label by its object
// name and the filter reads its "fullText" property, so both strings must match in all three
// places.
QWidget* fact(const QString& label, const QString& value, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* box = new QWidget(parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  auto* caption = new QLabel(label, box);
  caption->setFont(t.textTheme.labelSmall.toFont(box->font()));
  caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(faded(t.colorScheme.onSurface, 0.6))));
  auto* text = new QLabel(box);
  text->setObjectName(QStringLiteral("factValue"));
  text->setTextFormat(Qt::PlainText);
  QFont bold = t.textTheme.bodyMedium.toFont(box->font());
  bold.setBold(true);
  text->setFont(bold);
  // The label's own text gets replaced by a shortened one, so the property keeps the original and
  // the tooltip still shows it whole.
  text->setProperty("fullText", value);
  text->setToolTip(value);
  text->setText(value);
  text->setMinimumWidth(0);
  // Ignoring the width hint lets the label become narrower than its text; otherwise a long value
  // would widen its column instead of being cut.
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(caption);
  l->addWidget(text);
  return box;
}

// One line, cut with an ellipsis to the room it gets.
class ElidingFilter : public QObject {
 public:
  using QObject::QObject;
  // The cast relies on this filter being installed on QLabels alone. Cutting from the full text,
  // not the current one, brings letters back when the label widens. Returning false lets the label
  // handle the event as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* label = static_cast<QLabel*>(watched);
      const QString full = label->property("fullText").toString();
      label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, label->width()));
    }
    return false;
  }
};

}  // namespace

// Takes a fraction, not a percentage, and does not clamp it: 1 gives "100.0%".
QString DamageDetailsDialog::confidenceText(double confidence) {
  return QString::number(confidence * 100, 'f', 1) + QLatin1Char('%');
}

QString DamageDetailsDialog::amountText(double amount) {
  return QLatin1Char('$') + QString::number(amount, 'f', 2);
}

DamageDetailsDialog::DamageDetailsDialog(QString title, QString type, QString severity, double confidence,
                                         QString description, QList<LineItem> relatedLineItems, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("damageDetailsDialog"));
  setWindowTitle(title);
  const brenk::ThemeData& t = brenk::currentTheme();
  const QSize host = dialogHostSize(parent);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 20);
  layout->setSpacing(14);

  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("damageTitle"));
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  QFont titleFont = t.textTheme.titleLarge.toFont(font());
  titleFont.setBold(true);
  heading->setFont(titleFont);
  header->addWidget(heading, 1);
  auto* close = closeButton(this);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close, 0, Qt::AlignTop);
  layout->addLayout(header);

  auto* facts = new QHBoxLayout;
  facts->setSpacing(12);
  auto* elide = new ElidingFilter(this);
  for (QWidget* w : {fact(QStringLiteral("Type"), type, this), fact(QStringLiteral("Severity"), severity, this),
                     fact(QStringLiteral("Confidence"), confidenceText(confidence), this)}) {
    // The lookup result is used unchecked, so fact() must keep giving its value label this name.
    w->findChild<QLabel*>(QStringLiteral("factValue"))->installEventFilter(elide);
    facts->addWidget(w, 1);
  }
  layout->addLayout(facts);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("damageDetailsScroll"));
  scroll->setFocusPolicy(Qt::NoFocus);  // nothing to visit: the text is read
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(8);
  if (!description.isEmpty()) {
    auto* text = new MarkdownTextView(description, body);
    text->setObjectName(QStringLiteral("damageDescription"));
    text->setFont(t.textTheme.bodyMedium.toFont(font()));
    text->document()->setDefaultFont(t.textTheme.bodyMedium.toFont(font()));
    text->setMarkdownText(description);
    // The 40 is the dialog's left and right margins, 20 each: a host 1280 wide gives min(450,
    // 1280) - 40 = 410. Font and text must be set before this, as both decide the height.
    text->setMinimumHeight(text->heightForWidth(std::min(450, host.width()) - 40));
    bodyLayout->addWidget(text);
  }
  if (!relatedLineItems.isEmpty()) {
    auto* related = new QLabel(QStringLiteral("Related Line Items:"), body);
    related->setObjectName(QStringLiteral("relatedHeading"));
    QFont f = t.textTheme.titleSmall.toFont(font());
    f.setBold(true);
    related->setFont(f);
    bodyLayout->addSpacing(6);
    bodyLayout->addWidget(related);
    for (const LineItem& item : relatedLineItems) {
      auto* card = new brenk::AppCard(body);
      card->setObjectName(QStringLiteral("relatedLineItem"));
      card->setFillColor(t.colorScheme.surfaceContainerHighest);
      card->setPadding(QMargins(12, 10, 12, 10));
      auto* row = new QHBoxLayout;
      auto* text = new QLabel(item.description, card);
      text->setTextFormat(Qt::PlainText);
      text->setWordWrap(true);
      auto* amount = new QLabel(amountText(item.amount), card);
      amount->setObjectName(QStringLiteral("lineItemAmount"));
      QFont af = t.textTheme.bodyMedium.toFont(font());
      af.setBold(true);
      amount->setFont(af);
      row->addWidget(text, 1);
      row->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);
      card->contentLayout()->addLayout(row);
      bodyLayout->addWidget(card);
    }
  }
  bodyLayout->addStretch(1);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);

  const int width = std::min(450, host.width());
  setMaximumSize(450, qRound(host.height() * 0.8));
  // Wrapped labels need a definite width before their height means anything, so the body is held
  // at its final width while it is measured.
  body->setFixedWidth(width - 40);
  body->adjustSize();
  // Top and bottom margins, the three rows, the two gaps between them and 4 spare pixels: 16 + 20
  // + 2 * 14 + 4 = 68 plus the rows' own heights.
  const int wanted = layout->contentsMargins().top() + layout->contentsMargins().bottom() +
                     header->sizeHint().height() + facts->sizeHint().height() + 2 * layout->spacing() +
                     body->sizeHint().height() + 4;
  // Undoes the fixed width, so the scroll area can again fit the body to its viewport, which
  // narrows when a vertical scroll bar appears.
  body->setMinimumWidth(0);
  body->setMaximumWidth(QWIDGETSIZE_MAX);
  // With a host 800 high the limit is 640: contents needing 500 open at 500, contents needing 900
  // open at 640 and scroll.
  resize(width, std::min(wanted, qRound(host.height() * 0.8)));
}

}  // namespace kestrova
