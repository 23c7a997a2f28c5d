#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"

class QDialog;
class QLineEdit;
class QVBoxLayout;

namespace kestrova {

// The title a damage item is shown by: its type's label, else its name; none when it has
// neither (shown as "Unknown Damage", edited from empty).
std::optional<QString> damageItemShownTitle(const brenk::DamageItem& item);

struct DamageItemDetailsOptions {
  // Every edit as a map of exactly one key: "name", "description" or "explanation".
  std::function<void(brenk::Json)> onUpdate;
  std::function<void()> onShowCodeCompliance;
  std::function<void()> onClose;  // the footer's "Close"; disabled without it
  bool isReadOnly = false;
  // Bounded: the blocks scroll and there is no footer. Unbounded: a column of natural height
  // with the "Close" footer.
  bool boundedHeight = true;
  lineitems::TextRewriter rewriter;  // the text dialog's "Rewrite by AI"
};

// One damage item's id, its title with an inline editor, its code compliance entries, its
// description and its explanation. Writes nothing itself: every edit goes to `onUpdate`.
class DamageItemDetailsView : public QWidget {
  Q_OBJECT

 public:
  DamageItemDetailsView(std::shared_ptr<brenk::DamageItem> item, DamageItemDetailsOptions options,
                        QWidget* parent = nullptr);

  // Shows another item (or the same one anew). An inline title edit ends, its text dropped,
  // when the item has another id.
  void setDamageItem(std::shared_ptr<brenk::DamageItem> item);
  const std::shared_ptr<brenk::DamageItem>& damageItem() const { return item_; }

  bool isEditingTitle() const { return editingTitle_; }
  QLineEdit* titleEditor() const { return titleEditor_; }

  void editDamageType();
  void saveDamageType();
  void cancelDamageTypeEdit();
  void editDescription();
  void editExplanation();

  // Tests take the text dialog here instead of it being shown.
  std::function<void(QDialog*)> dialogOpened;

 private:
  void rebuild();
  QWidget* buildTitleBlock();
  QWidget* buildCodeComplianceSection();
  QWidget* buildTextSection(const QString& title, const std::optional<QString>& text, const QString& emptyText,
                            const char* name, std::function<void()> edit);
  void openTextDialog(const QString& title, const QString& key, const std::optional<QString>& text);

  std::shared_ptr<brenk::DamageItem> item_;
  DamageItemDetailsOptions options_;
  bool editingTitle_ = false;
  QString editedTitle_;
  QLineEdit* titleEditor_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* root_ = nullptr;
};

}  // namespace kestrova
