/*
 * Shows a changelog as a card floating in a frameless dialog, with a heading for each version and
 * a row with icon and Markdown text for each entry. The constructor builds everything once from
 * the changelog, and the static show runs the dialog modally until it is closed. The dialog window
 * is larger than the card: its own painting dims the area around it, and a press there closes the
 * dialog just as Escape would.
 */
#include "kestrova/widgets/shared/whats_new_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/see_through_window.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {
constexpr char16_t kWhatsNewDialogHeaderGlyph = 0xE0E1;

QLabel* glyphLabel(char16_t glyph, QColor color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

// The card draws its own rounded background, because the frameless window round it supplies none.
// The theme is read at each paint, so a repaint picks up the current colours.
class CardSurface : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = brenk::currentTheme();
    brenk::BoxDecoration decoration;
    decoration.color = theme.colorScheme.surfaceContainerHigh;
    decoration.borderRadius = brenk::AppShape::lgBorder();
    brenk::paintDecoration(p, rect(), decoration);
  }
};
}  // namespace

WhatsNewDialog::WhatsNewDialog(const Changelog& changelog, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("whatsNewDialog"));
  setWindowTitle(QStringLiteral("What's New"));
  setWindowFlag(Qt::FramelessWindowHint);
  const auto& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;

  auto* outer = new QVBoxLayout(this);
  // This margin leaves a strip of the dialog around the card, which paintEvent dims and
  // mousePressEvent treats as outside.
  outer->setContentsMargins(16, 16, 16, 16);
  card_ = new CardSurface(this);
  card_->setMaximumWidth(480);
  outer->addWidget(card_, 0, Qt::AlignCenter);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  header->addWidget(glyphLabel(kWhatsNewDialogHeaderGlyph, scheme.primary, 22, card_));
  auto* title = new QLabel(QStringLiteral("What's New"), card_);
  QFont titleFont = theme.textTheme.titleLarge.toFont(font());
  titleFont.setWeight(QFont::Bold);
  title->setFont(titleFont);
  header->addWidget(title, 1);
  column->addLayout(header);
  column->addSpacing(20);

  auto* scroll = new QScrollArea(card_);
  scroll->setObjectName(QStringLiteral("changes"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area, its viewport and the list inside would otherwise paint their own background
  // over the card's colour.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* list = new QWidget();
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QFont versionFont = theme.textTheme.titleSmall.toFont(font());
  versionFont.setWeight(QFont::DemiBold);
  brenk::MarkdownStyles styles;
  styles.body = theme.textTheme.bodyMedium.toFont(font());
  styles.bodyColor = scheme.onSurface;
  styles.linkColor = scheme.primary;
  for (const auto& [version, entries] : changelog) {
    auto* heading = new QLabel(QStringLiteral("Version ") + version, list);
    // The version is shown literally, whereas the entries below it are rendered as Markdown.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(versionFont);
    rows->addWidget(heading);
    rows->addSpacing(8);
    for (int i = 0; i < entries.size(); ++i) {
      auto* row = new QHBoxLayout();
      row->setSpacing(8);
      row->addWidget(glyphLabel(changeCategoryGlyph(entries[i].category), changeCategoryColor(entries[i].category), 16, list),
                     0, Qt::AlignTop);
      auto* text = new brenk::MarkdownView(list);
      text->setObjectName(QStringLiteral("entry"));
      text->setStyles(styles);
      text->setMarkdown(entries[i].text);
      row->addWidget(text, 1);
      rows->addLayout(row);
      // The gap goes only between entries: three entries get two gaps of 6, and the 12 after the
      // loop separates the versions.
      if (i + 1 < entries.size()) rows->addSpacing(6);
      // Runs on across versions, so it ends as the total number of entries shown.
      ++entries_;
    }
    rows->addSpacing(12);
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  // The card's 480 less its two side margins of 24 gives 432. It has to be set before adjustSize
  // and the height below, as wrapped text is taller the narrower it is.
  list->setMinimumWidth(480 - 48);
  list->adjustSize();
  scroll->setMaximumHeight(360);
  // A short list gets the height it asks for, say 200, and needs no scrolling; anything above 360
  // is held there and scrolls.
  scroll->setMinimumHeight(std::min(360, list->sizeHint().height()));
  column->addWidget(scroll);
  column->addSpacing(8);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("Got it"), card_);
  ok->setObjectName(QStringLiteral("gotIt"));
  ok->setProperty("buttonKind", QStringLiteral("filled"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  card_->setFixedWidth(480);
  // See-through round the card where a compositing manager blends it; else cut to the card.
  brenk::setUpSeeThroughWindow(this, brenk::roundedChildShape(card_, brenk::AppShape::lg));
}

// exec runs a nested event loop, so the call returns only after the dialog has closed, and the
// dialog can live on the stack.
void WhatsNewDialog::show(QWidget* parent, const Changelog& changelog) {
  WhatsNewDialog dialog(changelog, parent);
  dialog.exec();
}

void WhatsNewDialog::paintEvent(QPaintEvent*) {
  // The barrier behind the card (cut away with the rest round the card on an opaque window).
  if (!testAttribute(Qt::WA_TranslucentBackground)) return;
  QPainter p(this);
  // An alpha of 82 out of 255 darkens what lies behind by about a third.
  p.fillRect(rect(), QColor(0, 0, 0, 82));
}

// The card does not handle presses on its bare surface, so they reach the dialog as well and the
// position has to be tested. The card is a direct child, so its geometry and the event position
// share the dialog's coordinates.
void WhatsNewDialog::mousePressEvent(QMouseEvent* event) {
  if (!card_->geometry().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

}  // namespace kestrova
