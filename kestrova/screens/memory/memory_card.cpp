/*
 * Shows one memory as a card and, while the pointer is over it, a rendered preview of its
 * Markdown. The constructor turns the content into plain text, which MemoryContentLabel cuts to
 * four lines again at each resize. Enter calls showPreview(), which builds a frame as a child of
 * the window so that it can reach beyond the card; leave, hide, a click, scrolling around the card
 * and destruction end in removePreview(). Opening and deleting are left to whoever connects to the
 * signals.
 */
#include "kestrova/screens/memory/memory_card.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/text/markdown_plain_text.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/memory/memory_list_rules.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

// The content's text in at most `lines` lines: each of its lines starts a new line and wraps at
// spaces; the last line shown takes all that is left, cut with an ellipsis when it does not fit.
QString clampMemoryLines(const QString& text, const QFontMetrics& metrics, int width, int lines) {
  // Blank lines are dropped and runs of spaces become one, so none of the few lines is spent on
  // empty space.
  QStringList paragraphs;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    if (!paragraph.simplified().isEmpty()) paragraphs << paragraph.simplified();
  }
  QStringList out;
  for (int p = 0; p < paragraphs.size() && out.size() < lines; ++p) {
    QString rest = paragraphs[p];
    while (!rest.isEmpty()) {
      // With 4 lines and six short paragraphs A to F, the first three get a line each and the
      // fourth becomes "D E F", elided as one text.
      if (out.size() == lines - 1) {
        QStringList left = paragraphs.mid(p + 1);
        left.prepend(rest);
        out << metrics.elidedText(left.join(QLatin1Char(' ')), Qt::ElideRight, width);
        return out.join(QLatin1Char('\n'));
      }
      // Starts with the whole rest and steps back a space at a time until it fits: "aa bb cc" with
      // room for five characters goes from cut 8 to cut 5, giving "aa bb" and leaving "cc". With
      // no space left it drops single characters; cut stays at least 1, so the outer loop ends at
      // the narrowest width too.
      int cut = rest.size();
      while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > width) {
        const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
        cut = space > 0 ? space : cut - 1;
      }
      out << rest.left(cut);
      rest = rest.mid(cut).trimmed();
    }
  }
  return out.join(QLatin1Char('\n'));
}

class MemoryContentLabel : public QLabel {
 public:
  MemoryContentLabel(QString text, QWidget* parent) : QLabel(parent), text_(std::move(text)) {
    setObjectName(QStringLiteral("memoryCardContent"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The layout may give any width whatever the text, and the height is fixed, so the setText()
    // in resizeEvent() does not change the label's size and set off another resize.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * 4 + 2);
  }
  const QString& fullText() const { return text_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(clampMemoryLines(text_, fontMetrics(), std::max(20, width()), 4));
  }

 private:
  QString text_;
};

}  // namespace

QString memoryUpdatedText(const brenk::Memory& memory) {
  return QStringLiteral("Updated ") +
         QLocale(QLocale::English).toString(memory.updatedAt.toLocal().toQDateTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
}

MemoryCard::MemoryCard(brenk::Memory memory, bool editable, QWidget* parent) : QWidget(parent), memory_(std::move(memory)) {
  setObjectName(QStringLiteral("memoryCard"));
  // A QWidget subclass paints its style sheet background only with WA_StyledBackground; WA_Hover
  // makes it repaint on enter and leave for the :hover border.
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#memoryCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                               "#memoryCard:hover { border-color: %3; }")
                    .arg(brenk::cssColor(cs.surfaceContainerLow), brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.35)),
                         brenk::cssColor(cs.primary)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 8, 10);
  column->setSpacing(6);
  // Reads memory_, since the parameter has been moved from by now.
  auto* title = new brenk::ElidedLabel(memoryTitle(memory_), this);
  title->setObjectName(QStringLiteral("memoryCardTitle"));
  QFont bold = title->font();
  bold.setPixelSize(14);
  bold.setWeight(QFont::Bold);
  title->setFont(bold);
  title->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurface)));
  column->addWidget(title);
  auto* content = new MemoryContentLabel(brenk::markdownPlainText(memory_.content), this);
  QFont small = content->font();
  small.setPixelSize(12);
  content->setFont(small);
  // The label fixed its height for the font it was built with, so the 12 px font needs it computed
  // again. A line spacing of 15 gives 15 * 4 + 2 = 62.
  content->setFixedHeight(QFontMetrics(small).lineSpacing() * 4 + 2);
  content->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurfaceVariant)));
  column->addWidget(content);
  auto* foot = new QHBoxLayout;
  auto* updated = pageText(memoryUpdatedText(memory_), 11, 400, brenk::theme::withAlpha(cs.onSurface, 0.55), this);
  updated->setObjectName(QStringLiteral("memoryCardUpdated"));
  foot->addWidget(updated, 1);
  if (editable) {
    auto* remove = pageIconButton(PageGlyph::deleteIcon, QStringLiteral("Delete"), cs.error, 18, this);
    remove->setObjectName(QStringLiteral("memoryCardDelete"));
    connect(remove, &QToolButton::clicked, this, &MemoryCard::deleteRequested);
    foot->addWidget(remove);
  }
  column->addLayout(foot);
}

// The preview belongs to the window and would outlast the card without this.
MemoryCard::~MemoryCard() { removePreview(); }

void MemoryCard::showPreview() {
  QWidget* host = window();
  // A card that is itself the window has no host to hold the box, and a box already up is kept.
  if (!host || host == this || preview_) return;
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* box = new QFrame(host);
  box->setObjectName(QStringLiteral("memoryHoverPreview"));
  // Clicks and moves over the box go to what lies beneath it, so it does not take the pointer from
  // the cards it covers.
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->setStyleSheet(QStringLiteral("#memoryHoverPreview { background: %1; border: 1px solid %2; border-radius: 10px; }")
                         .arg(brenk::cssColor(cs.surfaceContainerHigh), brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.4))));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(12, 10, 12, 10);
  auto* scroll = new QScrollArea(box);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rendered through the safe view: no resources load, links open only on a click.
  auto* view = new MarkdownTextView(memory_.content);
  view->setTextInteractionFlags(Qt::NoTextInteraction);
  scroll->setWidget(view);
  layout->addWidget(scroll);
  const int width = std::clamp(this->width(), 280, 500);
  // Leaves the 12 + 12 side margins and 8 more free: a 320 wide card gives a 320 box and a 288
  // view. A view height of 200 then makes the box 224 high, while 400 stops at 350 and the rest
  // scrolls.
  view->setFixedWidth(width - 24 - 8);
  const int height = std::min(350, view->heightForWidth(width - 32) + 24);
  const QPoint below = mapTo(host, QPoint(0, this->height() + 4));
  box->setGeometry(below.x(), below.y(), width, std::max(60, height));
  box->show();
  box->raise();
  preview_ = box;
  // The preview is placed in the window, not in the page: when a page around the card scrolls
  // (a wheel turn leaves the pointer where it was, so no leave comes) it goes.
  for (QWidget* w = parentWidget(); w && w != host; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        // With box as the context object these connections end when it is deleted, so repeated
        // hovers do not pile them up.
        connect(bar, &QScrollBar::valueChanged, box, [this] { removePreview(); });
      }
    }
  }
}

// Hiding works at once, but the deletion waits for the event loop, because the call may come from
// a connection whose context is the box itself. Clearing preview_ lets showPreview() build a new
// box before the old one is gone.
void MemoryCard::removePreview() {
  if (preview_) {
    preview_->hide();
    preview_->deleteLater();
    preview_ = nullptr;
  }
}

void MemoryCard::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  showPreview();
}

void MemoryCard::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  removePreview();
}

void MemoryCard::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press released outside the card does not count. The preview goes first, so the slots of
  // opened() do not start with the raised box still on top.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    removePreview();
    emit opened();
  }
}

void MemoryCard::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  removePreview();
}

}  // namespace kestrova
