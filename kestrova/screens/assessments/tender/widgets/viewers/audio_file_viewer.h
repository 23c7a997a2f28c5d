#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/widgets/viewer_load.h"
#include "kestrova/screens/files/file_viewer_item.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kestrova {

class AudioErrorCard;
class AudioPlayerBar;
class FileViewerToolbar;

// Plays an audio file from a signed address of its stored object in the records' player bar,
// with "Download File" when the host gives a download action. The address is never logged.
class AudioFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, error, player, nothing };

  AudioFileViewer(FileViewerItem item, std::function<void()> onDownload, QWidget* parent = nullptr);
  // Another item id signs a new address and replaces the player bar; the same id changes nothing.
  void setItem(FileViewerItem item);

  Shown shown() const { return shown_; }
  std::optional<QString> errorText() const { return load_.error(); }
  AudioPlayerBar* playerBar() const { return bar_; }
  FileViewerToolbar* toolbar() const { return toolbar_; }
  QPushButton* downloadButton() const { return download_; }

 signals:
  void loadFinished();

 private:
  void load();
  void refresh();

  FileViewerItem item_;
  std::optional<QString> url_;
  Shown shown_ = Shown::loading;
  brenk::ViewerLoad load_;

  FileViewerToolbar* toolbar_;
  QLabel* name_;
  QStackedWidget* player_;
  QWidget* loadingCard_;
  AudioErrorCard* errorCard_;
  QWidget* empty_;
  AudioPlayerBar* bar_ = nullptr;
  QPushButton* download_ = nullptr;
};

}  // namespace kestrova
