#pragma once

#include <QCoroTask>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/company_providers.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QBoxLayout;

namespace brenk {
class AppCard;
}

namespace kestrova {

// The form keys of the company profile, in the creation dialog's order.
inline const QStringList kCompanyFormKeys{"name",    "legalName", "industry", "companySize",
                                          "website", "telephone", "address",  "description"};

// The values of the eight fields, trimmed; empty ones absent (the name aside, which the caller
// checks).
CompanyDetails companyDetailsFromForm(const QMap<QString, QString>& values);

// The "Company" tab: the creation view without a company, else the company's profile, which
// only its owner edits (logo, eight fields, save, delete). It keeps no company data: it follows
// the company and role holders and changes the company through the company notifier.
class CompanySettingsTab : public QWidget {
  Q_OBJECT
 public:
  explicit CompanySettingsTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  bool isOwner() const;
  // The profile's editors by form key (the description is a QPlainTextEdit).
  QLineEdit* field(const QString& key) const { return lines_.value(key); }
  QPlainTextEdit* descriptionField() const { return description_; }
  brenk::AppCard* logoBox() const { return logoBox_; }
  void saveChanges();
  void deleteCompany();
  void uploadLogo();
  // Opens the creation dialog (modal over the window); the dialog names its fields by form key.
  void openCreateDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildProfile();
  void arrangeFields();
  void fillFromRecord(const brenk::User& company);
  void refreshLogo(const brenk::User& company);
  QMap<QString, QString> formValues() const;
  QCoro::Task<> runSave(CompanyDetails details);
  QCoro::Task<> runDelete();
  QCoro::Task<> runUpload();

  brenk::ProviderContainer& container_;
  QStackedWidget* pages_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QWidget* createPage_;
  QWidget* profilePage_;
  QLabel* headerLine_ = nullptr;
  QWidget* badge_ = nullptr;
  brenk::AppCard* logoBox_ = nullptr;
  QString logoKey_;
  bool logoShown_ = false;
  QGridLayout* grid_ = nullptr;
  QMap<QString, QWidget*> blocks_;
  QMap<QString, QLineEdit*> lines_;
  QPlainTextEdit* description_ = nullptr;
  QWidget* buttons_ = nullptr;
  QBoxLayout* buttonRow_ = nullptr;
  bool narrow_ = false;
  bool filled_ = false;
  std::optional<QString> filledUpdatedAt_;
  brenk::ProviderSubscription company_;
  brenk::ProviderSubscription role_;
};

}  // namespace kestrova
