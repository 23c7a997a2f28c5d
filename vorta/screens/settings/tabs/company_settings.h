#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"

class QGridLayout;
class QVBoxLayout;

namespace vorta {

// The "Company" tab of the module's settings: the company's profile, editable by its owner
// (save and delete), read-only for everyone else; without a company, the invitation to create
// one. The fields are filled from the company again only when its `updatedAt` changes, so
// typing survives rebuilds.
class CompanySettings : public QWidget {
  Q_OBJECT
 public:
  // The field keys, in order.
  static const QStringList& fieldKeys();

  explicit CompanySettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  // The profile's field of a key ("description" is a text area); null before a profile shows.
  QLineEdit* field(const QString& key) const;
  QPlainTextEdit* descriptionField() const { return description_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* deleteButton() const { return delete_; }
  QDialog* createDialog() const { return createDialog_; }
  bool isOwner() const;

  void saveCompanyChanges();
  void deleteCompany();
  void showCreateCompanyDialog();

 private:
  void rebuild();
  QWidget* buildCreateCompany();
  QWidget* buildCompanyProfile(const std::shared_ptr<brenk::User>& company);
  void placeFields();
  void initializeControllers(const brenk::User& company);
  QString text(const QString& key) const;

  brenk::ProviderContainer& container_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QString bodyKind_;
  QMap<QString, QString> values_;  // the typed texts while no profile shows them
  bool filled_ = false;
  std::optional<QString> filledAt_;
  bool wide_ = true;
  QMap<QString, QLineEdit*> fields_;
  QMap<QString, QWidget*> cells_;
  QPlainTextEdit* description_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QWidget* actions_ = nullptr;
  QPointer<QDialog> createDialog_;
  brenk::ProviderSubscription companyWatch_;
  brenk::ProviderSubscription roleWatch_;
};

}  // namespace vorta
