#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace kestrova {

// A row of tab buttons (the properties tabs, a property's tabs). Wide, the buttons share the
// width inside a card, the selected one on the selected-card look; compact, a scrolling row of
// smaller labels. A press reports the tab's index.
class PropertiesTabSwitcher : public QWidget {
  Q_OBJECT

 public:
  PropertiesTabSwitcher(const QStringList& labels, int selected, bool compact, std::function<void(int)> onChanged,
                        QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  QStringList labels() const;
  QAbstractButton* button(int index) const { return buttons_.value(index); }

 private:
  QList<QAbstractButton*> buttons_;
  int selected_;
  std::function<void(int)> onChanged_;
};

}  // namespace kestrova
