#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kestrova {

// A layer of black at 30 % with a centred spinner over its parent while an upload runs.
class UploadOverlay final : public QWidget {
  Q_OBJECT
 public:
  explicit UploadOverlay(QWidget* parent);
  void setActive(bool active);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// A centred empty state: a large icon, a title, a line and an optional button.
QWidget* makeFilesEmptyState(char16_t glyph, const QString& title, const QString& line, const QString& buttonText,
                             char16_t buttonGlyph, bool filledButton, std::function<void()> onButton,
                             QWidget* parent, QPushButton** button = nullptr);
// A centred message ("Failed to load …: <error>") with an optional "Retry".
QWidget* makeFilesMessage(const QString& text, std::function<void()> onRetry, QWidget* parent);
// A centred spinner.
QWidget* makeFilesSpinner(QWidget* parent);

}  // namespace kestrova
