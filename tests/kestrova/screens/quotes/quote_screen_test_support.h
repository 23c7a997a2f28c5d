/*
 * Gives the quote screen tests a signed-in user, scripted dialogs and recorders for what a screen
 * does to its surroundings. A test hands the prompts and the navigation made here to a screen, and
 * their callbacks write into this fixture's members, which the test then reads. The callbacks hold
 * a pointer to the fixture, so a screen must not use them after the fixture is gone.
 */
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <deque>

#include "kestrova/screens/assessments/quotes/quote_prompts.h"
#include "kestrova/screens/assessments/quotes/quote_screen_support.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

namespace testsupport {

// The quote screens against the stand-in: Ann signed in and owning assessment "A1", the dialogs
// answered by the test (each asked one is recorded), the toasts and pages opened collected.
class QuoteScreenTest : public HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
    standin().store().put("assessments", "A1", brenk::Json{{"id", "A1"}, {"name", "Roof"}});
    // The toast centre is shared by the whole process. Using receiver_ as the context ends the
    // connection with the fixture, so a later toast cannot reach a dead list.
    QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &receiver_,
                     [this](kestrova::ToastKind, const QString& text) { toasts_ << text; });
    // A known text lets a test tell a copied link from whatever the desktop had there.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  }

  // Dialogs that answer from the test's queue (yes when it is empty) and record what they asked.
  kestrova::QuotePrompts answeringPrompts() {
    kestrova::QuotePrompts prompts;
    // These coroutines never suspend, so a handler has its answer at once. Queued answers are used
    // up in order: with {false} the first question is refused and the next is accepted.
    prompts.confirm = [this](QWidget*, kestrova::QuoteConfirmation asked) -> QCoro::Task<bool> {
      confirmations_.push_back(asked);
      bool answer = true;
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
      co_return answer;
    };
    prompts.askContractor = [this](QWidget*) -> QCoro::Task<std::optional<kestrova::ContractorEntry>> {
      // Gives the same entry at each call and never plays a cancelled dialog.
      co_return std::optional<kestrova::ContractorEntry>(contractorEntry_);
    };
    prompts.notice = [this](QWidget*, QString title, QString text) -> QCoro::Task<> {
      notices_ << title + QStringLiteral(": ") + text;
      co_return;
    };
    prompts.share = [this](QWidget*, kestrova::ShareConfig config) -> QCoro::Task<> {
      shared_.push_back(std::move(config));
      co_return;
    };
    return prompts;
  }

  kestrova::QuoteScreenNavigation recordingNavigation(bool canGoBack = true) {
    kestrova::QuoteScreenNavigation navigation;
    // Both lists grow together, so pushedExtras_[i] belongs to pushed_[i].
    navigation.push = [this](const QString& location, std::any extra) {
      pushed_ << location;
      pushedExtras_.push_back(std::move(extra));
    };
    navigation.canGoBack = [canGoBack] { return canGoBack; };
    navigation.goBack = [this] { ++backs_; };
    return navigation;
  }

  // The visible label of the widget named `name` under `root`, or "" when there is none.
  static QString labelText(QWidget* root, const QString& name) {
    // Hidden namesakes are skipped. An empty label and a missing one both give "".
    for (auto* label : root->findChildren<QLabel*>(name)) {
      if (label->isVisibleTo(root)) return label->text();
    }
    return {};
  }
  template <typename T = QWidget>
  static T* visible(QWidget* root, const QString& name) {
    for (auto* widget : root->findChildren<T*>(name)) {
      if (widget->isVisibleTo(root)) return widget;
    }
    return nullptr;
  }
  int toastCount(const QString& text) const { return static_cast<int>(toasts_.count(text)); }
  static void settle() {
    // Several rounds, because a handled event may post the next. Answers from the server need
    // waitUntil instead.
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      nextTurn();
    }
  }

  QObject receiver_;
  QStringList toasts_;
  std::deque<bool> answers_;
  std::vector<kestrova::QuoteConfirmation> confirmations_;
  kestrova::ContractorEntry contractorEntry_;
  QStringList notices_;
  std::vector<kestrova::ShareConfig> shared_;
  QStringList pushed_;
  std::vector<std::any> pushedExtras_;
  int backs_ = 0;
};

}  // namespace testsupport
