/*
 * Edits a memory, or shows it read-only, and hands the outcome to a callback. open() puts the
 * screen into an overlay, passes the overlay's completion function as done_ and suspends until
 * there is a result. Back or Cancel sends nullopt, while save() sends the trimmed texts with the
 * chosen scope. Nothing is stored here; that is up to the caller, who gets the values back.
 */
#include "kestrova/screens/memory/memory_edit_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

// scope_ is initialised from inputs_, because the parameter has been moved from by then; inputs_
// must therefore stay declared before scope_ in the class.
MemoryEditScreen::MemoryEditScreen(MemoryEditInputs inputs, std::function<void(std::optional<MemoryEditResult>)> done,
                                   QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), done_(std::move(done)), scope_(inputs_.scope) {
  setObjectName(QStringLiteral("memoryEditScreen"));
  setAttribute(Qt::WA_StyledBackground);
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#memoryEditScreen { background: %1; }").arg(brenk::cssColor(cs.surface)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  close_ = inputs_.readOnly ? pageIconButton(PageGlyph::arrowBack, QStringLiteral("Back"), cs.onSurface, 22, bar)
                            : pageIconButton(PageGlyph::close, QStringLiteral("Cancel"), cs.onSurface, 22, bar);
  close_->setObjectName(QStringLiteral("memoryEditClose"));
  connect(close_, &QToolButton::clicked, this, [this] {
    if (done_) done_(std::nullopt);
  });
  barRow->addWidget(close_);
  auto* title = pageText(inputs_.title, 18, 600, cs.onSurface, bar);
  title->setObjectName(QStringLiteral("memoryEditTitle"));
  barRow->addWidget(title, 1);
  // For a read-only screen save_ stays null, and so does scopeSelector_ below, so users of
  // saveButton() and scopeSelector() have to check for null.
  if (!inputs_.readOnly) {
    save_ = pageButton(QStringLiteral("Save"), "filled", 0, bar);
    save_->setObjectName(QStringLiteral("memoryEditSave"));
    connect(save_, &QPushButton::clicked, this, &MemoryEditScreen::save);
    barRow->addWidget(save_);
  }
  column->addWidget(bar);
  column->addWidget(pageDivider(Qt::Horizontal, this));

  auto* bodyRow = new QHBoxLayout;
  bodyRow->setContentsMargins(16, 16, 16, 16);
  auto* body = new QWidget(this);
  body->setMaximumWidth(900);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(12);
  if (inputs_.scopeChoice && !inputs_.readOnly) {
    scopeSelector_ = new brenk::SegmentedButton({QStringLiteral("My Memory"), QStringLiteral("Company Memory")}, body);
    scopeSelector_->setObjectName(QStringLiteral("memoryEditScope"));
    // Set before connecting, so the starting choice does not run the handler. The indexes follow
    // the order of the labels: 0 is the user's memory, 1 the company's.
    scopeSelector_->setCurrentIndex(scope_ == MemoryScope::company ? 1 : 0);
    connect(scopeSelector_, &brenk::SegmentedButton::currentIndexChanged, this,
            [this](int index) { scope_ = index == 1 ? MemoryScope::company : MemoryScope::user; });
    bodyColumn->addWidget(scopeSelector_, 0, Qt::AlignLeft);
  }
  bodyColumn->addWidget(fieldCaption(QStringLiteral("Name"), false, body));
  name_ = new QLineEdit(inputs_.name, body);
  name_->setObjectName(QStringLiteral("memoryEditName"));
  name_->setPlaceholderText(QStringLiteral("e.g. roof-materials, client-preferences"));
  name_->setReadOnly(inputs_.readOnly);
  setFieldEditable(name_, !inputs_.readOnly);
  bodyColumn->addWidget(name_);
  // The screen owns the controller and keeps the pointer, because save() takes the Markdown from
  // the controller and not from the editor widget.
  controller_ = new brenk::MarkdownRichEditorController(inputs_.content, this);
  editor_ = new MarkdownRichEditor(controller_, !inputs_.readOnly, std::nullopt, body);
  bodyColumn->addWidget(editor_, 1);
  bodyRow->addWidget(body, 1);
  column->addLayout(bodyRow, 1);
  if (!inputs_.readOnly) name_->setFocus();
}

MemoryEditScreen::~MemoryEditScreen() = default;

// The name alone is required: " roof " with no text hands back the name "roof" and empty Markdown.
// The screen does not close itself; that is left to the callback.
void MemoryEditScreen::save() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) return;
  if (done_) done_(MemoryEditResult{controller_->markdown().trimmed(), name, scope_});
}

// Acts on the host on which open() installed the filter. The base call returns false, so the host
// still handles its own resize.
bool MemoryEditScreen::eventFilter(QObject* watched, QEvent* event) {
  // Over the whole window: as tall as the overlay that holds it.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setMinimumHeight(parentWidget()->height());
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<MemoryEditResult>> MemoryEditScreen::open(QWidget* context, MemoryEditInputs inputs) {
  // The builder holds its own copy of inputs, so it does not matter when the overlay runs it.
  auto showing = brenk::showOverlayDialog<MemoryEditResult>(
      context, [inputs](QWidget* host, brenk::OverlayComplete<MemoryEditResult> complete) -> QWidget* {
        if (auto* overlay = qobject_cast<brenk::OverlayDialogHost*>(host)) {
          overlay->setPlacement(brenk::OverlayDialogHost::Placement::bottomSheet);
        }
        auto* screen = new MemoryEditScreen(inputs, complete, host);
        // The filter sees later resizes only, so the height the host has now is applied by hand.
        screen->setMinimumHeight(host->height());
        host->installEventFilter(screen);
        return screen;
      });
  std::optional<MemoryEditResult> result = co_await std::move(showing);
  co_return result;
}

}  // namespace kestrova
