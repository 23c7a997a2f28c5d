/*
 * Builds the small themed widgets of the team views: a chip, a letter avatar and a role drop-down
 * with two-line entries. The drop-down stores each title as the item's display text and each
 * description under an extra data role, from which the delegate paints the open list. Row i of the
 * drop-down is entry i of roles_, and reading or setting the role relies on that match, so items
 * must not be sorted, inserted or removed on their own.
 */
#include "kestrova/screens/assessments/team/team_parts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr int kDescriptionRoleTeamParts = Qt::UserRole + 1;

// An entry of the open role list: the title over its description.
class RoleEntryDelegate : public QStyledItemDelegate {
 public:
  RoleEntryDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  // Only the title counts towards the width, since the base class measures the display text; a
  // long description does not widen the list.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    p->save();
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
      p->fillRect(option.rect, faded(cs.primary, 0.1));
    }
    const QRect box = option.rect.adjusted(12, 6, -12, -6);
    QFont title = option.font;
    title.setWeight(QFont::DemiBold);
    p->setFont(title);
    p->setPen(cs.onSurface);
    // With an item height of 56 the box is 44 high and each half 22; the description starts at 24
    // and ends at 46, 2 px below the box but still within the 6 px inset.
    const int half = box.height() / 2;
    p->drawText(QRect(box.left(), box.top(), box.width(), half), Qt::AlignLeft | Qt::AlignBottom,
                index.data(Qt::DisplayRole).toString());
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(faded(cs.onSurface, 0.6));
    p->drawText(QRect(box.left(), box.top() + half + 2, box.width(), half), Qt::AlignLeft | Qt::AlignTop,
                index.data(kDescriptionRoleTeamParts).toString());
    p->restore();
  }

 private:
  int height_;
};

}  // namespace

QLabel* teamChip(const QString& text, const QColor& color, char16_t glyph, const QString& objectName, QWidget* parent) {
  auto* chip = new QLabel(parent);
  chip->setObjectName(objectName);
  chip->setTextFormat(Qt::PlainText);
  chip->setText(glyph ? QString(QChar(glyph)) + QStringLiteral("  ") + text : text);
  if (glyph) {
    // The glyph comes from the icon font; the text stays in the page's font.
    chip->setTextFormat(Qt::RichText);
    // Rich text would interpret markup inside the text, hence the escaping. One arg call fills all
    // three places in a single pass, so a percent sign with a digit in the text is not taken for
    // another place.
    chip->setText(QStringLiteral("<span style=\"font-family:'%1';\">%2</span>&nbsp;%3")
                      .arg(brenk::iconFontFamily(), QString(QChar(glyph)), text.toHtmlEscaped()));
  }
  // For a chip with a glyph, text() returns markup, so the bare text is kept here as well.
  chip->setProperty("chipText", text);
  chip->setStyleSheet(QStringLiteral("QLabel#%1 { color: %2; background: %3; border-radius: 10px; padding: 2px 8px; "
                                     "font-size: 11px; font-weight: 600; }")
                          .arg(objectName, cssColor(color), cssColor(faded(color, 0.12))));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

// A size of 48 gives a corner radius of 12, or 24 when round, and a font of 19 px (96 / 5, rounded
// down).
QLabel* teamAvatar(const QString& letter, int size, bool round, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* avatar = new QLabel(letter, parent);
  avatar->setObjectName(QStringLiteral("teamAvatar"));
  avatar->setTextFormat(Qt::PlainText);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(size, size);
  avatar->setStyleSheet(QStringLiteral("QLabel#teamAvatar { background: %1; color: %2; border-radius: %3px; "
                                       "font-size: %4px; font-weight: 600; }")
                            .arg(cssColor(cs.primaryContainer), cssColor(cs.onPrimaryContainer))
                            .arg(round ? size / 2 : size / 4)
                            .arg(size * 2 / 5));
  return avatar;
}

RoleChoiceBox::RoleChoiceBox(QList<team::RoleEntry> roles, brenk::Role initial, int itemHeight, QWidget* parent)
    : QComboBox(parent), roles_(std::move(roles)) {
  setObjectName(QStringLiteral("roleChoiceBox"));
  setItemDelegate(new RoleEntryDelegate(itemHeight, this));
  for (const team::RoleEntry& entry : roles_) {
    addItem(team::roleTitle(entry.role));
    setItemData(count() - 1, entry.description, kDescriptionRoleTeamParts);
  }
  setMinimumHeight(40);
  // The first addItem already made row 0 current, so an initial role that isn't in the list leaves
  // the first entry chosen.
  setRole(initial);
}

// An empty list has a current index of -1, for which value() returns the fallback, Role::user.
brenk::Role RoleChoiceBox::role() const {
  return roles_.value(currentIndex(), team::RoleEntry{brenk::Role::user, QString()}).role;
}

// A role that is not listed leaves the choice as it is; if one is listed twice, the last entry
// wins.
void RoleChoiceBox::setRole(brenk::Role role) {
  for (int i = 0; i < roles_.size(); ++i) {
    if (roles_[i].role == role) setCurrentIndex(i);
  }
}

}  // namespace kestrova
