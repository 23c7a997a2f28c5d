#pragma once

#include <QSet>
#include <QString>

namespace vorta {

// Batch selection over a task list: whether it is on and which issue ids are chosen. Turning
// it on from a card chooses that card; taking away the last chosen id turns it off; "select
// all" chooses every id the list was given, hidden ones too.
class TaskSelection {
 public:
  bool isActive() const { return active_; }
  const QSet<QString>& ids() const { return ids_; }
  bool contains(const QString& id) const { return ids_.contains(id); }

  // On, with nothing chosen.
  void start();
  // On, with `id` added (a long press on a card).
  void enter(const QString& id);
  // Adds or removes `id`; off when nothing is left.
  void toggle(const QString& id);
  // Every id of the list.
  void chooseAll(const QSet<QString>& all);
  // Off, nothing chosen.
  void end();
  // Drops the ids that are not in `present` (a reloaded list); off when nothing is left.
  void keepOnly(const QSet<QString>& present);

 private:
  bool active_ = false;
  QSet<QString> ids_;
};

}  // namespace vorta
