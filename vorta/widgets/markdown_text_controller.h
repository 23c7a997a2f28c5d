#pragma once

#include <QObject>
#include <QString>

namespace vorta {

// The Markdown text an editor works on, owned by the editor's caller: the caller seeds it,
// reads it and replaces it; `textChanged` follows every change of the text.
class MarkdownTextController : public QObject {
  Q_OBJECT
 public:
  explicit MarkdownTextController(QString text = {}, QObject* parent = nullptr)
      : QObject(parent), text_(std::move(text)) {}

  const QString& text() const { return text_; }
  // Tells the watchers only when the text differs.
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
  }

 signals:
  void textChanged(const QString& text);

 private:
  QString text_;
};

}  // namespace vorta
