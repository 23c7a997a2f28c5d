#pragma once

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QString>

#include "brenk_common/models/enums/role.h"
#include "kestrova/services/shared/team_roles.h"

namespace kestrova {

// A small rounded chip: the text (and a glyph when given) in `color` on a tint of it.
QLabel* teamChip(const QString& text, const QColor& color, char16_t glyph, const QString& objectName,
                 QWidget* parent = nullptr);
// A letter on the primary-container colour: a circle when `round`, else a rounded square.
QLabel* teamAvatar(const QString& letter, int size, bool round, QWidget* parent = nullptr);

// A drop-down of roles: closed it shows the chosen role's title, open each role's title over its
// description.
class RoleChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  RoleChoiceBox(QList<team::RoleEntry> roles, brenk::Role initial, int itemHeight, QWidget* parent = nullptr);
  brenk::Role role() const;
  void setRole(brenk::Role role);

 private:
  QList<team::RoleEntry> roles_;
};

}  // namespace kestrova
