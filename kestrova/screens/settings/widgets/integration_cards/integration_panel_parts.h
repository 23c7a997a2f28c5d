#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace kestrova {

// Pieces the integration settings panels share.

// A push button that can stand busy: disabled, its label replaced by a small spinner.
class BusyButton : public QPushButton {
  Q_OBJECT
 public:
  BusyButton(const QString& text, const char* kind, QWidget* parent = nullptr);
  void setBusy(bool busy);
  // Replaces the label (shown at once unless busy).
  void setLabel(const QString& text);
  bool isBusy() const { return busy_; }
  // The label it shows when not busy.
  QString label() const { return label_; }

 private:
  QString label_;
  bool busy_ = false;
  QWidget* spinner_ = nullptr;
};

// A field's block: its caption above (medium weight), the field, and an optional line under it.
QWidget* integrationFieldBlock(const QString& caption, QWidget* field, const QString& line = QString(),
                               QWidget* parent = nullptr);
// A filled push button in the theme's error colour.
void paintAsDestructive(QPushButton* button, double opacity = 1.0);
// Whether the panels stand in their narrow arrangement (a mobile-sized window).
bool integrationPanelIsNarrow(const QWidget* panel);

}  // namespace kestrova
