/*
 * Connects an assessment creation handler to a widget and provides a push button that runs it. The
 * factory fills the handler's host with closures over a guarded pointer to the view, the
 * container's address and the navigation. The button passes itself as that view, so warnings and
 * the creation dialog appear over it. A click starts one coroutine, which marks the button busy,
 * awaits the handler, and goes back to idle through the success or error callback or, after an
 * exception, through its own last lines.
 */
#include "kestrova/widgets/shared/assessment_creation_button.h"

#include <QPointer>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/assessment_creation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kClaimGlyph = 0xE85D;  // assignment
constexpr char16_t kNewGlyph = 0xE145;    // add

}  // namespace

std::shared_ptr<AssessmentCreationHandler> createAssessmentCreationHandler(QWidget* view,
                                                                           brenk::ProviderContainer& container,
                                                                           brenk::ScreenNavigation navigation) {
  // The view is held through a QPointer, which turns null when the view is destroyed. The
  // container is kept as a plain address, so it has to outlive the handler.
  QPointer<QWidget> guard = view;
  brenk::ProviderContainer* holder = &container;
  AssessmentCreationHandler::Host host;
  // A hidden view counts as unmounted just like a destroyed one, and isVisible is also false while
  // a parent is hidden.
  host.isMounted = [guard] { return guard && guard->isVisible(); };
  host.showWarning = [guard](const QString& text) { showWarningToast(guard, text); };
  host.navigation = std::move(navigation);
  host.showDialog = [guard, holder](AssessmentCreationContext context,
                                    AssessmentCreationHandler::CreatedCallback onCreated) {
    return AssessmentCreationDialog::show(guard, *holder, std::move(context), std::move(onCreated));
  };
  return std::make_shared<AssessmentCreationHandler>(container, std::move(host));
}

AssessmentCreationButton::AssessmentCreationButton(brenk::ProviderContainer& container,
                                                   AssessmentCreationContext context, Options options,
                                                   brenk::ScreenNavigation navigation, QWidget* parent)
    : QPushButton(parent), context_(std::move(context)), options_(std::move(options)) {
  setObjectName(QStringLiteral("assessmentCreationButton"));
  handler_ = createAssessmentCreationHandler(this, container, std::move(navigation));
  const bool claim = context_.type() == AssessmentCreationType::event;
  setText(options_.label.value_or(claim ? QStringLiteral("Create Assessment") : QStringLiteral("New Assessment")));
  const brenk::ThemeData& t = brenk::currentTheme();
  setIcon(brenk::iconFontIcon(claim ? kClaimGlyph : kNewGlyph, t.colorScheme.onPrimary, options_.iconSize));
  setIconSize(QSize(options_.iconSize, options_.iconSize));
  // A custom style sheet also leaves out the 36 pixel minimum height, so the caller's style
  // decides the height.
  if (options_.styleSheet) {
    setStyleSheet(*options_.styleSheet);
  } else {
    setProperty("buttonKind", QStringLiteral("filled"));
    setMinimumHeight(36);
  }
  ring_ = new brenk::ProgressRing(options_.iconSize, 2, t.colorScheme.onPrimary, this);
  ring_->hide();
  // The task starts running as soon as it is called, so busy_ is already set when this click
  // handler returns and a second click starts nothing.
  connect(this, &QPushButton::clicked, this, [this] {
    if (!busy_) brenk::spawn(handleAssessmentCreation());
  });
}

AssessmentCreationButton* AssessmentCreationButton::forProperty(brenk::ProviderContainer& container,
                                                                std::shared_ptr<const brenk::Property> property,
                                                                std::function<void()> onSuccess,
                                                                brenk::ScreenNavigation navigation, QWidget* parent) {
  Options options;
  options.iconSize = 16;
  options.onSuccess = std::move(onSuccess);
  return new AssessmentCreationButton(container, AssessmentCreationContext::forProperty(std::move(property)),
                                      std::move(options), std::move(navigation), parent);
}

void AssessmentCreationButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  ring_->setVisible(busy);
  if (busy) {
    // Icon, gap and text are centred as one block and the ring goes where the icon was. With a
    // width of 180, text of 100 and an icon of 20, x is (180 - 100 - 20 - 8) / 2 = 26. A button
    // too narrow for that keeps the ring at x = 4.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    ring_->move(std::max(4, (width() - textWidth - options_.iconSize - 8) / 2), (height() - options_.iconSize) / 2);
  }
  const brenk::ThemeData& t = brenk::currentTheme();
  const bool claim = context_.type() == AssessmentCreationType::event;
  setIcon(busy ? QIcon() : brenk::iconFontIcon(claim ? kClaimGlyph : kNewGlyph, t.colorScheme.onPrimary, options_.iconSize));
}

QCoro::Task<> AssessmentCreationButton::handleAssessmentCreation() {
  QPointer<AssessmentCreationButton> self = this;
  setBusy(true);
  // Both callbacks check self first, because the button can be destroyed while the dialog is open.
  // Busy is cleared before the owner's callback runs, so that callback sees an idle button.
  const auto onError = [self](const QString& message) {
    if (!self) return;
    self->setBusy(false);
    if (self->options_.onError) self->options_.onError(message);
  };
  const auto onSuccess = [self] {
    if (!self) return;
    self->setBusy(false);
    if (self->options_.onSuccess) self->options_.onSuccess();
  };
  // The flow keeps the handler alive, also when the button goes first.
  std::shared_ptr<AssessmentCreationHandler> handler = handler_;
  // The exception is stored and handled after the block, so the check for a destroyed button comes
  // before members are touched again.
  std::exception_ptr failure;
  try {
    QCoro::Task<> flow = handler->handleAssessmentCreation(context_, onError, onSuccess);
    co_await std::move(flow);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setBusy(false);
    const QString message = QStringLiteral("Failed to create assessment: ") + brenk::errorText(failure);
    if (options_.onError) {
      options_.onError(message);
    } else {
      showErrorToast(this, message);
    }
  }
}

}  // namespace kestrova
