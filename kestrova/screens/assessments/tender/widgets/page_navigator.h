#pragma once

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "kestrova/services/utils/app_utils.h"

class QComboBox;
class QLabel;
class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace kestrova {

class ConfirmationDialog;
class PageNavigator;

struct PageNavigatorInputs {
  brenk::AssessmentFile currentFile;
  QList<brenk::AssessmentFile> files;
  int selectedPage = 0;  // page or sheet, from 0
  std::function<void(int)> onPageSelected;
  std::function<void(const brenk::AssessmentFile&)> onFileSelected;
  std::function<void(const brenk::AssessmentFile&)> onDeleteFile;  // none: no delete button
  std::function<void(const brenk::AssessmentFile&)> onDownloadFile;
  int totalPages = 1;  // the host's page or sheet count
  std::optional<QStringList> sheetNames;
};

// The cells of the page grid or the tiles of the sheet list: one row per page or sheet.
class NavigatorCellModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  void setCount(int count, QStringList names);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int count_ = 0;
  QStringList names_;
};

// Renders page thumbnails of a shared PDF document on worker threads, only when asked for (the
// grid asks for the cells it paints), at most at 300 dpi; keeps the rendered pictures per size.
class PdfThumbnailCache final : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMaxDpi = 300.0;
  explicit PdfThumbnailCache(QObject* parent = nullptr);

  void setDocument(PdfDocumentRef document);
  const PdfDocumentRef& document() const { return document_; }
  // The picture of `page` (from 0) fitted into `box` pixels; null until rendered, in which case
  // a render starts and `rendered` follows.
  QImage thumbnail(int page, QSize box);
  // The pixel size a page is rendered at for `box`: fitted inside, no more than 300 dpi.
  static QSize renderSize(QSizeF pagePoints, QSize box);
  int rendersStarted() const { return rendersStarted_; }

 signals:
  void rendered(int page);

 private:
  QCoro::Task<> render(int page, QSize size, quint64 generation);

  PdfDocumentRef document_;
  QHash<int, QImage> pictures_;
  QHash<int, QSize> pending_;
  quint64 generation_ = 0;
  int rendersStarted_ = 0;
};

// The side panel beside the file viewer: switches files, downloads or deletes the shown one, and
// shows a PDF's pages as thumbnails (from the document it shares with the PDF viewer) or a
// workbook's sheets, or a card with the file's type. Picks within 100 ms are reported once.
class PageNavigator final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSelectionSettleMs = 100;
  enum class Section { pages, sheets, card };

  explicit PageNavigator(PageNavigatorInputs inputs, QWidget* parent = nullptr);
  ~PageNavigator() override;
  void setInputs(PageNavigatorInputs inputs);
  const PageNavigatorInputs& inputs() const { return inputs_; }

  // Picks page or sheet `index` as a tap does.
  void pickPage(int index);
  // Chooses the drop-down entry of file `id` as the user does.
  void chooseFileId(const QString& id);
  void requestDelete();

  Section section() const { return section_; }
  SupportedFileType fileType() const { return fileType_; }
  int pageCount() const { return pageCount_; }
  bool isLoading() const { return loading_; }
  int effectiveSelectedPage() const { return pending_.value_or(inputs_.selectedPage); }
  bool hasDocument() const;
  QString sectionHeading() const;
  QString cardLabel() const;
  QString cardName() const;
  // The names of the tiles of the sheet list.
  QStringList sheetTileNames() const;
  QComboBox* fileChooser() const { return chooser_; }
  QToolButton* downloadButton() const { return download_; }
  QToolButton* deleteButton() const { return delete_; }
  QListView* cellView() const { return cells_; }
  PdfThumbnailCache* thumbnails() const { return thumbnails_; }
  ConfirmationDialog* deleteDialog() const { return deleteDialog_; }

  static QString typeLabel(SupportedFileType type);

 signals:
  // A PDF load for the thumbnails ended (loaded, failed or overtaken).
  void pdfLoadFinished();

 private:
  void loadPdfIfNeeded();
  QCoro::Task<> loadPdf(brenk::AssessmentFile file);
  void listenTo(PdfDocumentRef document);
  void onDocumentChanged();
  void refresh();
  void refreshChooser();
  friend class NavigatorCellDelegate;

  PageNavigatorInputs inputs_;
  SupportedFileType fileType_ = SupportedFileType::unsupported;
  Section section_ = Section::card;
  int pageCount_ = 1;
  bool loading_ = false;
  std::optional<QString> loadedFileId_;
  std::optional<QString> loadingFileId_;
  PdfDocumentRef document_;
  QMetaObject::Connection documentListener_;
  QTimer* selectionTimer_;
  std::optional<int> pending_;

  QLabel* headingIcon_;
  QComboBox* chooser_;
  QToolButton* download_;
  QToolButton* delete_;
  QStackedWidget* body_;
  QWidget* listSection_;
  QLabel* sectionIcon_;
  QLabel* sectionTitle_;
  QWidget* sectionSpinner_;
  QStackedWidget* sectionContent_;
  QWidget* sectionLoading_;
  QListView* cells_;
  NavigatorCellModel* cellModel_;
  PdfThumbnailCache* thumbnails_;
  QWidget* card_;
  QLabel* cardIcon_;
  QLabel* cardLabel_;
  QLabel* cardName_;
  ConfirmationDialog* deleteDialog_ = nullptr;
  bool updatingChooser_ = false;
};

}  // namespace kestrova
