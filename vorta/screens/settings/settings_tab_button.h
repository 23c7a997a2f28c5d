#pragma once

#include <QPushButton>
#include <QString>

class QVariantAnimation;

namespace vorta {

// A tab of the settings page's wide switcher: its label, centred. The selected tab has the
// tinted-surface decoration in the primary colour (fill at 10 %, 1-pixel border at 30 %, corners
// of 8) and its label in the primary colour at weight 600; the others have no decoration and
// their label in the on-surface-variant colour at weight 500. A change of selection moves the
// decoration over `kFadeMs`.
class SettingsTabButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 200;

  SettingsTabButton(const QString& label, bool selected, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // How much of the selected decoration is drawn now: 0 none, 1 all of it.
  double decoration() const { return decoration_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  bool selected_;
  double decoration_;
  QVariantAnimation* fade_;
};

}  // namespace vorta
