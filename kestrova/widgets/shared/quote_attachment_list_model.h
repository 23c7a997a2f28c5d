#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/widgets/shared/quote_attachment_selection.h"

namespace kestrova {

// The rows of the attachment picker: the section "Images" with one row per photo, then "Files"
// with one row per file, each section left out when it has no entries. Holds the choice, which a
// new content leaves as it is (ids that match no row stay chosen).
class QuoteAttachmentListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, KindRole, IdRole };
  enum class Kind { section, image, file };

  explicit QuoteAttachmentListModel(QuoteAttachmentSelection selection, QObject* parent = nullptr);

  void setContent(const AssessmentFilesData& data);
  const QuoteAttachmentSelection& selection() const { return selection_; }
  // Ticks or unticks an entry row (a section row does nothing).
  void toggle(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void selectionChanged();

 private:
  struct Row {
    Kind kind;
    QString id;
    QString title;
    QString subtitle;
  };
  bool isChosen(const Row& row) const;

  QList<Row> rows_;
  QuoteAttachmentSelection selection_;
};

}  // namespace kestrova
