#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/services/providers/records_providers.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kestrova {

class AudioPlayerBar;
class DiarizedTranscriptCard;
class RecordChatAdapter;

// One voice record ("/records/:recordId", the record handed over by the navigation): title and
// date, the audio player, summary and mind map, and the speaker-labelled transcript. Wide windows
// have the assistant bound to the record beside the page; below 768 px the page is three bottom
// tabs (Details, Mindmap when there is one, Chat). The app bar shares the record and downloads
// its ZIP bundle.
class RecordDetailScreen final : public QWidget {
  Q_OBJECT

 public:
  RecordDetailScreen(brenk::ProviderContainer& container, QString route, std::optional<RecordItem> record,
                     QWidget* parent = nullptr);
  ~RecordDetailScreen() override;

  const std::optional<RecordItem>& record() const { return record_; }
  bool isNarrow() const { return narrow_; }
  bool isDownloading() const { return downloading_; }
  const brenk::GlobalChatHost& chatHost() const { return chatHost_; }

  // The parts the tests read.
  QTabBar* overviewTabs() const { return overviewTabs_; }
  QTabBar* bottomTabs() const { return bottomTabs_; }
  QStringList sectionTitles() const;
  DiarizedTranscriptCard* transcriptCard() const { return transcript_; }
  QWidget* failureCard() const { return failure_; }
  AudioPlayerBar* playerBar() const { return player_; }
  QWidget* audioBlock() const { return audioBlock_; }
  brenk::FloatingChatPanel* chatPanel() const { return chatPanel_; }
  QWidget* currentBottomPage() const;
  void selectBottomTab(const QString& label);

  QCoro::Task<> downloadBundle();
  void share();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildPage();
  QWidget* buildDetails(bool wide);
  void showAudio();
  void publishActions();
  void scheduleChatSync();
  void syncChat();
  void openChatTab();

  brenk::ProviderContainer* container_;
  QString route_;
  std::optional<RecordItem> record_;
  std::shared_ptr<RecordChatAdapter> adapter_;
  brenk::GlobalChatHost chatHost_;
  bool chatSyncScheduled_ = false;
  bool narrow_ = false;
  bool built_ = false;
  bool downloading_ = false;
  int overviewIndex_ = 0;

  QVBoxLayout* outer_ = nullptr;
  QWidget* page_ = nullptr;
  QWidget* audioBlock_ = nullptr;
  QVBoxLayout* audioColumn_ = nullptr;
  AudioPlayerBar* player_ = nullptr;
  QTabBar* overviewTabs_ = nullptr;
  QTabBar* bottomTabs_ = nullptr;
  QStackedWidget* bottomPages_ = nullptr;
  QPointer<brenk::FloatingChatPanel> chatPanel_;
  DiarizedTranscriptCard* transcript_ = nullptr;
  QWidget* failure_ = nullptr;
  QList<QLabel*> sectionHeaders_;
  brenk::ProviderSubscription audioSubscription_;
  brenk::ProviderSubscription recordsSubscription_;
  brenk::ProviderSubscription routeSubscription_;
};

}  // namespace kestrova
