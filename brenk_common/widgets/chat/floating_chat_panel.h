#pragma once

#include <QPointer>
#include <QSize>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/floating_chat_panel_resize.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/chat/chat_panel_mode.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/utils/periodic_ticker.h"
#include "brenk_common/widgets/chat/chat_conversation_host.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brenk {

class ChatConversationView;
class ChatInputBar;
class ChatPanelHeader;
class ChatSessionDotsRow;
class ChatPanelResizeGrip;
class GoAgentSessionController;

// The assistant's chat panel: one agent session (by key) and the host's adapter, drawn floating
// (moved by its header, resized by its border), docked at the right edge, minimised to an icon
// or embedded in the host's slot. It is a child of the host's area; floating and docked it places
// itself over the area's content. The session outlives the panel: closing or hiding it neither
// disconnects nor ends the session.
class FloatingChatPanel : public QWidget, public ChatConversationHost {
  Q_OBJECT

 public:
  using Options = ChatPanelOptions;
  enum class Presentation { hidden, embedded, unplaced, docked, minimized, floating };

  FloatingChatPanel(ProviderContainer& container, Options options, QWidget* parent = nullptr);
  ~FloatingChatPanel() override;

  // The host rebuilds the panel with new options.
  void setOptions(Options options);
  const Options& options() const override { return options_; }
  Presentation presentation() const { return presentation_; }
  ProviderContainer& container() const override { return container_; }
  // None for an empty key.
  GoAgentSessionController* sessionController() const;
  GoAgentSessionState sessionState() const;
  const ChatPanelMirror& mirror() const override { return mirror_; }
  bool isDocumentMode() const { return options_.mode == ChatPanelMode::document; }
  bool isMobileWidth() const;
  QWidget* makePersona() const override;
  std::shared_ptr<ChatPeerSessionsSource> peerSource() const override { return peerSource_; }

  // ---- Operations of the panel's views.
  void notify(ChatNotifyLevel level, const QString& message) override;
  QCoro::Task<bool> connectToGoAgent();
  QCoro::Task<> reconnect() override;
  QCoro::Task<> clearChatMessages();
  QCoro::Task<> toggleAutoAnswer();
  QCoro::Task<> answerQuestion(QString answer) override;
  QCoro::Task<> dequeueMessage(QString queueId);
  QCoro::Task<> compactChat();
  QCoro::Task<> cancelAgent();
  bool isCompacting() const { return isCompacting_; }
  // The user began a send: the panel shows the busy state at once.
  void beginProcessing();
  // A slash command runs (status "running command", no watchdog) or has ended.
  void setCommandRunning(bool running);
  // A send failed or the user stopped: the busy state goes and the watchdog is forgotten.
  void clearBusyMirror();
  void startProcessingTimeout();
  void cancelProcessingTimeout();
  // The processing watchdog while one exists (tests move the clock and run it).
  PeriodicTicker* processingWatchdog() const { return processingTimer_.get(); }

  ChatConversationView* conversation() const { return conversation_; }
  ChatInputBar* inputBar() const { return inputBar_; }
  ChatPanelHeader* header() const { return header_; }
  QWidget* minimizedIcon() const { return minimizedIcon_; }
  // Runs the work deferred to after the current frame (tests).
  void refreshNow();

  static constexpr std::chrono::seconds kProcessingTimeout{300};
  static constexpr std::chrono::seconds kConnectThrottle{10};

 signals:
  // After every refresh of the views from the session (tests and benchmarks wait on it).
  void refreshed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class ChatPanelHeader;
  friend class ChatMinimizedIcon;
  friend class ChatDockedResizeStrip;

  void subscribe();
  void scheduleRefresh();
  void refresh();
  void mirrorSession(const GoAgentSessionState& state);
  void applyPresentation();
  FloatingChatPanelController& placement() const;
  QSizeF areaSize() const { return QSizeF(options_.availableSize); }
  void onProcessingTimeout();

  // Moving and resizing.
  void startMove(const QPointF& globalPos);
  void moveTo(const QPointF& globalPos);
  void endMove();

  ProviderContainer& container_;
  Options options_;
  Presentation presentation_ = Presentation::hidden;
  ChatPanelMirror mirror_;
  std::shared_ptr<ChatPeerSessionsSource> peerSource_;
  QMetaObject::Connection peerConnection_;
  ProviderSubscription sessionSubscription_;
  ProviderSubscription placementSubscription_;
  bool refreshScheduled_ = false;
  bool sessionChanged_ = true;
  std::optional<DateTime> lastConnectAttempt_;
  std::unique_ptr<PeriodicTicker> processingTimer_;
  bool isCompacting_ = false;

  QSizeF lastAvailableSize_{0, 0};
  bool isDragging_ = false;
  ChatPanelResizeHandle activeHandle_ = ChatPanelResizeHandle::none;
  QPointF dragStartGlobal_;
  QPointF dragStartPosition_;
  QSizeF resizeStartSize_;
  QPointF resizeStartPosition_;
  std::optional<QPointF> minimizedIconPosition_;

  QWidget* card_ = nullptr;
  QVBoxLayout* cardLayout_ = nullptr;
  ChatPanelHeader* header_ = nullptr;
  QWidget* dockStrip_ = nullptr;
  ChatConversationView* conversation_ = nullptr;
  ChatInputBar* inputBar_ = nullptr;
  QWidget* minimizedIcon_ = nullptr;
  QList<ChatPanelResizeGrip*> grips_;
};

// The title row of every presentation: the drag mark (floating), the persona and "Wisp", the
// auto-answer chip, "Clear chat" (not embedded, not on narrow windows) and the placement buttons.
class ChatPanelHeader : public QWidget {
  Q_OBJECT

 public:
  explicit ChatPanelHeader(FloatingChatPanel* panel);
  void rebuild();
  void refresh();
  QToolButton* clearButton() const { return clear_; }
  QToolButton* autoAnswerChip() const { return autoAnswer_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  FloatingChatPanel* panel_;
  QPointer<QToolButton> clear_;
  QPointer<QToolButton> autoAnswer_;
  FloatingChatPanel::Presentation builtFor_ = FloatingChatPanel::Presentation::hidden;
  bool builtMobile_ = false;
  QColor builtIconColor_;  // the icons are drawn in the theme of their build
  bool themeRebuildScheduled_ = false;
};

// The row of session dots: the own session first, then the colleagues' sessions by rank.
class ChatSessionDotsRow : public QWidget {
  Q_OBJECT

 public:
  explicit ChatSessionDotsRow(FloatingChatPanel* panel, QWidget* parent);
  void refresh();

 private:
  FloatingChatPanel* panel_;
  QString builtSignature_;
};

}  // namespace brenk
