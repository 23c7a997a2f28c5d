/*
 * Builds a share dialog from a caller-supplied config and runs the caller's asynchronous link
 * operations for it. The constructor lays out whichever sections the config has and queues
 * loadInitialLinkState; after that the selector drives changeLinkMode and the copy button drives
 * copyLink. These coroutines change the mode, link and busy flags and call refresh, which derives
 * the widgets from them. Since the dialog can close or be destroyed while an operation is pending,
 * each coroutine holds a QPointer to it and checks that, and usually open_, after a wait before
 * touching members.
 */
#include "kestrova/widgets/share/share_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kPublicGlyph = 0xE80B;      // public
constexpr char16_t kRestrictedGlyph = 0xE897;  // lock
constexpr char16_t kCopyGlyph = 0xE14D;        // content_copy
constexpr char16_t kWarningGlyph = 0xE002;     // warning

// Asks for confirmation in a dialog of its own and returns true only for an explicit yes. The
// choice is optional, so closing the dialog without pressing either button leaves it unset, which
// compares unequal to true and counts as a refusal.
QCoro::Task<bool> askToRemoveLink(QWidget* parent) {
  QPointer<ConfirmationDialog> dialog = new ConfirmationDialog(
      QStringLiteral("Remove public link?"),
      QStringLiteral("Anyone with the current public link will lose access. This cannot be undone."),
      QStringLiteral("Remove link"), QStringLiteral("Cancel"), kWarningGlyph, parent);
  // Deleted only after the awaited signal has been delivered: the wait for `finished` resumes
  // through the event queue, and a dialog deleted on close takes that resumption with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  // The QPointer turns null if the dialog was destroyed during the wait, for example together with
  // its parent; that also counts as no.
  if (!dialog) co_return false;
  const bool confirmed = dialog->choice() == std::optional<bool>(true);
  dialog->deleteLater();
  co_return confirmed;
}

}  // namespace

QString displayText(ShareLinkMode mode) {
  return mode == ShareLinkMode::publicLink ? QStringLiteral("Anyone with the link") : QStringLiteral("Restricted");
}

ShareDialog::ShareDialog(ShareConfig config, QWidget* parent) : QDialog(parent), config_(std::move(config)) {
  setObjectName(QStringLiteral("shareDialog"));
  setWindowTitle(QStringLiteral("Share"));
  confirmRemoval = askToRemoveLink;
  const brenk::ThemeData& t = brenk::currentTheme();
  // Set before the refresh at the end of the constructor, which already draws the mode. Without a
  // link section the mode stays restricted, and showsCopyButton then hides the copy button.
  mode_ = config_.linkSection ? config_.linkSection->initialMode : ShareLinkMode::restricted;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(12);

  auto* headerRow = new QHBoxLayout;
  header_ = new QLabel(this);
  header_->setObjectName(QStringLiteral("shareHeader"));
  // The title comes from the caller; plain text keeps a title containing markup characters from
  // being rendered as rich text.
  header_->setTextFormat(Qt::PlainText);
  QFont headerFont = t.textTheme.titleLarge.toFont(font());
  headerFont.setWeight(QFont::DemiBold);
  header_->setFont(headerFont);
  header_->setMinimumWidth(40);
  headerRow->addWidget(header_, 1);
  auto* close = closeButton(this);
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(close);
  layout->addLayout(headerRow);

  auto* body = new QVBoxLayout;
  body->setSpacing(12);
  if (config_.accessSection && config_.accessSection->builder) {
    // The caller's view scrolls inside its room: a long list of people keeps each row whole.
    auto* access = new QScrollArea(this);
    access->setObjectName(QStringLiteral("accessSection"));
    access->setFrameShape(QFrame::NoFrame);
    access->setWidgetResizable(true);
    access->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The builder gets the dialog as its argument, but setWidget then reparents the view to the
    // scroll area, which owns and deletes it from here on.
    access->setWidget(config_.accessSection->builder(this));
    // With a link section below, the access view gets a fixed 360 pixels and no stretch, so the
    // link row keeps its room; alone it may grow with the dialog.
    if (config_.linkSection) access->setFixedHeight(360);
    body->addWidget(access, config_.linkSection ? 0 : 1);
    if (config_.linkSection) {
      auto* divider = new QFrame(this);
      divider->setFrameShape(QFrame::HLine);
      divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.outlineVariant)));
      body->addWidget(divider);
    }
  }
  if (config_.linkSection) {
    // Page 0 is the link view and page 1 the busy bar. refresh picks the page by index, so the two
    // addWidget calls on the stack must stay in this order. Without a link section the stack and
    // its labels remain null, which is why refresh returns early in that case.
    linkStack_ = new QStackedWidget(this);
    auto* linkView = new QWidget(linkStack_);
    linkView->setObjectName(QStringLiteral("linkView"));
    auto* row = new QHBoxLayout(linkView);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    modeIcon_ = new QLabel(linkView);
    modeIcon_->setFixedSize(40, 40);
    modeIcon_->setAlignment(Qt::AlignCenter);
    row->addWidget(modeIcon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    modeTitle_ = new QLabel(linkView);
    QFont titleFont = t.textTheme.titleSmall.toFont(font());
    titleFont.setWeight(QFont::DemiBold);
    modeTitle_->setFont(titleFont);
    modeDescription_ = new QLabel(linkView);
    modeDescription_->setWordWrap(true);
    modeDescription_->setTextFormat(Qt::PlainText);
    modeDescription_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
    texts->addWidget(modeTitle_);
    texts->addWidget(modeDescription_);
    row->addLayout(texts, 1);
    // selector_ stays null when the mode can't be changed, so code using it has to test it first.
    if (config_.linkSection->canChangeMode) {
      selector_ = new QComboBox(linkView);
      selector_->setObjectName(QStringLiteral("linkModeSelector"));
      // Index 0 is restricted and index 1 public; the handler below and refresh both rely on this
      // order.
      selector_->addItem(displayText(ShareLinkMode::restricted));
      selector_->addItem(displayText(ShareLinkMode::publicLink));
      // activated fires only for a choice made by the user, not for setCurrentIndex, so refresh
      // can move the selector without starting another mode change. It also fires when the current
      // entry is picked again, a case changeLinkMode handles.
      connect(selector_, &QComboBox::activated, this, [this](int index) {
        brenk::spawn(changeLinkMode(index == 1 ? ShareLinkMode::publicLink : ShareLinkMode::restricted));
      });
      row->addWidget(selector_, 0, Qt::AlignTop);
    }
    linkStack_->addWidget(linkView);
    auto* progress = new QWidget(linkStack_);
    auto* p = new QHBoxLayout(progress);
    auto* bar = new QProgressBar(progress);
    bar->setObjectName(QStringLiteral("linkLoading"));
    // An empty range makes the bar a busy indicator, as the length of the load isn't known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    p->addWidget(bar, 0, Qt::AlignCenter);
    linkStack_->addWidget(progress);
    body->addWidget(linkStack_);
  }
  body->addStretch(1);
  layout->addLayout(body, 1);

  auto* footer = new QHBoxLayout;
  copy_ = new QPushButton(QStringLiteral("Copy link"), this);
  copy_->setObjectName(QStringLiteral("copyLinkButton"));
  // Push buttons in a dialog are auto-default unless told otherwise. Turning that off here, with
  // Done as the default button, keeps Enter from copying the link when the focus is on this
  // button.
  copy_->setAutoDefault(false);
  copy_->setIcon(brenk::iconFontIcon(kCopyGlyph, t.colorScheme.primary, 18));
  connect(copy_, &QPushButton::clicked, this, [this] { brenk::spawn(copyLink()); });
  footer->addWidget(copy_);
  footer->addStretch(1);
  done_ = new QPushButton(QStringLiteral("Done"), this);
  done_->setObjectName(QStringLiteral("doneButton"));
  done_->setProperty("buttonKind", QStringLiteral("filled"));
  done_->setDefault(true);
  connect(done_, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(done_);
  layout->addLayout(footer);

  const QSize host = dialogHostSize(parent);
  // Leaves 32 pixels of the host free in each direction. For a host of 500 by 600 with an access
  // section this gives 468 by 568; for a large host it gives 560 by 720, or 560 by 300 without
  // that section.
  resize(std::min(560, host.width() - 32), std::min(config_.accessSection ? 720 : 300, host.height() - 32));
  setMaximumSize(560, 720);
  refresh();

  // After the first frame: the item's current mode and link.
  QPointer<ShareDialog> self = this;
  // The zero timer fires from the event loop, so the caller's loaders never run inside the
  // constructor.
  QTimer::singleShot(0, this, [self] {
    if (self) brenk::spawn(self->loadInitialLinkState());
  });
}

ShareDialog::~ShareDialog() = default;

QCoro::Task<> ShareDialog::show(QWidget* context, ShareConfig config) {
  QPointer<ShareDialog> dialog = new ShareDialog(std::move(config), context);
  // Deleted once the wait has resumed (see askToRemoveLink).
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
}

// Accepting and rejecting both end here. open_ drops before QDialog::done emits finished, so
// whoever reacts to that signal, and any operation that resumes later, already sees the dialog as
// closed. Nothing sets open_ back to true, so an instance serves a single opening.
void ShareDialog::done(int result) {
  open_ = false;
  QDialog::done(result);
}

// The header text is cut to the label's width, so a new size needs a new cut from the full title.
void ShareDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  refresh();
}

// The button shows when a link exists or can be obtained: in public mode, for a fixed mode that
// started as public even if loading reported another one, or when the caller can create a
// restricted link.
bool ShareDialog::showsCopyButton() const {
  if (!config_.linkSection) return false;
  const ShareLinkSection& s = *config_.linkSection;
  return mode_ == ShareLinkMode::publicLink || (!s.canChangeMode && s.initialMode == ShareLinkMode::publicLink) ||
         bool(s.createRestrictedLink);
}

// Brings the widgets in line with the state fields. It starts no operation and may run repeatedly,
// so a coroutine calls it after every change of those fields.
void ShareDialog::refresh() {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QString quoted = QStringLiteral("Share \"") + config_.title + QLatin1Char('"');
  header_->setToolTip(quoted);
  // Elides from the full string each time, never from the text already shown, so widening the
  // dialog brings the cut part back. The lower bound of 40 equals the label's minimum width.
  header_->setText(header_->fontMetrics().elidedText(quoted, Qt::ElideRight, std::max(40, header_->width())));
  copy_->setVisible(showsCopyButton());
  copy_->setEnabled(!copying_);
  copy_->setText(copying_ ? QStringLiteral("Copying...") : QStringLiteral("Copy link"));
  if (!config_.linkSection) return;
  linkStack_->setCurrentIndex(loading_ ? 1 : 0);
  const bool isPublic = mode_ == ShareLinkMode::publicLink;
  modeIcon_->setPixmap(brenk::iconFontIcon(isPublic ? kPublicGlyph : kRestrictedGlyph,
                                           isPublic ? t.colorScheme.primary : t.colorScheme.onSurfaceVariant, 24)
                           .pixmap(24, 24));
  modeIcon_->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                               .arg(cssColor(t.colorScheme.surfaceContainerHigh)));
  modeTitle_->setText(displayText(mode_));
  modeDescription_->setText(isPublic ? config_.linkSection->publicDescription
                                     : config_.linkSection->restrictedDescription);
  modeDescription_->setVisible(!modeDescription_->text().isEmpty());
  if (selector_) {
    selector_->setCurrentIndex(isPublic ? 1 : 0);
    selector_->setEnabled(!changing_);
  }
}

// Loads the mode first and then the link, showing the busy page meanwhile. A failure is only
// logged: if the mode loader throws, the link loader is skipped and the configured mode stays; if
// the link loader throws, the mode already loaded is kept.
QCoro::Task<> ShareDialog::loadInitialLinkState() {
  if (!config_.linkSection) co_return;
  // This copy lives in the coroutine frame, so the caller's functions and what they capture
  // outlast the dialog if it is destroyed during a wait.
  const ShareLinkSection section = *config_.linkSection;
  if (!section.loadInitialMode && !section.loadInitialLink) co_return;
  QPointer<ShareDialog> self = this;
  loading_ = true;
  refresh();
  std::exception_ptr failure;
  try {
    if (section.loadInitialMode) {
      QCoro::Task<ShareLinkMode> loading = section.loadInitialMode();
      const ShareLinkMode mode = co_await std::move(loading);
      if (!self || !self->open_) co_return;
      mode_ = mode;
    }
    if (section.loadInitialLink) {
      QCoro::Task<std::optional<QString>> loading = section.loadInitialLink();
      const std::optional<QString> link = co_await std::move(loading);
      if (!self || !self->open_) co_return;
      // An empty link is treated as none, so that copyLink still tries to create one.
      if (link && !link->isEmpty()) link_ = *link;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logWarning(QStringLiteral("ShareDialog loadInitialLinkState failed: ") + brenk::errorText(failure));
  if (!self || !self->open_) co_return;
  loading_ = false;
  refresh();
}

// Switches optimistically: the new mode is shown before the caller's operation has finished and is
// taken back if it fails. changing_ covers the whole run, including the confirmation, and turns
// away a second call.
QCoro::Task<> ShareDialog::changeLinkMode(ShareLinkMode mode) {
  if (!config_.linkSection || changing_) co_return;
  if (mode == mode_) {
    // Picking the current entry changes nothing, but the selector is still set from mode_.
    refresh();
    co_return;
  }
  const ShareLinkSection section = *config_.linkSection;
  QPointer<ShareDialog> self = this;
  const ShareLinkMode before = mode_;
  changing_ = true;
  // mode_ still holds the old value, so this puts the selector back on it while the question is
  // open; a refusal then has no mode to undo.
  refresh();
  // Only a known link is worth a question. Going to restricted without one continues straight to
  // the revocation.
  if (mode == ShareLinkMode::restricted && link_) {
    QCoro::Task<bool> asking = confirmRemoval(this);
    const bool confirmed = co_await std::move(asking);
    if (!self) co_return;
    if (!confirmed) {
      changing_ = false;
      refresh();
      co_return;
    }
  }
  mode_ = mode;
  // The old link belongs to the previous mode and must not be copied under the new one.
  link_.reset();
  refresh();
  std::exception_ptr failure;
  try {
    if (mode == ShareLinkMode::publicLink) {
      // Thrown inside the try so that a missing creator takes the same path as a failed one: log,
      // rollback and error toast.
      if (!section.createPublicLink) throw brenk::StateError(QStringLiteral("No public link can be created"));
      QCoro::Task<QString> creating = section.createPublicLink();
      const QString link = co_await std::move(creating);
      if (self && self->open_) {
        link_ = link;
        showSuccessToast(this, QStringLiteral("Public link created"));
      }
    } else if (section.revokePublicLink) {
      QCoro::Task<> revoking = section.revokePublicLink();
      co_await std::move(revoking);
      if (self && self->open_) showInfoToast(this, QStringLiteral("Public link revoked"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("ShareDialog link mode change failed: ") + brenk::errorText(failure));
    if (self && self->open_) {
      mode_ = before;
      showErrorToast(this, QStringLiteral("Failed to update link: ") + brenk::errorText(failure));
    }
  }
  // The checks differ on purpose: members may be touched as long as the object exists, while
  // redrawing makes sense only while it is open.
  if (!self) co_return;
  changing_ = false;
  if (open_) refresh();
}

// Reuses the link already held and asks the caller for one only when there is none. A link
// obtained here is stored in link_, so copying twice creates it once.
QCoro::Task<> ShareDialog::copyLink() {
  if (copying_ || !config_.linkSection) co_return;
  const ShareLinkSection section = *config_.linkSection;
  QPointer<ShareDialog> self = this;
  copying_ = true;
  refresh();
  std::exception_ptr failure;
  try {
    if (!link_) {
      std::optional<QString> obtained;
      // The mode decides which creator is used. If that creator is unset, obtained stays empty and
      // the copy ends in the "not available" toast below.
      if (mode_ == ShareLinkMode::publicLink && section.createPublicLink) {
        QCoro::Task<QString> creating = section.createPublicLink();
        obtained = co_await std::move(creating);
      } else if (mode_ == ShareLinkMode::restricted && section.createRestrictedLink) {
        QCoro::Task<QString> creating = section.createRestrictedLink();
        obtained = co_await std::move(creating);
      }
      // A link that arrives after closing is neither stored nor put on the clipboard.
      if (!self || !self->open_) co_return;
      if (obtained) link_ = *obtained;
    }
    if (!link_ || link_->isEmpty()) {
      showErrorToast(this, QStringLiteral("Link is not available"));
    } else {
      QApplication::clipboard()->setText(*link_);
      showSuccessToast(this, QStringLiteral("Link copied to clipboard"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("ShareDialog copy link failed: ") + brenk::errorText(failure));
    // The failure is logged even after closing, but a toast needs an open dialog.
    if (self && self->open_) showErrorToast(this, QStringLiteral("Failed to copy link: ") + brenk::errorText(failure));
  }
  if (!self || !self->open_) co_return;
  copying_ = false;
  refresh();
}

}  // namespace kestrova
