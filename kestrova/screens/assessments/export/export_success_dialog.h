#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/integrations/integration_settings.h"
#include "brenk_common/utils/json.h"

class QPushButton;
class QToolButton;

namespace kestrova {

// The text a metadata value shows and copies: a text as it is, numbers and booleans in their
// usual written form, lists and objects as compact JSON.
QString exportMetadataText(const brenk::Json& value);
// The service's name in "View in ...": "Fergus" and "Xero"; any other key as it is.
QString exportIntegrationName(const QString& serviceKey);

// What a service answered to an export: its message, the link to the created record (opened
// only when it is http or https), the copyable ids of a Xero quote or a Fergus job, and the
// further details in a collapsed section.
class ExportSuccessDialog : public QDialog {
  Q_OBJECT

 public:
  struct Row {
    QString label;
    QString value;
  };

  ExportSuccessDialog(QString serviceKey, std::shared_ptr<const brenk::ExportResponse> reply,
                      QWidget* parent = nullptr);
  // Opens the dialog over the window of `context` (deleted when closed).
  static ExportSuccessDialog* openFor(QWidget* context, QString serviceKey,
                                   std::shared_ptr<const brenk::ExportResponse> reply);

  // The info rows above the details section, in order, and the details' rows.
  const QList<Row>& rows() const { return rows_; }
  const QList<Row>& detailRows() const { return detailRows_; }
  QPushButton* openButton() const { return open_; }
  QPushButton* closeButton() const { return close_; }
  QToolButton* detailsToggle() const { return detailsToggle_; }
  bool detailsExpanded() const;
  // The copy button of the row labelled `label` (details included); none when it has none.
  QToolButton* copyButton(const QString& label) const;

 private:
  QWidget* infoRow(const QString& label, const QString& value, bool copyable, const QString& link = QString());
  void launch(const QString& address);
  // The content's height up to what the window leaves; taller content scrolls.
  void fitContent();

  QString serviceKey_;
  std::shared_ptr<const brenk::ExportResponse> reply_;
  QList<Row> rows_;
  QList<Row> detailRows_;
  QPushButton* open_ = nullptr;
  QPushButton* close_ = nullptr;
  QToolButton* detailsToggle_ = nullptr;
  QWidget* details_ = nullptr;
  QWidget* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  int maxContentHeight_ = 400;
  int labelWidth_ = 200;
};

}  // namespace kestrova
