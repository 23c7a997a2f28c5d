#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace brenk {
class ProviderContainer;
}

namespace kestrova::lineitems {

// Rewrites one text with the language model; fails when the prompt or the gateway does.
using TextRewriter = std::function<QCoro::Task<QString>(QString)>;

// The stored "rewrite_prompt" for the signed-in user of `container`, 60 s per call.
TextRewriter textRewriterFor(brenk::ProviderContainer& container);

// A long text of a line item in a text field with an AI rewrite. "Save Changes" hands the text
// as typed to `onSave` and closes; "Cancel" closes. Full-screen below 768 wide.
class EditTextDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;

  EditTextDialog(QString title, const QString& initialText, std::function<void(const QString&)> onSave,
                 TextRewriter rewriter, QWidget* parent = nullptr);

  QPlainTextEdit* field() const { return field_; }
  QPushButton* rewriteButton() const { return rewrite_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool isRewriting() const { return rewriting_; }
  bool isFullScreenForm() const { return fullScreen_; }

  // Replaces the text with its rewrite; a blank text does nothing, a failure leaves it as it was.
  void rewriteWithAI();
  // Closes, except while a rewrite runs.
  void reject() override;

 private:
  void setRewriting(bool on);

  std::function<void(const QString&)> onSave_;
  TextRewriter rewriter_;
  QPlainTextEdit* field_;
  QPushButton* rewrite_;
  QPushButton* save_;
  QPushButton* cancel_;
  QToolButton* back_ = nullptr;
  bool rewriting_ = false;
  bool fullScreen_ = false;
};

}  // namespace kestrova::lineitems
