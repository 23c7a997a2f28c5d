#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "brenk_common/services/picked_file.h"

namespace vorta {

// The files a create form attaches once its record exists: one chip per file in list order,
// named "<chipKey><index>", showing the file's name and a remove action ("Remove"). While the
// form submits, no chip removes: `WhileBusy::withoutRemove` takes the action off the chips,
// `WhileBusy::disabled` greys them. Hidden while there are no files.
class PendingFileChips : public QWidget {
  Q_OBJECT
 public:
  enum class WhileBusy { withoutRemove, disabled };

  PendingFileChips(QString chipKey, int spacing, WhileBusy whileBusy, QWidget* parent = nullptr);
  void setFiles(const QList<brenk::PickedFile>& files, bool busy);

 signals:
  void removeRequested(int index);

 private:
  QString chipKey_;
  WhileBusy whileBusy_;
};

}  // namespace vorta
