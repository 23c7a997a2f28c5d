#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/project/project_tabs.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace brenk {
class ChatDomainAdapter;
class FloatingChatPanel;
class ProgressRing;
}  // namespace brenk

namespace vorta {

class VortaAppBar;

// One tab of the strip (wide: icon beside the label; narrow: icon above it).
class ProjectTabButton : public QWidget {
  Q_OBJECT
 public:
  ProjectTabButton(const ProjectTabEntry& entry, bool narrow, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ProjectTabEntry entry_;
  bool narrow_;
  bool selected_ = false;
};

// The workspace of one project: an app bar with its name, "New Task" on the List tab, "Upload
// File" on the Files tab and "Refresh", and the tabs: a strip under the app bar from 900 px, a
// bar at the bottom with a "Chat" tab below. From 900 px the project's assistant is published to
// the shell's chat panel; below, the Chat tab embeds it.
class ProjectDetailScreen : public QWidget {
  Q_OBJECT
 public:
  ProjectDetailScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                      QWidget* parent = nullptr);
  ~ProjectDetailScreen() override;

  const QString& projectId() const { return projectId_; }
  std::shared_ptr<brenk::Assessment> project() const { return project_; }
  bool isNarrowLayout() const { return narrow_; }
  QList<ProjectTabEntry> entries() const { return entries_; }
  QString currentTabKey() const;
  QWidget* currentTabView() const { return tabView_; }
  void selectTab(const QString& key);
  VortaAppBar* appBar() const { return appBar_; }
  QPushButton* newTaskButton() const { return newTask_; }
  QPushButton* uploadButton() const { return upload_; }
  bool isUploading() const { return uploading_; }
  brenk::FloatingChatPanel* chatPanel() const;
  const brenk::GlobalChatHost& chatHost() const { return chatHost_; }

  void uploadFile();
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onProjects();
  void buildLayout();
  void showTab(int index);
  void refreshActions();
  void scheduleChatSync();
  void syncChat();
  std::shared_ptr<brenk::ChatDomainAdapter> chatAdapter() const;
  QWidget* makeTabView(const ProjectTabEntry& entry, QWidget* parent);
  QCoro::Task<> runUpload();
  void setUploading(bool uploading);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  std::shared_ptr<brenk::Assessment> project_;
  bool narrow_ = false;
  bool built_ = false;
  QList<ProjectTabEntry> entries_;
  int current_ = -1;
  bool uploading_ = false;
  bool chatSyncScheduled_ = false;
  brenk::GlobalChatHost chatHost_;

  QWidget* frame_ = nullptr;
  VortaAppBar* appBar_ = nullptr;
  QPushButton* newTask_ = nullptr;
  QPushButton* upload_ = nullptr;
  brenk::ProgressRing* uploadSpinner_ = nullptr;
  QList<ProjectTabButton*> tabButtons_;
  QWidget* tabArea_ = nullptr;
  QPointer<QWidget> tabView_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
