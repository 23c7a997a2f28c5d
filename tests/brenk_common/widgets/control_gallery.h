#pragma once

#include <QPushButton>
#include <QWidget>

namespace brenk {
class AppCard;
}

namespace testsupport {

// A window with every standard control the program uses plus the shared painted widgets
// (cards, chips, badges, status pills, gradient bar, switches), in the current theme. Tests
// grab it to check and to look at the theme.
class ControlGallery : public QWidget {
  Q_OBJECT

 public:
  explicit ControlGallery(const QString& caption, QWidget* parent = nullptr);

  QPushButton* filledButton = nullptr;
  QWidget* plainCard = nullptr;
  QWidget* fieldsCard = nullptr;
};

}  // namespace testsupport
