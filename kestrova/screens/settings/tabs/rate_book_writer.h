#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/product.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"
#include "kestrova/screens/settings/tabs/rate_book_writer_host.h"

namespace kestrova {

// The host's request to have the assistant extract rates from staged rate files (their ids in
// staging order); true when it was sent.
using ExtractRatesAction = std::function<QCoro::Task<bool>(QStringList stagedFileIds)>;

// The rate book's writing side: product edits, creation and deletions, the rate files (uploads,
// staging, deletion, extraction), the CSV export, the spreadsheet template and its import. It
// knows the view it writes for only as its `RateBookWriterHost`, and tells it when its own
// state changes.
class RateBookWriter : public QObject {
  Q_OBJECT

 public:
  // The folder of the files library that holds the rate files.
  static constexpr const char* kRateFolder = "rate-book";

  RateBookWriter(brenk::ProviderContainer& container, RateBookWriterHost& host, ExtractRatesAction onExtractRates);

  // The editor texts of the page's products, keyed by the product's id and a field suffix
  // ("<id>_name"). A product's texts are made from its values when its editor is first made
  // (`editTextsFor`); `startEditing` forgets them all for a newly loaded page.
  QHash<QString, QString>& editTexts() { return editTexts_; }
  QHash<QString, QString>& editTextsFor(const brenk::Product& product);
  void startEditing() { editTexts_.clear(); }
  QCoro::Task<> updateProduct(QString productId);
  QCoro::Task<> showCreateProductDialog();
  QCoro::Task<> deleteProduct(QString productId);
  QCoro::Task<> deleteSelectedProducts();
  QCoro::Task<> deleteAllRates();

  // Rate files: the files of the library folder, the staged ids in staging order.
  const QList<brenk::AssessmentFile>& rateFiles() const { return rateFiles_; }
  const QStringList& stagedFileIds() const { return staged_; }
  // Forgets the staged files without telling the host (a new scope starts with none).
  void forgetStaged() { staged_.clear(); }
  bool isExtracting() const { return extracting_; }
  bool isImporting() const { return importing_; }
  bool isDownloading() const { return downloading_; }
  // Local files dropped on the zone (their bare names; other types are skipped).
  QCoro::Task<> handleDroppedFiles(QList<brenk::PickedFile> files);
  QCoro::Task<> pickAndUploadFiles();
  QCoro::Task<> uploadPlatformFiles(QList<brenk::PickedFile> files);
  QCoro::Task<> pickFromFiles();
  // A listed file dropped on the zone is staged again.
  void restageFile(const QString& fileId);
  QCoro::Task<> deleteRateFile(brenk::AssessmentFile file);
  QCoro::Task<> extractRates();

  QCoro::Task<> exportAllRatesToCsv();
  QCoro::Task<> downloadTemplate();
  QCoro::Task<> uploadRateBook();

 private:
  void readRateFiles();
  void setBusy(bool* flag, bool on);
  void stage(const QStringList& ids);
  QCoro::Task<> uploadRateFiles(QList<brenk::PickedFile> files, bool dropped);
  QCoro::Task<bool> deleteRegisteredFile(QString fileId, QString accessToken);

  brenk::ProviderContainer& container_;
  RateBookWriterHost& host_;
  ExtractRatesAction onExtractRates_;
  QHash<QString, QString> editTexts_;
  QList<brenk::AssessmentFile> rateFiles_;
  QStringList staged_;
  bool extracting_ = false;
  bool importing_ = false;
  bool downloading_ = false;
  brenk::ProviderSubscription rateFilesHold_;
};

}  // namespace kestrova
