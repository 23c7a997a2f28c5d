#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <any>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace brenk {
class ProgressRing;
}

namespace kestrova {

class FileViewerItem;

// How a quote screen leaves itself: opening a page above it (with its extra value), and going
// back when there is somewhere to go back to.
struct QuoteScreenNavigation {
  std::function<void(const QString& location, std::any extra)> push;
  std::function<bool()> canGoBack;
  std::function<void()> goBack;

  void openFilePreview(const FileViewerItem& item) const;
};

// The bar above a quote screen: back, the title, the refresh button (a spinner while the
// content loads) and the screen's own actions at the right.
class QuoteAppBar : public QWidget {
  Q_OBJECT

 public:
  QuoteAppBar(const QString& refreshTooltip, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;
  // While loading the refresh button is disabled and shows a spinner.
  void setLoading(bool loading);
  QToolButton* refreshButton() const { return refresh_; }
  QToolButton* backButton() const { return back_; }
  QHBoxLayout* actions() const { return actions_; }

 signals:
  void backPressed();
  void refreshPressed();

 private:
  QToolButton* back_;
  QLabel* title_;  // a QuoteElidedLabel
  QToolButton* refresh_;
  brenk::ProgressRing* spinner_;
  QHBoxLayout* actions_;
};

// The column of a quote detail screen (`screen`'s layout) and the app bar at its top, whose back
// goes back where there is somewhere to go. `navigation` lives as long as the screen.
struct QuoteScreenFrame {
  QVBoxLayout* column;
  QuoteAppBar* appBar;
};
QuoteScreenFrame addQuoteScreenFrame(QWidget* screen, const QString& refreshTooltip,
                                     const QuoteScreenNavigation& navigation);

// What a quote detail screen shows below its app bar, one at a time: the loading view, the
// content in a vertical scroll area (named `scrollName`) or the error page of a failed load.
class QuoteScreenPages : public QStackedWidget {
  Q_OBJECT

 public:
  QuoteScreenPages(const QString& scrollName, QWidget* parent = nullptr);

  QScrollArea* scroll() const { return scroll_; }
  int scrollPosition() const;
  // Puts `content` in the scroll area at `scrolled`; the content shown before goes.
  void replaceContent(QWidget* content, int scrolled);
  void showContent();
  void showLoading();
  // Shows the error page (in place of an earlier one) with "Retry" running `onRetry`.
  void showError(const QString& heading, const QString& error, std::function<void()> onRetry);

 private:
  QWidget* loading_;
  QScrollArea* scroll_;
  QWidget* error_ = nullptr;
};

// The error page of a quote screen: the alert icon, the heading, the failure's text and "Retry".
QWidget* quoteErrorView(const QString& heading, const QString& error, std::function<void()> onRetry,
                        QWidget* parent = nullptr);
// A centred progress ring.
QWidget* quoteLoadingView(QWidget* parent = nullptr);

}  // namespace kestrova
