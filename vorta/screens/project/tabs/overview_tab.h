#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/provider_container.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vorta {

class MarkdownEditor;
class MarkdownTextController;

// The description writes of one overview: at most one on its way, and one more asked for meanwhile.
// Shared with the write that the tab starts when it goes away, which may outlive the tab.
struct DescriptionWrites {
  QString latestText;  // what the description editor holds now
  bool inFlight = false;
  bool pending = false;
};

// Writes the project's description when the trimmed text differs from the trimmed current one
// (the latest text and the project's description unless given). While one write is on its way a
// further call only marks one more; after a successful write that one runs, compared with the
// text just written. A failure clears the mark of the write on its way and reaches the caller.
QCoro::Task<> saveProjectDescriptionIfDirty(std::shared_ptr<DescriptionWrites> writes, brenk::ProviderContainer* container,
                                            std::shared_ptr<brenk::Assessment> project,
                                            std::optional<QString> text = std::nullopt,
                                            std::optional<QString> currentDescription = std::nullopt);

// The first tab of a project: name, status and times, progress, description, team and slug, each
// edited in place. The description is saved 600 ms after the last change, on "Save", and once
// more when the tab goes away; a new slug is checked with the service before it is written.
class OverviewTab : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kAutosaveDelay{600};

  OverviewTab(brenk::ProviderContainer& container, QString projectId, QWidget* parent = nullptr,
              std::chrono::milliseconds autosaveDelay = kAutosaveDelay);
  ~OverviewTab() override;

  std::shared_ptr<brenk::Assessment> shownProject() const { return project_; }
  bool isEditingName() const { return editingName_; }
  bool isEditingDescription() const { return editingDescription_; }
  bool isEditingSlug() const { return editingSlug_; }
  bool isSavingSlug() const { return savingSlug_; }
  const QTimer& autosaveTimer() const { return autosave_; }
  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* slugField() const { return slugField_; }
  MarkdownTextController* descriptionText() const { return descText_; }
  QPushButton* slugSaveButton() const { return slugSave_; }

  void startEditingName();
  void startEditingDescription();
  void startEditingSlug();
  void saveName();
  void saveDescription();
  void cancelDescription();
  void saveSlug();
  void pickStatus();

 private:
  void build();
  void seedControllers();
  void rebuildDynamicParts();
  void refreshModes();
  void onDescriptionChanged(const QString& text);
  void autosaveNow();
  QCoro::Task<> runSlugSave(QString slug);
  QCoro::Task<> runStatusPick();
  QWidget* buildNameSection();
  QWidget* buildDescriptionSection();
  QWidget* buildSlugSection();

  brenk::ProviderContainer& container_;
  QString projectId_;
  std::shared_ptr<brenk::Assessment> project_;
  std::shared_ptr<DescriptionWrites> writes_ = std::make_shared<DescriptionWrites>();
  bool everBuilt_ = false;
  bool editingName_ = false;
  bool editingDescription_ = false;
  bool editingSlug_ = false;
  bool savingSlug_ = false;
  bool seedingDescription_ = false;
  bool seeded_ = false;
  QTimer autosave_;

  QLineEdit* nameField_ = nullptr;
  MarkdownTextController* descText_ = nullptr;
  QLineEdit* slugField_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* page_ = nullptr;
  QWidget* nameStack_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QPushButton* nameSave_ = nullptr;
  QWidget* metaRow_ = nullptr;
  QWidget* progress_ = nullptr;
  QWidget* descStack_ = nullptr;
  QLabel* descView_ = nullptr;
  MarkdownEditor* descEditor_ = nullptr;
  QWidget* team_ = nullptr;
  QWidget* slugStack_ = nullptr;
  QLabel* slugView_ = nullptr;
  QPushButton* slugSave_ = nullptr;
  QPushButton* slugCancel_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  brenk::ProviderSubscription watchProjects_;
  brenk::ProviderSubscription watchIssues_;
};

// The rank of a role among the overview's members: OWNER, ADMIN, MANAGER, then every other.
int overviewRoleRank(std::optional<brenk::Role> role);
// The member's initials: first letters of the first and last name, else of the e-mail, else "?".
QString overviewInitials(const brenk::User& user);
// First and last name, else the e-mail, else "Unnamed user".
QString overviewMemberName(const brenk::User& user);

}  // namespace vorta
