#include "kestrova/widgets/chat/chat_context_chip_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/theme_scope.h"

namespace kestrova {

namespace {

constexpr int kContextChipTextWidth = 220;
constexpr char16_t kContextChipCloseGlyph = 0xE5CD;  // close

// One pill: tinted with the secondary colour, its outline a little stronger than the fill.
class ChatContextChipPill : public QWidget {
 public:
  ChatContextChipPill(const ChatContextChip& chip, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatContextChip"));
    const brenk::ThemeData& theme = brenk::themeFor(parent);
    setToolTip(chip.tooltip.isEmpty() ? chip.text : chip.tooltip);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, chip.onRemove ? 4 : 8, 3);
    row->setSpacing(4);
    auto* icon = new QLabel(this);
    icon->setPixmap(brenk::iconFontIcon(chip.glyph, theme.colorScheme.secondary, 12).pixmap(12, 12));
    row->addWidget(icon);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("chatContextChipText"));
    text->setTextFormat(Qt::PlainText);
    const QFont font = theme.textTheme.labelSmall.toFont(text->font());
    text->setFont(font);
    text->setText(QFontMetrics(font).elidedText(chip.text, Qt::ElideRight, kContextChipTextWidth));
    // A style sheet colour: the program's style sheet would override a palette.
    text->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(theme.colorScheme.onSurfaceVariant)));
    row->addWidget(text);
    if (chip.onRemove) {
      auto* remove = new QToolButton(this);
      remove->setObjectName(QStringLiteral("chatContextChipRemove"));
      remove->setToolTip(QStringLiteral("Remove from context"));
      remove->setAccessibleName(remove->toolTip());
      remove->setAutoRaise(true);
      remove->setFixedSize(16, 16);
      // The icon buttons' padding of the program's style sheet would leave no room for the icon.
      remove->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border-radius: 8px; }"));
      remove->setIconSize(QSize(12, 12));
      remove->setIcon(brenk::iconFontIcon(kContextChipCloseGlyph, theme.colorScheme.onSurfaceVariant, 12));
      remove->setCursor(Qt::PointingHandCursor);
      // The removal changes the holders the row follows, which rebuilds it: run it after the
      // button's own click has finished.
      std::function<void()> onRemove = chip.onRemove;
      QObject::connect(remove, &QToolButton::clicked, this, [this, onRemove] {
        QTimer::singleShot(0, parentWidget(), onRemove);
      });
      row->addWidget(remove);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor secondary = brenk::themeFor(this).colorScheme.secondary;
    QColor fill = secondary;
    fill.setAlphaF(0.12f);
    QColor border = secondary;
    border.setAlphaF(0.2f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  }
};

}  // namespace

ChatContextChipRow::ChatContextChipRow(ChatContextChipsSource source, brenk::ProviderContainer& container,
                                       QWidget* parent)
    : QWidget(parent), container_(container), source_(std::move(source)) {
  setObjectName(QStringLiteral("chatContextChipRow"));
  row_ = new brenk::FlowLayout(6, 6, this);
  row_->setContentsMargins(0, 0, 0, 0);
  if (source_.watch) {
    QPointer<ChatContextChipRow> self(this);
    watched_ = source_.watch(container_, this, [self] {
      if (self) self->rebuild();
    });
  }
  // The pills' icons and text are in the theme's colours: made again when it changes.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { rebuild(); });
  rebuild();
}

QStringList ChatContextChipRow::chipTexts() const { return texts_; }

void ChatContextChipRow::rebuild() {
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  texts_.clear();
  const QList<ChatContextChip> chips = source_.chips ? source_.chips(container_) : QList<ChatContextChip>{};
  for (const ChatContextChip& chip : chips) {
    row_->addWidget(new ChatContextChipPill(chip, this));
    texts_.append(chip.text);
  }
  // Before the input bar takes the row over it has no parent: showing it then would open a
  // window of its own.
  if (chips.isEmpty()) {
    hide();
  } else if (parentWidget()) {
    show();
  }
}

void installChatContextChipRow() {
  setChatContextChipsView([](ChatContextChipsSource source, brenk::ProviderContainer& container) -> QWidget* {
    return new ChatContextChipRow(std::move(source), container);
  });
}

}  // namespace kestrova
