#pragma once

#include <QTextBrowser>

namespace kestrova {

// Read-only Markdown from outside, as tall as its text: loads no resource, opens http and https
// links on a click and no others.
class MarkdownTextView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit MarkdownTextView(const QString& markdown = {}, QWidget* parent = nullptr);
  void setMarkdownText(const QString& markdown);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();
};

}  // namespace kestrova
