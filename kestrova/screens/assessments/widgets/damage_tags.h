#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_card.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

class QLabel;
class QToolButton;

namespace kestrova {

// The payout chip's fill: SUDDEN the error colour, GRADUAL amber, none the muted foreground.
QColor policyPayoutTypeColor(const brenk::ThemeData& theme, std::optional<brenk::PolicyPayoutType> type);
// "SUDDEN", "GRADUAL" or "UNKNOWN".
QString policyPayoutTypeChipText(std::optional<brenk::PolicyPayoutType> type);

using DamageTagAction = std::function<void(const DamageTag&)>;

// One damage item as a compact card: colour dot, name and payout chip; its UID; type and
// severity; the details icon and, when given, the edit and delete icons. A tap elsewhere on the
// card selects it; an icon's tap does not.
class DamageTagCard : public brenk::AppCard {
  Q_OBJECT

 public:
  DamageTagCard(DamageTag tag, bool selected, DamageTagAction onSelected, DamageTagAction onDetails,
                DamageTagAction onEdit, DamageTagAction onDelete, QWidget* parent = nullptr);

  const DamageTag& tag() const { return tag_; }
  QLabel* payoutChip() const { return payout_; }
  QLabel* uidLabel() const { return uid_; }
  // The details icon: a button when the host handles details, else a picture (nullptr here).
  QToolButton* detailsButton() const { return details_; }
  QToolButton* editButton() const { return edit_; }
  QToolButton* deleteButton() const { return delete_; }

 private:
  DamageTag tag_;
  QLabel* payout_ = nullptr;
  QLabel* uid_ = nullptr;
  QToolButton* details_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* delete_ = nullptr;
};

// The damage items of a photo or a group as cards that flow and wrap left to right. Holds no
// state of its own; taps go to the owner.
class DamageTags : public QWidget {
  Q_OBJECT

 public:
  DamageTags(QList<DamageTag> tags, std::optional<DamageTag> selectedTag, DamageTagAction onTagSelected,
             DamageTagAction onDetails = {}, DamageTagAction onEdit = {}, DamageTagAction onDelete = {},
             QWidget* parent = nullptr);

  QList<DamageTagCard*> cards() const;
};

}  // namespace kestrova
