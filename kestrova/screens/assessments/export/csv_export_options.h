#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "kestrova/screens/assessments/export/export_options.h"

class QCheckBox;

namespace kestrova {

// The CSV export's options: which columns the file carries (in the order they were ticked; "Name"
// always) and whether sections of leaf items only collapse into one row. Reports "columns" and
// "hideLeafItems" after its first frame and after every change.
class CsvExportOptions : public QWidget {
  Q_OBJECT

 public:
  explicit CsvExportOptions(ExportOptionsChanged onOptionsChanged, QWidget* parent = nullptr);

  const QStringList& selectedColumns() const { return selected_; }
  bool hideLeafItems() const { return hideLeafItems_; }
  QCheckBox* columnBox(const QString& column) const;
  QCheckBox* hideLeafItemsBox() const { return hideBox_; }
  ExportOptions options() const;

 private:
  void setColumn(const QString& column, bool ticked);
  void report();

  ExportOptionsChanged onOptionsChanged_;
  QStringList selected_;
  bool hideLeafItems_ = false;
  QList<QCheckBox*> columnBoxes_;
  QCheckBox* hideBox_ = nullptr;
};

}  // namespace kestrova
