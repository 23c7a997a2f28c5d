#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "brenk_common/models/memory.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_indicators.h"
#include "kestrova/screens/memory/memory_list_rules.h"
#include "kestrova/services/providers/memories_provider.h"
#include "kestrova/services/shared/debouncer.h"

class QScrollArea;

namespace kestrova {

struct MemoryTabInputs {
  MemoryScope scope = MemoryScope::user;
  std::optional<QString> assessmentId;  // the assessment's memories; none for user and company
  bool hostOwnsScope = false;           // the host switches the scope: no toggle here
  bool embedded = false;                // inside a scrolling page: natural height, no scrolling of its own
};

class MemoryCard;

// The assistant's memories of one scope as a searchable grid of cards: read, add, edit and
// delete them (writes to company memories only for the company's owners and admins).
class MemoryTab : public QWidget {
  Q_OBJECT

 public:
  MemoryTab(brenk::ProviderContainer& container, MemoryTabInputs inputs, QWidget* parent = nullptr);
  ~MemoryTab() override;

  MemoryScope activeScope() const { return activeScope_; }
  // The host's scope (for a host that owns it): shows that scope.
  void setScope(MemoryScope scope);
  bool canEdit() const;
  bool isCompanyAdministrator() const;

  QLineEdit* searchField() const { return search_; }
  QString appliedQuery() const { return query_; }
  // Applies a pending search whose delay has passed on the clock (tests move a fake clock).
  bool runDueSearch() { return debounce_.runIfDue(); }
  QList<MemoryCard*> cards() const;
  MemoryGridShape gridShape() const { return shape_; }

  void openEditor(const std::optional<brenk::Memory>& memory);
  void confirmDelete(const brenk::Memory& memory);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  MemoriesKey key() const { return MemoriesKey{inputs_.assessmentId, activeScope_}; }
  void watchScope();
  void rebuildTopBar();
  void rebuildBody();
  void layoutGrid();
  QWidget* buildCard(const brenk::Memory& memory, bool editable);
  QCoro::Task<> runEditor(std::optional<brenk::Memory> memory, bool readOnly);
  QCoro::Task<> runDelete(brenk::Memory memory);
  void showFailure(const QString& prefix, std::exception_ptr error);

  brenk::ProviderContainer& container_;
  MemoryTabInputs inputs_;
  MemoryScope activeScope_;
  QString query_;
  Debouncer debounce_;
  QWidget* topBar_;
  QLineEdit* search_;
  QVBoxLayout* bodyHolder_;
  QWidget* body_ = nullptr;
  QWidget* grid_ = nullptr;
  QList<QWidget*> gridCards_;
  MemoryGridShape shape_;
  brenk::ProviderSubscription memories_;
  brenk::ProviderSubscription role_;
};

}  // namespace kestrova
