#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace kestrova {

// A small icon showing `text` (a field's prefix such as "$") in `color`.
QIcon rateBookPrefixIcon(const QString& text, const QColor& color, const QFont& font);

// The editor of one rate-book product, under its table row (`compact` false) or inside its
// card (`compact` true). Its fields show and change the shared texts of the product's editor
// keys ("<id>_name", ...); nothing saves by itself. With `canWrite` the editable fields take
// input and the save and delete buttons show; without it every field is read-only.
class RateBookEditor : public QWidget {
  Q_OBJECT

 public:
  RateBookEditor(QString productId, QHash<QString, QString>* texts, bool canWrite, bool compact,
                 std::function<void()> onSave, std::function<void()> onDelete, QWidget* parent = nullptr);

  // The Price field's validator: digits and at most one decimal point.
  static bool acceptsPriceText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* field(const char* suffix, const char* label, bool editable, int lines, bool shadeReadOnly);

  QString productId_;
  QHash<QString, QString>* texts_;
  bool canWrite_;
  bool compact_;
};

}  // namespace kestrova
