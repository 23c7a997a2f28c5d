#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "tests/vorta/widgets/vorta_view_support.h"

namespace vortatest {

// A view test against the stand-in: Ann signed in, project "p1", a window to show views in.
class TaskViewTest : public testsupport::VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    applyTheme(brenk::Brightness::light);
    putProject("p1");
    window_ = std::make_unique<QWidget>();
    window_->resize(1000, 760);
  }
  void TearDown() override {
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VortaHolderTest::TearDown();
  }
  void showWindow(int width = 1000, int height = 760) {
    window_->resize(width, height);
    window_->show();
    QApplication::processEvents();
  }
  // The first widget of the class (and name) in the window, after pending deletes.
  template <typename W>
  W* find(const QString& name = QString()) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return window_->findChild<W*>(name);
  }

  std::unique_ptr<QWidget> window_;
};

}  // namespace vortatest
