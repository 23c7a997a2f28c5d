/*
 * Lets the user edit one long text and have it rewritten by a language model. A TextRewriter is a
 * function that returns a coroutine task; textRewriterFor() makes one from the provider container,
 * and the dialog calls whichever one it was given. rewriteWithAI() locks the controls through
 * setRewriting(), starts the task and unlocks them in whichever handler runs, on success or on
 * failure. Saving and closing are refused in between, so the result arrives in a dialog that is
 * still open.
 */
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/ai/rewrite_service.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_dialog_parts.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kEditTextDocumentGlyph = 0xE873;  // description
constexpr char16_t kEditTextBubbleGlyph = 0xE0B7;    // chat bubble
constexpr char16_t kEditTextSparkleGlyph = 0xE65F;   // auto fix

// Both parameters are taken by value on purpose: the coroutine frame then owns them across each
// co_await, where a reference to a caller's local could dangle.
QCoro::Task<QString> rewriteWithStoredPrompt(std::shared_ptr<brenk::AIServiceAccess> access, QString text) {
  brenk::RewriteService service = co_await brenk::RewriteService::forCurrentUser(access);
  QString rewritten = co_await service.rewriteText(std::move(text));
  co_return rewritten;
}

}  // namespace

TextRewriter textRewriterFor(brenk::ProviderContainer& container) {
  auto access = std::make_shared<brenk::ContainerAIServiceAccess>(container);
  // The lambda is not a coroutine itself; it passes its captured pointer on as an argument, so a
  // running task does not depend on the lambda staying alive. The service is obtained anew for
  // each call.
  return [access](QString text) { return rewriteWithStoredPrompt(access, std::move(text)); };
}

EditTextDialog::EditTextDialog(QString title, const QString& initialText, std::function<void(const QString&)> onSave,
                               TextRewriter rewriter, QWidget* parent)
    : QDialog(parent),
      onSave_(std::move(onSave)),
      rewriter_(std::move(rewriter)),
      field_(new QPlainTextEdit(initialText)),
      rewrite_(new QPushButton(QStringLiteral("Rewrite by AI"))),
      save_(new QPushButton(QStringLiteral("Save Changes"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
  setObjectName(QStringLiteral("edit_text_dialog"));
  setModal(true);
  setWindowTitle(title);
  const brenk::ThemeData& t = brenk::currentTheme();
  LineItemDialogFrame frame(this, kMobileWidth, QStringLiteral("edit_text_back"));
  fullScreen_ = frame.fullScreen();
  back_ = frame.back();
  const QSize host = frame.host();
  QHBoxLayout* titleRow = frame.titleRow();
  // The icon follows the title, with case respected: "Item Description" gets the document glyph,
  // "Comments" the chat bubble.
  const char16_t glyph = title.contains(QLatin1String("Description")) ? kEditTextDocumentGlyph : kEditTextBubbleGlyph;
  titleRow->addWidget(iconLabel(glyph, t.colorScheme.primary, 20, this));
  auto* titleLabel = new QLabel;
  QFont titleFont = t.textTheme.titleLarge.toFont(font());
  titleLabel->setFont(titleFont);
  // A long title is cut with an ellipsis. In full screen, 96 pixels of the host's width are left
  // for the rest of the row, so a host 400 wide gives the title 304; otherwise the limit is 560.
  titleLabel->setText(QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, fullScreen_ ? host.width() - 96 : 560));
  titleLabel->setObjectName(QStringLiteral("edit_text_title"));
  titleRow->addWidget(titleLabel, 1);

  field_->setObjectName(QStringLiteral("edit_text_field"));
  field_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  field_->setPlaceholderText(QStringLiteral("Enter text..."));
  // Room for 15 lines plus 12 pixels: with a line spacing of 16 the field is at least 252 high.
  field_->setMinimumHeight(field_->fontMetrics().lineSpacing() * 15 + 12);
  if (!fullScreen_) field_->setFixedWidth(600);
  frame.layout()->addWidget(field_, 1);

  rewrite_->setObjectName(QStringLiteral("edit_text_rewrite"));
  rewrite_->setProperty("buttonKind", QStringLiteral("outlined"));
  rewrite_->setIcon(brenk::iconFontIcon(kEditTextSparkleGlyph, t.colorScheme.primary, 16));
  styleLineItemDialogSubmit(save_, QStringLiteral("edit_text_save"));
  styleLineItemDialogCancel(cancel_, QStringLiteral("edit_text_cancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise, so Enter on a focused
  // control could start a rewrite.
  rewrite_->setAutoDefault(false);
  frame.addActions({cancel_, rewrite_, save_});

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(rewrite_, &QPushButton::clicked, this, &EditTextDialog::rewriteWithAI);
  connect(save_, &QPushButton::clicked, this, [this] {
    if (rewriting_) return;
    // The text is handed over untrimmed, and an empty one is accepted too, which lets the user
    // clear the field's content. The callback runs while the dialog is still open.
    const QString text = field_->toPlainText();
    if (onSave_) onSave_(text);
    accept();
  });
}

// The field is locked along with the buttons, because anything typed during a rewrite would be
// overwritten by the result.
void EditTextDialog::setRewriting(bool on) {
  rewriting_ = on;
  field_->setEnabled(!on);
  rewrite_->setEnabled(!on);
  save_->setEnabled(!on);
  cancel_->setEnabled(!on);
  if (back_) back_->setEnabled(!on);
  rewrite_->setText(on ? QStringLiteral("Rewriting...") : QStringLiteral("Rewrite by AI"));
}

void EditTextDialog::rewriteWithAI() {
  // A dialog built without a rewriter ignores the click; calling an empty std::function would
  // throw.
  if (rewriting_ || !rewriter_) return;
  const QString text = field_->toPlainText();
  // Trimming serves this test alone; the rewriter gets the text with its outer spaces and line
  // breaks.
  if (text.trimmed().isEmpty()) return;
  // Locking has to come before the task starts: if the task finished at once, a later call would
  // leave the dialog locked.
  setRewriting(true);
  brenk::spawnFor(
      this, rewriter_(text),
      [this](QString rewritten) {
        field_->setPlainText(rewritten);
        setRewriting(false);
      },
      [this](std::exception_ptr) { setRewriting(false); });  // the text stays; no message
}

// Cancel, Escape and the window's close button all end up here.
void EditTextDialog::reject() { if (!rewriting_) QDialog::reject(); }

}  // namespace kestrova::lineitems
