#pragma once

#include <QString>
#include <QStringList>

namespace kestrova {

// The assessment files and photos chosen to go with a quote. Each list holds an id at most once
// and keeps the order of choosing: ids given beforehand first, then those ticked later.
struct QuoteAttachmentSelection {
  QStringList fileIds;
  QStringList imageIds;

  qsizetype size() const { return fileIds.size() + imageIds.size(); }
  bool operator==(const QuoteAttachmentSelection&) const = default;

  // Removes the id when the list holds it, else adds it at the end.
  static void toggle(QStringList& ids, const QString& id) {
    if (!ids.removeOne(id)) ids.append(id);
  }
  // The ids once each, in their first order.
  static QStringList unique(QStringList ids) {
    ids.removeDuplicates();
    return ids;
  }
};

}  // namespace kestrova
