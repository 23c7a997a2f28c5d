#pragma once

#include <QCoroTask>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <optional>

namespace kestrova {

// Who may open the shared item's link.
enum class ShareLinkMode { restricted, publicLink };

// "Restricted", "Anyone with the link"
QString displayText(ShareLinkMode mode);

// The access view of a share dialog (as a rule the list of people with access), built by the
// caller for the dialog.
struct ShareAccessSection {
  std::function<QWidget*(QWidget* dialog)> builder;
};

// The link of a shared item. Every operation is the caller's and may fail with any error.
struct ShareLinkSection {
  bool canChangeMode = false;
  ShareLinkMode initialMode = ShareLinkMode::restricted;
  std::function<QCoro::Task<ShareLinkMode>()> loadInitialMode;
  std::function<QCoro::Task<std::optional<QString>>()> loadInitialLink;
  std::function<QCoro::Task<QString>()> createRestrictedLink;
  std::function<QCoro::Task<QString>()> createPublicLink;
  std::function<QCoro::Task<>()> revokePublicLink;
  QString restrictedDescription;
  QString publicDescription;
};

// What a share dialog shows: the item's title and either section.
struct ShareConfig {
  QString title;
  std::optional<ShareAccessSection> accessSection;
  std::optional<ShareLinkSection> linkSection;
};

// The one dialog behind every "share" action: an access section of the caller's and a link
// section with the link's mode (restricted or anyone with the link) and "Copy link". The dialog
// only sequences the caller's operations, keeps the mode and link, and reports with toasts. A
// mode change runs alone: the selector is disabled until it has ended. Closing in the middle of
// a load, change or copy leaves no toast or state change behind.
class ShareDialog : public QDialog {
  Q_OBJECT

 public:
  ShareDialog(ShareConfig config, QWidget* parent = nullptr);
  ~ShareDialog() override;

  // Opens the dialog modally over the context and completes when it closes.
  static QCoro::Task<> show(QWidget* context, ShareConfig config);

  ShareLinkMode linkMode() const { return mode_; }
  const std::optional<QString>& currentLink() const { return link_; }
  bool isLoading() const { return loading_; }
  bool isCopying() const { return copying_; }
  bool isChangingMode() const { return changing_; }
  bool showsCopyButton() const;

  QLabel* headerLabel() const { return header_; }
  QComboBox* modeSelector() const { return selector_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* modeTitle() const { return modeTitle_; }
  QLabel* modeDescription() const { return modeDescription_; }

  // The confirmation before a public link is removed; true only for "Remove link". Replaceable
  // (tests answer it).
  std::function<QCoro::Task<bool>(QWidget* parent)> confirmRemoval;

  QCoro::Task<> loadInitialLinkState();
  QCoro::Task<> changeLinkMode(ShareLinkMode mode);
  QCoro::Task<> copyLink();

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  ShareConfig config_;
  ShareLinkMode mode_ = ShareLinkMode::restricted;
  std::optional<QString> link_;
  bool loading_ = false;
  bool copying_ = false;
  bool changing_ = false;
  bool open_ = true;

  QLabel* header_ = nullptr;
  QStackedWidget* linkStack_ = nullptr;
  QLabel* modeIcon_ = nullptr;
  QLabel* modeTitle_ = nullptr;
  QLabel* modeDescription_ = nullptr;
  QComboBox* selector_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* done_ = nullptr;
};

}  // namespace kestrova
