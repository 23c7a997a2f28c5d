#include "kestrova/widgets/shared/quote_attachment_list_model.h"

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/s3_object.h"

namespace kestrova {

namespace {

QString attachmentRowText(const std::optional<QString>& first, const std::optional<QString>& second,
                          const QString& fallback) {
  if (first && !first->isEmpty()) return *first;
  if (second && !second->isEmpty()) return *second;
  return fallback;
}

}  // namespace

QuoteAttachmentListModel::QuoteAttachmentListModel(QuoteAttachmentSelection selection, QObject* parent)
    : QAbstractListModel(parent),
      selection_{QuoteAttachmentSelection::unique(std::move(selection.fileIds)),
                 QuoteAttachmentSelection::unique(std::move(selection.imageIds))} {}

void QuoteAttachmentListModel::setContent(const AssessmentFilesData& data) {
  beginResetModel();
  rows_.clear();
  if (!data.images().isEmpty()) {
    rows_.append({Kind::section, {}, QStringLiteral("Images"), {}});
    for (const brenk::AssessmentImage& image : data.images()) {
      rows_.append({Kind::image, image.id, attachmentRowText(image.name, std::nullopt, QStringLiteral("Unnamed image")),
                    attachmentRowText(image.location, image.image ? image.image->contentType : std::nullopt,
                                      QStringLiteral("Image"))});
    }
  }
  if (!data.files().isEmpty()) {
    rows_.append({Kind::section, {}, QStringLiteral("Files"), {}});
    for (const brenk::AssessmentFile& file : data.files()) {
      rows_.append({Kind::file, file.id, attachmentRowText(file.name, std::nullopt, QStringLiteral("Unnamed file")),
                    attachmentRowText(file.path, file.file ? file.file->contentType : std::nullopt,
                                      QStringLiteral("File"))});
    }
  }
  endResetModel();
}

bool QuoteAttachmentListModel::isChosen(const Row& row) const {
  if (row.kind == Kind::image) return selection_.imageIds.contains(row.id);
  if (row.kind == Kind::file) return selection_.fileIds.contains(row.id);
  return false;
}

void QuoteAttachmentListModel::toggle(int row) {
  if (row < 0 || row >= rows_.size() || rows_[row].kind == Kind::section) return;
  const Row& r = rows_[row];
  QuoteAttachmentSelection::toggle(r.kind == Kind::image ? selection_.imageIds : selection_.fileIds, r.id);
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {Qt::CheckStateRole});
  emit selectionChanged();
}

int QuoteAttachmentListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant QuoteAttachmentListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return row.title;
    case SubtitleRole:
      return row.kind == Kind::section ? QVariant() : QVariant(row.subtitle);
    case KindRole:
      return int(row.kind);
    case IdRole:
      return row.kind == Kind::section ? QVariant() : QVariant(row.id);
    case Qt::CheckStateRole:
      if (row.kind == Kind::section) return {};
      return isChosen(row) ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

bool QuoteAttachmentListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
  const Row& row = rows_[index.row()];
  if (row.kind == Kind::section) return false;
  const bool wanted = value.toInt() == Qt::Checked;
  if (wanted != isChosen(row)) toggle(index.row());
  return true;
}

Qt::ItemFlags QuoteAttachmentListModel::flags(const QModelIndex& index) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
  if (rows_[index.row()].kind == Kind::section) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

}  // namespace kestrova
