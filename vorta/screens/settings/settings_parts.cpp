/*
 * Builds ready-styled widgets that the caller places in its own layout, plus a confirmation dialog
 * that opens itself. Colours are read from the theme around a given widget and written into style
 * sheets during the call, so a later theme change does not reach them from here. Window resizes
 * arrive through an event filter object owned by the watching widget; the header bar uses it to
 * swap its leading element when the narrow state changes.
 */
#include "vorta/screens/settings/settings_parts.h"

#include <QHBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/screens/settings/settings_glyphs.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/shell_parts.h"

namespace vorta {

// "  Acme " gives "Acme"; "" and "   " both give none, so a caller need not test for blank text
// again.
std::optional<QString> givenText(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

namespace {

// Follows the owner from window to window. It is the owner's child and is deleted with it, so the
// callback may capture the owner.
class WindowResizeWatch : public QObject {
 public:
  WindowResizeWatch(QWidget* owner, std::function<void()> changed)
      : QObject(owner), owner_(owner), changed_(std::move(changed)) {
    // The owner itself is watched first: its final window may not be known until it is shown, and
    // the Show event is the moment to look it up.
    owner->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == owner_ && event->type() == QEvent::Show) {
      QWidget* host = owner_->window();
      if (host != window_) {
        // After a move to another window the old one must stop reporting, or its resizes would
        // still run the callback.
        if (window_) window_->removeEventFilter(this);
        window_ = host;
        // An owner that is its own window already has the filter from the constructor, and its
        // resizes match the second branch below.
        if (host && host != owner_) host->installEventFilter(this);
      }
      // Runs on each show, even in the same window, which gives the callback its first call
      // without any resize.
      changed_();
    } else if (watched == window_ && event->type() == QEvent::Resize) {
      changed_();
    }
    // The events are only observed; returning true would keep them from the widgets they are meant
    // for.
    return false;
  }

 private:
  QWidget* owner_;
  // Becomes null when the window is destroyed before the owner, so no filter is removed from a
  // deleted window.
  QPointer<QWidget> window_;
  std::function<void()> changed_;
};

}  // namespace

// Nothing needs to keep the pointer: the owner, as parent, deletes the watch.
void onWindowResize(QWidget* owner, std::function<void()> changed) { new WindowResizeWatch(owner, std::move(changed)); }

// The constructor lays out only the title. The leading element follows on the first show, when the
// bar sits in its window and the width can be judged.
SettingsHeaderBar::SettingsHeaderBar(const QString& title, brenk::ScreenNavigation navigation, QString menuKey,
                                     QWidget* parent)
    : QWidget(parent), navigation_(std::move(navigation)), menuKey_(std::move(menuKey)) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  setObjectName(QStringLiteral("header_bar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#header_bar { background: %1; border-bottom: 1px solid %2; }")
                    .arg(brenk::cssColor(cs.surface), brenk::cssColor(cs.outlineVariant)));
  setFixedHeight(56);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  auto* label = settingsText(title, 20, QFont::DemiBold, cs.onSurface, this);
  label->setObjectName(QStringLiteral("header_title"));
  row->addWidget(label, 1);
  onWindowResize(this, [this] { placeLeading(); });
}

void SettingsHeaderBar::placeLeading() {
  const bool narrow = AppShell::isNarrow(this);
  // An empty optional equals neither true nor false, so the first call goes through. Later calls
  // stop here unless the narrow state flips, which spares a rebuild on each resize step.
  if (narrow_ == narrow) return;
  narrow_ = narrow;
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (leading_) {
    row->removeWidget(leading_);
    // Deletion waits for the event loop, so the old element is hidden now to keep it from showing
    // beside its successor.
    leading_->hide();
    leading_->deleteLater();
  }
  leading_ = DrawerMenuButton::leading(this, navigation_, menuKey_);
  // The leading element may be null. With one the left margin is 4, without one the title starts
  // at 16.
  row->setContentsMargins(leading_ ? 4 : 16, 0, 16, 0);
  if (leading_) row->insertWidget(0, leading_);
}

QLabel* settingsText(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Fixed to plain text so that a name such as "<b>A</b>" appears as typed and is not read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  const QColor ink = color.isValid() ? color : brenk::themeFor(parent).colorScheme.onSurface;
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(brenk::cssColor(ink)));
  return label;
}

// The content follows the width of the viewport, so only vertical scrolling remains. The scroll
// area takes ownership of the content.
QWidget* settingsScroll(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#settings_scroll_body { background: transparent; }"));
  // The transparent background above is matched by this name. It replaces a name the caller gave
  // to the content, so later lookups must use this one.
  content->setObjectName(QStringLiteral("settings_scroll_body"));
  scroll->setWidget(content);
  return scroll;
}

void styleDangerButton(QPushButton* button) {
  const auto& cs = brenk::themeFor(button).colorScheme;
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                       "padding: 8px 18px; }")
                            .arg(brenk::cssColor(cs.error), brenk::cssColor(cs.onError)));
}

QWidget* readOnlyBadge(QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  auto* badge = new QWidget(parent);
  badge->setObjectName(QStringLiteral("read_only_badge"));
  badge->setAttribute(Qt::WA_StyledBackground);
  // A scheme may leave the container colour unset; the surface colour then stands in for it.
  const QColor fill = cs.surfaceContainerHighest.isValid() ? cs.surfaceContainerHighest : cs.surface;
  badge->setStyleSheet(QStringLiteral("QWidget#read_only_badge { background: %1; border-radius: 4px; }").arg(brenk::cssColor(fill)));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(6);
  auto* icon = new QLabel(badge);
  icon->setPixmap(brenk::iconFontIcon(settings_glyphs::visibility, cs.onSurfaceVariant, 16).pixmap(16, 16));
  row->addWidget(icon);
  row->addWidget(settingsText(QStringLiteral("Read Only"), 12, QFont::Medium, cs.onSurfaceVariant, badge));
  // Keeps the badge at the size of its content when a layout has room to spare.
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

// The text is escaped before it goes into the markup: "A < B" becomes "A &lt; B". The star is a
// span of its own, so it can take the error colour.
QString fieldLabelHtml(const QString& text, bool required, const QWidget* context) {
  const auto& cs = brenk::themeFor(context).colorScheme;
  QString html = QStringLiteral("<span style=\"color:%1; font-size:12px; font-weight:600;\">%2</span>")
                     .arg(brenk::cssColor(cs.onSurface), text.toHtmlEscaped());
  if (required) {
    html += QStringLiteral("<span style=\"color:%1; font-size:12px; font-weight:600;\"> *</span>").arg(brenk::cssColor(cs.error));
  }
  return html;
}

QLabel* fieldLabel(const QString& text, bool required, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  label->setText(fieldLabelHtml(text, required, parent));
  // Screen readers get the bare text, without the markup or the star.
  label->setAccessibleName(text);
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  return label;
}

}  // namespace vorta

namespace vorta {

// Returns at once while the dialog is still open; the answer arrives through `onYes`. The dialog
// deletes itself, so a caller that keeps the pointer must guard it. A null `context` gives a
// dialog without a parent.
QDialog* openConfirmation(QWidget* context, const QString& title, const QString& text, const QString& confirmLabel,
                          std::function<void()> onYes) {
  auto* dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("confirmation_dialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  dialog->setModal(true);
  const auto& cs = brenk::themeFor(dialog).colorScheme;
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  column->addWidget(settingsText(title, 18, QFont::DemiBold, cs.onSurface, dialog));
  auto* message = settingsText(text, 14, QFont::Normal, cs.onSurfaceVariant, dialog);
  message->setWordWrap(true);
  // Wrapped text can shrink to a narrow, tall column; the minimum keeps the lines readable.
  message->setMinimumWidth(320);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("confirmation_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  auto* confirm = new QPushButton(confirmLabel, dialog);
  confirm->setObjectName(QStringLiteral("confirmation_confirm"));
  styleDangerButton(confirm);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  // Tied to `accepted`, which the confirm button triggers. Cancel and Escape end in `reject`, so
  // they never get here.
  QObject::connect(dialog, &QDialog::accepted, dialog, [onYes = std::move(onYes)] {
    // An empty callback is allowed: the confirm button then just closes the dialog.
    if (onYes) onYes();
  });
  dialog->open();
  return dialog;
}

}  // namespace vorta
