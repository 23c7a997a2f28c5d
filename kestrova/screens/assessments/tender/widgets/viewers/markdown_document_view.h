#pragma once

#include <QList>
#include <QPointer>
#include <QTextBrowser>

#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_image_slots.h"

namespace kestrova {

// A read-only, selectable Markdown page (GitHub dialect) whose images come only from the image
// hook: each image is drawn at the page's width (900 before the page has one) as its loading box, its picture
// scaled to fit without cropping, or its message box, and swapped in place without reading the
// text again. Links show in the link style and do nothing.
class MarkdownDocumentView final : public QTextBrowser {
  Q_OBJECT

 public:
  explicit MarkdownDocumentView(MarkdownImageHook hook, QWidget* parent = nullptr);
  ~MarkdownDocumentView() override;

  void setMarkdownText(const QString& markdown);
  QString markdownText() const { return markdown_; }
  // The images of the document, in document order.
  QList<MarkdownImageSlot*> imageSlots() const;
  // The width images are drawn at.
  int frameWidth() const;
  // The drawn picture of image `index` (as placed in the page).
  QImage renderedImage(int index) const;

  // The box of an image that is not a picture: loading (180 high) or a message (at least 180).
  static QImage paintImageBox(const MarkdownImageLook& look, int width);

 signals:
  // An image's look changed (for hosts and tests).
  void imagesChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTextStyles();
  void drawImage(int index);
  void drawAllImages();

  MarkdownImageHook hook_;
  QString markdown_;
  QList<QPointer<MarkdownImageSlot>> slots_;
  QList<QImage> rendered_;
  int drawnWidth_ = -1;
};

}  // namespace kestrova
