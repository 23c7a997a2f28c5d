#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/measurement/measurement_subject.h"
#include "kestrova/services/shared/debouncer.h"

namespace kestrova {

using MeasurementClientSource = std::function<QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>>()>;

// The signed-in session's client of `container`; fails once the container is gone.
MeasurementClientSource containerMeasurementClient(brenk::ProviderContainer& container);

// The measurement results of each photo read during this session, so that a photo opened again
// shows at once what was saved; saves put their answers here. The shared instance is emptied
// when the user signs out or another signs in (brenk::addUserDataCache).
class MeasurementResultsCache {
 public:
  static MeasurementResultsCache& instance();
  std::optional<QList<brenk::ImageMeasurementResult>> get(const QString& imageId) const;
  void put(const QString& imageId, QList<brenk::ImageMeasurementResult> results);
  // Replaces the result with the same id (or appends it).
  void putResult(const QString& imageId, const brenk::ImageMeasurementResult& result);
  void clear();
  // Raised by each clear: a load or save that began before it keeps nothing of its answer.
  quint64 generation() const { return generation_; }

 private:
  QHash<QString, QList<brenk::ImageMeasurementResult>> results_;
  quint64 generation_ = 0;
};

// The photo's results: from the cache unless `bypassCache`, else from the service (then cached).
QCoro::Task<QList<brenk::ImageMeasurementResult>> loadMeasurementResults(MeasurementClientSource client,
                                                                         QString imageId, bool bypassCache);
// The same for any subject, cached under its key.
QCoro::Task<QList<brenk::ImageMeasurementResult>> loadMeasurementResults(MeasurementClientSource client,
                                                                         std::shared_ptr<MeasurementSubject> subject,
                                                                         bool bypassCache);

// Saves the drawings of one photo a while after the last change: the photo's own manual result
// (created on the first save, then updated with its whole lists) and each other result whose
// shapes changed. What is sent is asked of `compose` when the save starts, so it is always the
// latest. A failed save keeps its changes for the next one. A saver without a client sends
// nothing.
class MeasurementSaver : public QObject {
  Q_OBJECT
 public:
  // The fields of each result to save: the own result's (null when there is nothing of its own
  // to save and it does not exist yet) and those of the other results asked for.
  struct Batch {
    brenk::Json ownFields;
    QHash<QString, brenk::Json> otherResults;
  };
  using Composer = std::function<Batch(const std::set<QString>& otherResults)>;

  MeasurementSaver(QString imageId, MeasurementClientSource client, Composer compose,
                   Debouncer::Options options, QObject* parent = nullptr);
  // Saves the results of `subject` (a photo, a page of a file).
  MeasurementSaver(std::shared_ptr<MeasurementSubject> subject, MeasurementClientSource client, Composer compose,
                   Debouncer::Options options, QObject* parent = nullptr);
  ~MeasurementSaver() override;

  // The key the subject's results are cached under (the photo's id for a photo).
  const QString& imageId() const { return imageId_; }
  const std::shared_ptr<MeasurementSubject>& subject() const { return subject_; }
  const std::optional<QString>& ownResultId() const { return ownResultId_; }
  void setOwnResultId(std::optional<QString> id) { ownResultId_ = std::move(id); }

  // A change of the own result (empty id) or of another result; the save runs after the delay.
  void markChanged(const QString& resultId = QString());
  bool hasPendingChanges() const { return ownDirty_ || !dirtyOthers_.empty(); }
  bool isSaving() const { return saving_; }
  // Runs the scheduled save now (when there is one) and ends when nothing is left to save.
  QCoro::Task<> flush();
  // Composes the pending changes now and sends them on their own, without this saver (for a view
  // that closes before the delay is up).
  void saveDetached();
  // Sends one annotation's new name at once.
  QCoro::Task<> rename(QString annotationId, QString name);
  // For tests driving a fake clock: runs the save when its time has come.
  bool runIfDue() { return debouncer_.runIfDue(); }

 signals:
  void saveFailed(const QString& message);
  void saved();

 private:
  void startSave();
  QCoro::Task<> save();

  std::shared_ptr<MeasurementSubject> subject_;
  QString imageId_;
  MeasurementClientSource client_;
  Composer compose_;
  Debouncer debouncer_;
  std::optional<QString> ownResultId_;
  bool ownDirty_ = false;
  std::set<QString> dirtyOthers_;
  bool saving_ = false;
  bool again_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova
