#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace kestrova {

// A small icon showing `text` (a field's prefix such as "$") in `color`.
QIcon rateBookPrefixIcon(const QString& text, const QColor& color, const QFont& font);

// The editor of one rate-book product, under its table row (`compact` false) or inside its
// card (`compact` true). Its fields show and change the shared texts of the product's editor
// keys ("<id>_name", ...); nothing saves by itself. With `canWrite` the editable fields take
// input and the save and delete buttons show; without it every field is read-only.
// An editor may be given another product of the same book (`showProduct`): its fields take that
// product's texts in place, as a new editor's would.
class RateBookEditor : public QWidget {
  Q_OBJECT

 public:
  RateBookEditor(QString productId, QHash<QString, QString>* texts, bool canWrite, bool compact,
                 std::function<void()> onSave, std::function<void()> onDelete, QWidget* parent = nullptr);

  // Shows another product in the same fields: their texts become that product's (read from
  // `texts`, as at construction, without writing them back) and the buttons act on it.
  void showProduct(QString productId, std::function<void()> onSave, std::function<void()> onDelete);

  // The Price field's validator: digits and at most one decimal point.
  static bool acceptsPriceText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* field(const char* suffix, const char* label, bool editable, int lines, bool shadeReadOnly);

  // A field's key suffix ("_name", ...) and its box, one of the two set.
  struct Field {
    const char* suffix;
    QLineEdit* line = nullptr;
    QPlainTextEdit* block = nullptr;
  };

  QString productId_;
  QHash<QString, QString>* texts_;
  bool canWrite_;
  bool compact_;
  std::function<void()> onSave_;
  std::function<void()> onDelete_;
  std::vector<Field> fields_;
};

}  // namespace kestrova
