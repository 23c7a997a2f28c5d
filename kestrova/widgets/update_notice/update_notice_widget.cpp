/*
 * Shows the update notice either as a bar with a "Later" button or as a blocking card over a
 * dimmed background. Each state from the provider is stored in state_, and rebuild then replaces
 * the whole body instead of patching it. shown_ records which form is up, and painting, key
 * handling and resizing go by it. The layout also depends on compact_, so crossing the width limit
 * rebuilds as well. Pressing "Update" tries the destination link, then the fallback, and reports
 * failure through the errorToast signal.
 */
#include "kestrova/widgets/update_notice/update_notice_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {
constexpr char16_t kSystemUpdate = 0xE62A;
constexpr char16_t kSecurityUpdateWarning = 0xF04A;
constexpr char16_t kOpenInNew = 0xE89E;
// Widths below this stack the parts vertically: 599 is compact, 600 is not.
constexpr int kCompactBelow = 600;

// With a version of 3 this gives "Update 3 available"; without one the number is left out.
QString optionalTitle(const UpdateNoticeState& s) {
  return s.noticeVersion ? QStringLiteral("Update %1 available").arg(*s.noticeVersion) : QStringLiteral("Update available");
}
QString requiredTitle(const UpdateNoticeState& s) {
  return s.noticeVersion ? QStringLiteral("Update %1 required").arg(*s.noticeVersion) : QStringLiteral("Update required");
}

// The symbol in its 44 x 44 tinted pill.
class NoticeSymbol : public QWidget {
 public:
  NoticeSymbol(char16_t glyph, QColor color, QWidget* parent) : QWidget(parent), glyph_(glyph), color_(color) {
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    brenk::paintDecoration(p, rect(),
                           brenk::dec(brenk::currentTheme()).tintedSurface(color_, std::nullopt, 0.1, brenk::AppShape::pillBorder()));
    // The 22 px glyph is centred in the 44 px pill: (44 - 22) / 2 = 11 on each side.
    brenk::iconFontIcon(glyph_, color_, 22).paint(&p, QRect(11, 11, 22, 22));
  }

 private:
  char16_t glyph_;
  QColor color_;
};

// A weight of -1 keeps the one from the text style. The text is shown as plain text, so markup in
// a message or release notes is not rendered.
QLabel* textLabel(const QString& text, const brenk::TextStyle& style, QColor color, QWidget* parent, int weight = -1) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont f = style.toFont(label->font());
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

}  // namespace

// Tries the destination, then the fallback, and ends in at most one error toast. A launcher result
// of true means the link was opened and stops the sequence. With no destination the fallback is
// not tried.
void launchUpdateNoticeDestination(const UpdateNoticeState& state, const UpdateNoticeLauncher& launcher,
                                   const std::function<bool()>& stillShown,
                                   const std::function<void(const QString&)>& errorToast) {
  if (!state.destinationUrl) {
    errorToast(QStringLiteral("Update destination is unavailable."));
    return;
  }
  if (launcher(*state.destinationUrl)) return;
  // Checked after each failed attempt, since the notice may have gone while the launcher ran; then
  // there is neither another attempt nor a toast.
  if (!stillShown()) return;
  // A fallback equal to the destination has just failed, so it is not tried again.
  if (state.fallbackUrl && *state.fallbackUrl != *state.destinationUrl) {
    if (launcher(*state.fallbackUrl) || !stillShown()) return;
  }
  errorToast(QStringLiteral("Unable to open the update link."));
}

UpdateNoticeWidget::UpdateNoticeWidget(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("updateNotice"));
  // Listening starts before the first read, so no change can slip in between the two.
  subscription_ = container_.listen(updateNoticeControllerProvider, this, [this](const UpdateNoticeState& s) {
    state_ = s;
    rebuild();
  });
  state_ = container_.read(updateNoticeControllerProvider);
  rebuild();
}

// The buttons and title are looked up by object name because every rebuild replaces them. The
// result is null while no notice is shown, and callers should not keep it across a state change.
QPushButton* UpdateNoticeWidget::updateButton() const {
  return findChild<QPushButton*>(QStringLiteral("update_notice_update_button"));
}
// Null for the required notice too, which has no such button.
QPushButton* UpdateNoticeWidget::laterButton() const {
  return findChild<QPushButton*>(QStringLiteral("update_notice_later_button"));
}
QString UpdateNoticeWidget::titleText() const {
  auto* title = findChild<QLabel*>(QStringLiteral("title"));
  return title ? title->text() : QString();
}

void UpdateNoticeWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool compact = width() < kCompactBelow;
  // Rebuilds only when the width crosses the limit while a notice is up; otherwise the mode is
  // just remembered.
  if (compact != compact_ && shown_ != UpdateNoticeStatus::none) {
    compact_ = compact;
    rebuild();
  }
  compact_ = compact;
}

// Takes down the old body and builds the one for state_, reading the theme afresh. The order
// matters: the old body must leave the tree before new widgets with the same object names arrive,
// or findChild could return the old ones.
void UpdateNoticeWidget::rebuild() {
  const bool required = state_.status == UpdateNoticeStatus::requiredUpdate;
  const bool optional = state_.status == UpdateNoticeStatus::optionalUpdate;
  if (body_) {
    // Out of the tree at once (a button of it may be the one emitting), deleted later.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
    body_ = nullptr;
  }
  // A widget accepts a new layout only after its old one is gone. Deleting a layout does not
  // delete the widgets it managed.
  delete layout();
  // Any status other than the two update kinds counts as none, which hides the widget and leaves
  // it without a body.
  shown_ = required || optional ? state_.status : UpdateNoticeStatus::none;
  setVisible(shown_ != UpdateNoticeStatus::none);
  if (shown_ == UpdateNoticeStatus::none) return;

  const auto& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  // A width of 0 says nothing about the real size yet and counts as wide; resizeEvent corrects it
  // later.
  compact_ = width() > 0 && width() < kCompactBelow;

  // Content: symbol, title and message (and, for the required notice, the release notes).
  auto* content = new QWidget();
  auto* contentRow = new QHBoxLayout(content);
  contentRow->setContentsMargins(0, 0, 0, 0);
  contentRow->setSpacing(12);
  contentRow->addWidget(new NoticeSymbol(required ? kSecurityUpdateWarning : kSystemUpdate,
                                         required ? scheme.error : brenk::semanticColors(theme).info, content),
                        0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* title = textLabel(required ? requiredTitle(state_) : optionalTitle(state_), theme.textTheme.titleMedium,
                          scheme.onSurface, content, 700);
  title->setObjectName(QStringLiteral("title"));
  texts->addWidget(title);
  if (state_.message) {
    auto* message = textLabel(*state_.message, theme.textTheme.bodyMedium, scheme.onSurfaceVariant, content);
    message->setObjectName(QStringLiteral("message"));
    texts->addWidget(message);
  }
  if (required && state_.releaseNotes) {
    texts->addSpacing(8);
    auto* notes = textLabel(*state_.releaseNotes, theme.textTheme.bodyMedium, scheme.onSurfaceVariant, content);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    texts->addWidget(notes);
  }
  contentRow->addLayout(texts, 1);

  // Actions.
  auto* update = new QPushButton(QStringLiteral("Update"));
  update->setObjectName(QStringLiteral("update_notice_update_button"));
  update->setProperty("buttonKind", QStringLiteral("filled"));
  update->setIcon(brenk::iconFontIcon(kOpenInNew, scheme.onPrimary, 18));
  connect(update, &QPushButton::clicked, this, &UpdateNoticeWidget::launch);
  QPushButton* later = nullptr;
  // Only the optional notice can be put off, so the required one gets no such button.
  if (optional) {
    later = new QPushButton(QStringLiteral("Later"));
    later->setObjectName(QStringLiteral("update_notice_later_button"));
    later->setProperty("buttonKind", QStringLiteral("text"));
    // This only tells the notifier; the widget itself changes when a new state arrives through the
    // subscription.
    connect(later, &QPushButton::clicked, this,
            [this] { container_.notifier(updateNoticeControllerProvider).dismiss(); });
  }
  auto* actions = new QWidget();
  QBoxLayout* actionRow = compact_ ? static_cast<QBoxLayout*>(new QVBoxLayout(actions))
                                   : static_cast<QBoxLayout*>(new QHBoxLayout(actions));
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(8);
  // Compact puts "Update" on top at full width with "Later" below. Wide aligns both to the right,
  // with "Update" last.
  if (compact_) {
    update->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actionRow->addWidget(update);
    if (later) {
      later->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      actionRow->addWidget(later);
    }
  } else {
    actionRow->addStretch(1);
    if (later) actionRow->addWidget(later);
    actionRow->addWidget(update);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (optional) {
    body_ = new QWidget(this);
    QBoxLayout* row = compact_ ? static_cast<QBoxLayout*>(new QVBoxLayout(body_))
                               : static_cast<QBoxLayout*>(new QHBoxLayout(body_));
    if (compact_) {
      row->setContentsMargins(16, 12, 16, 12);
      row->setSpacing(12);
      row->addWidget(content);
      row->addWidget(actions);
    } else {
      row->setContentsMargins(24, 12, 24, 12);
      row->setSpacing(16);
      row->addWidget(content, 1);
      row->addWidget(actions, 0, Qt::AlignVCenter);
    }
    content->setParent(body_);
    actions->setParent(body_);
    outer->addWidget(body_);
    // Maximum keeps the bar from growing taller than its content needs, while the blocking form
    // below takes all the space it can get.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  } else {
    // The blocking card, centred with 24 px margins, scrolling when it does not fit.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area would otherwise paint its own background over the scrim drawn in paintEvent.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget();
    auto* center = new QVBoxLayout(holder);
    center->setContentsMargins(24, 24, 24, 24);
    auto* card = new brenk::AppCard(holder);
    card->setObjectName(QStringLiteral("required_update_blocking_notice"));
    card->setElevated(true);
    card->setPadding(QMargins(24, 24, 24, 24));
    card->setMaximumWidth(560);
    card->contentLayout()->setSpacing(0);
    card->contentLayout()->addWidget(content);
    card->contentLayout()->addSpacing(24);
    if (!compact_) update->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    card->contentLayout()->addWidget(actions);
    center->addStretch(1);
    center->addWidget(card, 0, Qt::AlignHCenter);
    center->addStretch(1);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Centred alignment alone would let the card shrink to its size hint, so a minimum holds it
    // wide. The 48 is the two 24 px margins: a width of 1000 gives 560, 400 gives 352, and
    // anything under 48 gives 0.
    card->setMinimumWidth(std::min(560, std::max(0, width() - 48)));
    scroll->setWidget(holder);
    body_ = scroll;
    outer->addWidget(scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Lets the notice itself take the focus, so key presses still reach keyPressEvent when no
    // button has it.
    setFocusPolicy(Qt::StrongFocus);
  }
  // The previous button went away with the old body, so the focus is set again on each rebuild.
  // Keys the button ignores, such as Escape, travel up to this widget.
  update->setFocus();
}

void UpdateNoticeWidget::launch() {
  // The callbacks hold a guarded pointer because the widget may be destroyed while the launcher
  // runs; they then report it as not shown and emit nothing.
  QPointer<UpdateNoticeWidget> self(this);
  launchUpdateNoticeDestination(
      state_, launcher_, [self] { return !self.isNull() && self->isVisible(); },
      [self](const QString& text) {
        if (self) emit self->errorToast(text);
      });
}

// Paints only what lies behind the body: a 48 % scrim for the blocking notice, a raised surface
// for the bar. An invalid theme colour falls back to black or to the plain surface.
void UpdateNoticeWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& scheme = brenk::currentTheme().colorScheme;
  if (shown_ == UpdateNoticeStatus::requiredUpdate) {
    QColor scrim = scheme.scrim.isValid() ? scheme.scrim : QColor(Qt::black);
    scrim.setAlphaF(0.48);
    p.fillRect(rect(), scrim);
  } else if (shown_ == UpdateNoticeStatus::optionalUpdate) {
    p.fillRect(rect(), scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface);
  }
}

void UpdateNoticeWidget::keyPressEvent(QKeyEvent* event) {
  // The blocking notice cannot be dismissed with the back action.
  if (shown_ == UpdateNoticeStatus::requiredUpdate && event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void UpdateNoticeWidget::mousePressEvent(QMouseEvent* event) {
  // Taps on the barrier do nothing and never reach what lies below.
  event->accept();
}

}  // namespace kestrova
