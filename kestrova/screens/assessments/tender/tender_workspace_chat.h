#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"

class QLabel;
class QStackedWidget;
class QWidget;

namespace brenk {
class FloatingChatPanel;
class ProviderContainer;
}  // namespace brenk

namespace kestrova {

struct TenderAssessmentState;

// What the assistant is told the user looks at in the document workspace.
struct TenderChatContext {
  QString assessmentId;
  std::optional<QString> fileId;
  std::optional<int> pageNumber;  // counted from 1; in measurement mode the page as held
  bool measurementMode = false;
  // In measurement mode, the measurement view's readings (each none while no view is mounted).
  ChatDrawablesGetter drawables;
  ChatAnnotationsGetter annotations;
  // Equal when they describe the same view; the readers follow the view themselves.
  friend bool operator==(const TenderChatContext& a, const TenderChatContext& b) {
    return a.assessmentId == b.assessmentId && a.fileId == b.fileId && a.pageNumber == b.pageNumber &&
           a.measurementMode == b.measurementMode;
  }
};

using TenderChatAdapterFactory = std::function<std::shared_ptr<brenk::ChatDomainAdapter>(const TenderChatContext&)>;

// The document workspace's assistant: the adapter published beside the wide layout (kept while
// what it describes is unchanged) and the narrow layout's "Chat" tab, an embedded panel or, while
// the assistant is not offered, "Upload files to start chatting". Publishing happens on the turn
// after a state change, never while the screen lays itself out.
class TenderWorkspaceChat : public QObject {
  Q_OBJECT

 public:
  TenderWorkspaceChat(brenk::ProviderContainer& container, QString assessmentId, bool isSnapshot,
                      std::function<bool()> isNarrow, QWidget* chatTabParent);
  ~TenderWorkspaceChat() override;

  // The adapter made by default: the program's assessment adapter in document mode.
  static std::shared_ptr<brenk::ChatDomainAdapter> makeDefaultAdapter(const TenderChatContext& context);
  void setAdapterFactory(TenderChatAdapterFactory factory) { factory_ = std::move(factory); }
  // What the wide layout's adapter reads of the measurement view in measurement mode.
  void setMeasurementReaders(ChatDrawablesGetter drawables, ChatAnnotationsGetter annotations) {
    drawables_ = std::move(drawables);
    annotations_ = std::move(annotations);
  }

  // The narrow layout's "Chat" tab.
  QWidget* chatTab() const;
  brenk::FloatingChatPanel* embeddedPanel() const { return panel_; }
  QLabel* unavailableText() const { return unavailable_; }

  // The assistant is offered to editors and to users who may edit assessments, never for a
  // snapshot or an assessment without files.
  bool isAllowed(const TenderAssessmentState& state) const;
  // The wide layout's adapter: the same object while measurement mode, file and page stay.
  std::shared_ptr<brenk::ChatDomainAdapter> desktopAdapter(const TenderAssessmentState& state);
  std::optional<int> publishedToken() const { return host_.token(); }

  // After each state change: the narrow tab follows now, the publication on the next turn.
  void stateChanged(const TenderAssessmentState& state);

 signals:
  void synced();

 private:
  void sync();
  TenderAssessmentState currentState() const;

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  bool isSnapshot_;
  std::function<bool()> isNarrow_;
  TenderChatAdapterFactory factory_;
  ChatDrawablesGetter drawables_;
  ChatAnnotationsGetter annotations_;
  brenk::GlobalChatHost host_;
  QTimer syncTimer_;

  std::shared_ptr<brenk::ChatDomainAdapter> desktopAdapter_;
  std::optional<TenderChatContext> desktopContext_;
  std::shared_ptr<brenk::ChatDomainAdapter> narrowAdapter_;
  std::optional<TenderChatContext> narrowContext_;

  QStackedWidget* tab_;
  QLabel* unavailable_;
  brenk::FloatingChatPanel* panel_ = nullptr;
};

}  // namespace kestrova
