/*
 * Paints icon-font glyphs on buttons, actions and labels in colours that follow the theme. The
 * overloads taking a scheme member wrap it in a pick function and forward to their counterpart,
 * which drops the keeper already held for that target and makes a new one on the host widget. The
 * keeper stores the recipe rather than a finished colour, so each draw asks for the host's scheme
 * afresh. The two lookups at the end go the other way, from a plain colour to a member or pick
 * that setThemedGlyph accepts.
 */
#include "brenk_common/widgets/themed_glyph.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "brenk_common/theme/theme_color_roles.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

// Lives on the widget that shows the glyph and sets the icon again on its palette changes.
class ThemedGlyphKeeper final : public QObject {
 public:
  // The host becomes the QObject parent, so the keeper is deleted with it and callers need not
  // hold the pointer. The first draw happens here, without waiting for a palette change.
  ThemedGlyphKeeper(QWidget* host, const QObject* target, std::function<void(const QIcon&)> setIcon, char16_t glyph,
                    SchemeColorPick color, int size)
      : QObject(host), host_(host), target_(target), setIcon_(std::move(setIcon)), glyph_(glyph), color_(color), size_(size) {
    host->installEventFilter(this);
    apply();
  }

  const QObject* target() const { return target_; }

 protected:
  // Passes the event on after redrawing, so the host still handles its own palette change.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == host_ && event->type() == QEvent::PaletteChange) apply();
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply() {
    if (host_) setIcon_(iconFontIcon(glyph_, color_(themeFor(host_).colorScheme), size_));
  }

  QPointer<QWidget> host_;
  // Compared by address only and not dereferenced, since an action may be destroyed before the
  // host.
  const QObject* target_;
  std::function<void(const QIcon&)> setIcon_;
  char16_t glyph_;
  SchemeColorPick color_;
  int size_;
};

// One keeper per host and target: a new glyph replaces the one kept before.
void replaceKeeper(QWidget* host, const QObject* target) {
  for (QObject* child : host->children()) {
    if (auto* keeper = dynamic_cast<ThemedGlyphKeeper*>(child); keeper && keeper->target() == target) delete keeper;
  }
}

}  // namespace

void setThemedGlyph(QAbstractButton* button, char16_t glyph, SchemeColor color, int size) {
  setThemedGlyph(button, glyph, SchemeColorPick([color](const ColorScheme& scheme) { return scheme.*color; }), size);
}

void setThemedGlyph(QAction* action, QWidget* host, char16_t glyph, SchemeColor color, int size) {
  setThemedGlyph(action, host, glyph, SchemeColorPick([color](const ColorScheme& scheme) { return scheme.*color; }), size);
}

void setThemedGlyph(QAbstractButton* button, char16_t glyph, SchemeColorPick color, int size) {
  if (!button) return;
  replaceKeeper(button, button);
  QPointer<QAbstractButton> target(button);
  new ThemedGlyphKeeper(
      button, button, [target](const QIcon& icon) { if (target) target->setIcon(icon); }, glyph, color, size);
}

void setThemedGlyph(QAction* action, QWidget* host, char16_t glyph, SchemeColorPick color, int size) {
  if (!action || !host) return;
  replaceKeeper(host, action);
  // The host owns the keeper, not the action; once the action is gone, later palette changes leave
  // the setter with nothing to do.
  QPointer<QAction> target(action);
  new ThemedGlyphKeeper(
      host, action, [target](const QIcon& icon) { if (target) target->setIcon(icon); }, glyph, color, size);
}

void setThemedGlyph(QLabel* label, char16_t glyph, SchemeColor color, int size) {
  setThemedGlyph(label, glyph, SchemeColorPick([color](const ColorScheme& scheme) { return scheme.*color; }), size);
}

void setThemedGlyph(QLabel* label, char16_t glyph, SchemeColorPick color, int size) {
  if (!label) return;
  replaceKeeper(label, label);
  QPointer<QLabel> target(label);
  // A label takes a pixmap, not an icon, so the setter needs the size as well.
  new ThemedGlyphKeeper(
      label, label, [target, size](const QIcon& icon) { if (target) target->setPixmap(icon.pixmap(size, size)); }, glyph,
      std::move(color), size);
}

std::optional<SchemeColor> schemeColorOf(const ColorScheme& scheme, const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  for (const ThemeColorRole& role : themeColorRoles()) {
    // The first role in list order wins when several share a value.
    if ((scheme.*role.color).rgba() == color.rgba()) return role.color;
  }
  return std::nullopt;
}

std::optional<SchemeColorPick> schemeColorPickOf(const ColorScheme& scheme, const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QRgb rgb = color.rgb();
  for (const ThemeColorRole& role : themeColorRoles()) {
    // Alpha is left out of the match: (16, 32, 48) at alpha 128 finds an opaque (16, 32, 48), and
    // the pick then yields that member at 128.
    if ((scheme.*role.color).rgb() != rgb) continue;
    const SchemeColor member = role.color;
    const int alpha = color.alpha();
    // Reads the member from the scheme given at draw time, so after a theme switch only the alpha
    // is carried over.
    return SchemeColorPick([member, alpha](const ColorScheme& now) {
      QColor picked = now.*member;
      picked.setAlpha(alpha);
      return picked;
    });
  }
  return std::nullopt;
}

}  // namespace brenk
