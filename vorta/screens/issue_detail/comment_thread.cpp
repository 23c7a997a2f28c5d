/*
 * Lists an issue's comments as tiles and lets the user add and delete them. The list is driven by
 * the comment provider: a subscription calls showComments, which reads the provider again and
 * rebuilds the list as an error, a loading ring, an empty note or one tile per comment. Sending
 * and deleting go to the provider's notifier and do not touch the tiles themselves. sending_
 * guards against a second send while the first is under way, for the button as well as for the
 * Enter key.
 */
#include "vorta/screens/issue_detail/comment_thread.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/comment_providers.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/utils/comment_labels.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

constexpr char16_t kSendGlyph = 0xE163;
constexpr int kAvatarRadius = 12;

// QLabel guesses by default whether a text is rich text, so names and comments holding markup
// could be rendered; the plain format shows them as typed.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* label = styledLabel(text, font, color, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// ---- Tile

CommentTile::CommentTile(std::shared_ptr<brenk::Message> comment, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), initial_(senderInitial(comment->sender)) {
  setObjectName(QStringLiteral("comment_") + comment->id);
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const QColor onSurface = theme.colorScheme.onSurface;
  auto* row = new QHBoxLayout(this);
  // Keeps 34 pixels free on the left, 24 for the circle that paintEvent draws and 10 as a gap; a
  // change of kAvatarRadius moves both together.
  row->setContentsMargins(2 * kAvatarRadius + 10, 0, 0, 12);
  row->setSpacing(0);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  QFont senderFont = theme.textTheme.labelSmall.toFont(font());
  senderFont.setWeight(QFont::DemiBold);
  sender_ = plainLabel(comment->sender, senderFont, onSurface, this);
  sender_->setObjectName(QStringLiteral("comment_sender"));
  top->addWidget(sender_);
  age_ = plainLabel(commentRelativeTime(comment->createdAt), theme.textTheme.labelSmall.toFont(font()),
                    withAlpha255(onSurface, 100), this);
  age_->setObjectName(QStringLiteral("comment_age"));
  top->addWidget(age_);
  top->addStretch(1);
  QToolButton* remove = taskIconButton(glyphs::close, withAlpha255(onSurface, 80), 14, QStringLiteral("Delete"),
                                       QStringLiteral("comment_delete_") + comment->id, this);
  connect(remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
  top->addWidget(remove);
  column->addLayout(top);
  content_ = plainLabel(comment->content, theme.textTheme.bodySmall.toFont(font()), onSurface, this);
  content_->setObjectName(QStringLiteral("comment_content"));
  content_->setWordWrap(true);
  content_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(content_);
  row->addLayout(column, 1);
}

void CommentTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QColor fill = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
  const QColor ink = scheme.onPrimaryContainer.isValid() ? scheme.onPrimaryContainer : scheme.onPrimary;
  const QRect circle(0, 0, 2 * kAvatarRadius, 2 * kAvatarRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);
  QFont letter = font();
  letter.setPixelSize(10);
  letter.setWeight(QFont::DemiBold);
  p.setFont(letter);
  p.setPen(ink);
  p.drawText(circle, Qt::AlignCenter, initial_);
}

// ---- Thread

CommentThread::CommentThread(brenk::ProviderContainer& container, QString issueId, QWidget* parent)
    : brenk::AppCard(parent), container_(container), issueId_(std::move(issueId)) {
  setObjectName(QStringLiteral("comment_thread_") + issueId_);
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  setPadding(QMargins(16, 16, 16, 16));
  QVBoxLayout* column = contentLayout();
  column->setSpacing(12);
  column->addWidget(sectionLabel(QStringLiteral("Comments"), this));
  list_ = boxColumn(this);
  column->addWidget(list_->parentWidget());

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  input_ = new QPlainTextEdit(this);
  input_->setObjectName(QStringLiteral("comment_input"));
  input_->setPlaceholderText(QStringLiteral("Write a comment..."));
  input_->setTabChangesFocus(true);
  const int line = QFontMetrics(input_->font()).lineSpacing();
  input_->setFixedHeight(line + 22);
  input_->installEventFilter(this);
  // For a plain text edit the document height counts lines, not pixels. With a line spacing of 16,
  // one line gives 38 pixels, three give 70, and a fourth keeps 70 and scrolls.
  connect(input_, &QPlainTextEdit::textChanged, this, [this, line] {
    const int lines = qBound(1, int(input_->document()->size().height()), 3);
    input_->setFixedHeight(lines * line + 22);
  });
  row->addWidget(input_, 1);
  send_ = taskIconButton(kSendGlyph, theme.colorScheme.primary, 20, QStringLiteral("Send"), QStringLiteral("comment_send"), this);
  connect(send_, &QToolButton::clicked, this, &CommentThread::send);
  row->addWidget(send_, 0, Qt::AlignVCenter);
  auto* ring = new brenk::ProgressRing(18, 2, theme.colorScheme.primary, this);
  ring->setObjectName(QStringLiteral("comment_sending"));
  ring->hide();
  row->addWidget(ring, 0, Qt::AlignVCenter);
  column->addLayout(row);

  // Subscribed last, since the callback fills list_ and must find it in place. The callback's
  // argument is ignored because showComments reads the state itself.
  comments_ = container_.listen(commentProvider(issueId_), this, [this](const auto&) { showComments(); }, true);
}

QList<CommentTile*> CommentThread::tiles() const { return list_->parentWidget()->findChildren<CommentTile*>(); }

bool CommentThread::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on either part of the keyboard sends, while Shift+Enter goes on to the editor as a
    // line break. Returning true swallows the key, so no line break is added even when send()
    // declines because the text is blank or a send is running.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
      send();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CommentThread::showComments() {
  clearLayout(list_);
  QWidget* host = list_->parentWidget();
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const auto state = container_.read(commentProvider(issueId_));
  // Checked before the value, so an error replaces the list even if the state still carries
  // earlier comments.
  if (state.hasError()) {
    list_->addWidget(plainLabel(QStringLiteral("Failed to load comments"), theme.textTheme.bodySmall.toFont(font()),
                                theme.colorScheme.error, host));
    return;
  }
  const CommentList* comments = state.valueOrNull();
  // Neither a value nor an error means the load is still running; an empty list is a loaded result
  // and is handled below.
  if (!comments) {
    auto* ring = new brenk::ProgressRing(20, 2, theme.colorScheme.primary, host);
    ring->setObjectName(QStringLiteral("comments_loading"));
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(16, 16, 16, 16);
    centred->addWidget(ring, 0, Qt::AlignCenter);
    list_->addLayout(centred);
    return;
  }
  if (comments->isEmpty()) {
    QFont italic = theme.textTheme.bodySmall.toFont(font());
    italic.setItalic(true);
    QLabel* empty = plainLabel(QStringLiteral("No comments yet"), italic, withAlpha255(theme.colorScheme.onSurface, 130), host);
    empty->setContentsMargins(0, 0, 0, 12);
    list_->addWidget(empty);
    return;
  }
  for (const auto& comment : *comments) {
    if (!comment) continue;
    // The closure holds the container, the id and the comment but not the thread, so the delete
    // does not depend on this widget; the container has to outlive the tiles. The notifier is
    // looked up on the click, not when the tile is built.
    brenk::ProviderContainer* holders = &container_;
    const QString issueId = issueId_;
    list_->addWidget(new CommentTile(comment, [holders, issueId, comment] {
      brenk::spawn(holders->notifier(commentProvider(issueId)).deleteComment(comment));
    }, host));
  }
}

void CommentThread::setSending(bool sending) {
  sending_ = sending;
  send_->setVisible(!sending);
  send_->setEnabled(!sending);
  // The ring is found by the object name given in the constructor, so both places must use the
  // same name.
  findChild<brenk::ProgressRing*>(QStringLiteral("comment_sending"))->setVisible(sending);
}

void CommentThread::send() {
  if (sending_) return;
  const QString text = input_->toPlainText().trimmed();
  if (text.isEmpty()) return;
  // Set before the request starts, so a second Enter press meets the check at the top. Both
  // callbacks have to reset it, or the thread would accept no further comment.
  setSending(true);
  const auto session = container_.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = session.valueOrNull();
  // user points to a shared pointer, so two levels can be null: the session value and the user in
  // it. Either way commentSenderName gets a null pointer.
  const QString sender = commentSenderName(user ? user->get() : nullptr);
  brenk::spawnFor(
      this, container_.notifier(commentProvider(issueId_)).addComment(text, sender),
      [this](std::shared_ptr<brenk::Message>) {
        input_->clear();
        setSending(false);
      },
      [this](std::exception_ptr error) {
        showTaskError(this, QStringLiteral("Failed to send: ") + brenk::errorText(error));
        setSending(false);
      });
}

}  // namespace vorta
