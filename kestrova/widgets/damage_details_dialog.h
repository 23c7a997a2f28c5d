#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace kestrova {

// A summary of one damage item: name, type, severity, confidence, its description as Markdown
// and the line items related to it with their amounts. Closes without a result.
class DamageDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  // A line item as the dialog lists it (not the service record).
  struct LineItem {
    int position = 0;  // index in the assessment's line items; not shown
    QString description;
    double amount = 0;
  };

  DamageDetailsDialog(QString title, QString type, QString severity, double confidence, QString description,
                      QList<LineItem> relatedLineItems, QWidget* parent = nullptr);

  // 0.85 → "85.0%"
  static QString confidenceText(double confidence);
  // 1234.5 → "$1234.50"
  static QString amountText(double amount);
};

}  // namespace kestrova
