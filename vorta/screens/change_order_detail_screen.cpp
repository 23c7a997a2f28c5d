/*
 * Shows one change order and applies it on request. A subscription made at the end of the
 * constructor feeds showValue, which builds a complete new body for loading, error or data and has
 * showBody swap it in; nothing is patched in place. Refresh and Retry only invalidate the
 * provider, and the outcome returns through the same subscription. Applying goes from handleApply
 * through a confirmation to runApply. The applying_ flag belongs to the screen, not to a body, so
 * a button built meanwhile picks it up. The page host created in openChangeOrderDetail is deleted
 * when the screen asks to close.
 */
#include "vorta/screens/change_order_detail_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/change_order_providers.h"
#include "vorta/screens/project/change_order_colors.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/utils/change_order_format.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// Plain text format matters because titles and names come from data: a name such as "<b>Door</b>"
// is shown literally instead of being read as HTML. An invalid colour, QColor(), sets no style
// sheet and leaves the label with its inherited text colour.
QLabel* plainText(const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(taskFont(parent, pixels, weight));
  // HexArgb writes the alpha into the colour, which the default name() would drop.
  if (color.isValid()) label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  return label;
}

// A small icon and a text in the muted colour.
QWidget* metaLine(char16_t glyph, const QString& text, QWidget* parent) {
  const QColor muted = brenk::themeFor(parent).colorScheme.onSurfaceVariant;
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(taskGlyphLabel(glyph, muted, 16, line));
  // The stretch gives the text all the width that the icon leaves.
  row->addWidget(plainText(text, 13, QFont::Normal, muted, line), 1);
  return line;
}

// An absent value becomes an empty string, which diffChip reads as "no such side". A stored 0 is
// present and is formatted like any other amount.
QString moneyOf(const std::optional<double>& value) {
  return value ? formatChangeOrderMoney(*value) : QString();
}
QString quantityOf(const std::optional<double>& value) {
  return value ? formatChangeOrderQuantity(*value) : QString();
}

// "Label: " then the old value struck through and " → ", then the new value in green.
QLabel* diffChip(const QString& label, const QString& newText, const QString& oldText, QWidget* parent) {
  // Builds the chip twice over, as HTML for display and as plain text in the "plainDiff" property.
  // Label "Qty" with old "3" and new "5" reads "Qty: 3 → 5"; without an old value it reads "Qty:
  // 5". The texts are escaped because the label is set to rich text, where a "<" in a value would
  // otherwise start a tag.
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  // Both values go into one arg call, which fills the places in a single pass, so a "%1" or "%2"
  // inside a text is not replaced in turn.
  QString html = QStringLiteral("<span style=\"color:%1; font-size:12px;\">%2: </span>")
                     .arg(scheme.onSurfaceVariant.name(), label.toHtmlEscaped());
  if (!oldText.isEmpty()) {
    html += QStringLiteral("<span style=\"color:%1; text-decoration: line-through;\">%2</span> \u2192 ")
                .arg(scheme.error.name(), oldText.toHtmlEscaped());
  }
  if (!newText.isEmpty()) {
    html += QStringLiteral("<span style=\"color:%1; font-weight:600;\">%2</span>")
                .arg(changecolors::addedText().name(), newText.toHtmlEscaped());
  }
  auto* chip = new QLabel(html, parent);
  chip->setObjectName(QStringLiteral("diff_") + label);
  chip->setTextFormat(Qt::RichText);
  chip->setProperty("plainDiff", label + QStringLiteral(": ") + (oldText.isEmpty() ? QString() : oldText + QStringLiteral(" \u2192 ")) + newText);
  // The QLabel selector holds the box styling to labels, while the colours of the two values come
  // from the spans in the HTML.
  chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 2px 6px; }")
                          .arg(scheme.surfaceContainerHigh.name()));
  return chip;
}

}  // namespace

ChangeOrderDetailScreen::ChangeOrderDetailScreen(brenk::ProviderContainer& container, QString projectId,
                                                 QString customerQuoteId, QString title, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(std::move(projectId)), customerQuoteId_(std::move(customerQuoteId)) {
  setObjectName(QStringLiteral("change_order_detail_screen"));
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("change_order_app_bar"));
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 0, 8, 0);
  QToolButton* back = taskIconButton(0xE5C4, scheme.onSurface, 22, QStringLiteral("Back"), QStringLiteral("change_order_back"), bar);
  back->setFixedSize(40, 40);
  connect(back, &QToolButton::clicked, this, &ChangeOrderDetailScreen::closeRequested);
  barRow->addWidget(back);
  // The caller's title, so the bar has a heading while the order is loading or has failed to load.
  // The header card shows the title from the loaded detail instead.
  auto* heading = plainText(title, 20, QFont::Medium, QColor(), bar);
  heading->setObjectName(QStringLiteral("app_bar_title"));
  barRow->addWidget(heading, 1);
  refresh_ = taskIconButton(projectglyphs::refresh, scheme.onSurface, 22, QStringLiteral("Refresh"),
                            QStringLiteral("change_order_refresh"), bar);
  refresh_->setFixedSize(40, 40);
  connect(refresh_, &QToolButton::clicked, this, &ChangeOrderDetailScreen::reload);
  barRow->addWidget(refresh_);
  column->addWidget(bar);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
  column->addWidget(line);
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);
  // Comes last because showValue uses refresh_ and body_, so both must exist before a value can be
  // delivered. The subscription is kept in watch_, and its key has to match the one that reload
  // invalidates, or a refresh would never reach this screen.
  watch_ = container.listen(changeOrderDetailProvider(customerQuoteId_), this, [this](const auto& value) { showValue(value); },
                            true);
}

QString ChangeOrderDetailScreen::applyFailureText(const QString& error) { return brenk::shownErrorText(error); }

// Fetches nothing itself: the invalidated provider reports its new state to the subscription,
// which redraws the body. The bar's refresh button and the error view's Retry both come here.
void ChangeOrderDetailScreen::reload() { container_.invalidate(changeOrderDetailProvider(customerQuoteId_)); }

// Swaps the body and records its state name. The old body is hidden at once so the layout stops
// giving it room, but deleted later, because the call may come from a click on a button inside it:
// Retry leads here through reload, and its click must finish before the button is destroyed.
void ChangeOrderDetailScreen::showBody(QWidget* body, const QString& state) {
  if (current_ && current_ != body) {
    current_->hide();
    current_->deleteLater();
  }
  current_ = body;
  body_->layout()->addWidget(body);
  body->show();
  bodyState_ = state;
}

void ChangeOrderDetailScreen::showValue(const brenk::AsyncValue<brenk::ChangeOrderDetail>& value) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  // Disabled while a fetch is under way, so the button cannot invalidate the same provider again
  // before the answer arrives.
  refresh_->setEnabled(!value.isLoading());
  // Tested before error and data, so a value that is loading shows the ring even if it still
  // carries an earlier result.
  if (value.isLoading()) {
    auto* holder = new QWidget(body_);
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new brenk::ProgressRing(32, 3, scheme.primary, holder), 0, Qt::AlignCenter);
    showBody(holder, QStringLiteral("loading"));
    return;
  }
  if (value.hasError()) {
    auto* view = new QWidget(body_);
    view->setObjectName(QStringLiteral("change_order_error"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(taskGlyphLabel(projectglyphs::error, scheme.error, 40, view), 0, Qt::AlignHCenter);
    auto* title = plainText(QStringLiteral("Failed to load change order"), 15, QFont::Medium, QColor(), view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* detail = plainText(value.errorText(), 12, QFont::Normal, QColor(), view);
    detail->setAlignment(Qt::AlignCenter);
    // An error text can be long; without wrapping, the label would ask for the full width of its
    // longest line.
    detail->setWordWrap(true);
    column->addWidget(detail);
    auto* retry = new QPushButton(brenk::iconFontIcon(projectglyphs::refresh, scheme.primary, 16), QStringLiteral("Retry"), view);
    retry->setObjectName(QStringLiteral("change_order_retry"));
    connect(retry, &QPushButton::clicked, this, &ChangeOrderDetailScreen::reload);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    showBody(view, QStringLiteral("error"));
    return;
  }
  const brenk::ChangeOrderDetail* detail = value.valueOrNull();
  // With neither loading, error nor data there is nothing to draw, so the previous body and
  // bodyState_ stay as they are.
  if (!detail) return;
  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(QStringLiteral("change_order_body"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it together with the cards built on it.
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* cards = new QVBoxLayout(content);
  cards->setContentsMargins(16, 16, 16, 16);
  cards->setSpacing(12);
  cards->addWidget(headerCard(*detail, content));
  cards->addWidget(lineItemsCard(*detail, content));
  cards->addWidget(applyCard(content));
  cards->addStretch(1);
  scroll->setWidget(content);
  showBody(scroll, QStringLiteral("data"));
}

// Builds the card from the loaded detail. It keeps no pointer to any part, because the next value
// replaces the whole body.
QWidget* ChangeOrderDetailScreen::headerCard(const brenk::ChangeOrderDetail& detail, QWidget* parent) {
  auto* card = new brenk::AppCard(parent);
  card->setObjectName(QStringLiteral("change_order_header"));
  QVBoxLayout* column = card->contentLayout();
  column->setSpacing(6);
  auto* title = plainText(detail.title, 18, QFont::Bold, QColor(), card);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(metaLine(projectglyphs::person, detail.customerName, card));
  column->addWidget(metaLine(projectglyphs::callSplit, QStringLiteral("Rev ") + QString::number(detail.revision), card));
  // Only an order with a response date gets the "Accepted" line; without one the card ends at the
  // revision.
  if (detail.respondedAt) {
    QWidget* accepted = metaLine(projectglyphs::checkCircle, QStringLiteral("Accepted ") + formatAcceptanceDate(*detail.respondedAt), card);
    accepted->setObjectName(QStringLiteral("change_order_accepted"));
    column->addWidget(accepted);
  }
  return card;
}

// Lists the lines in the order they arrive, each followed by a divider. An empty list still gets
// the heading with its count of 0 and the first divider, then a sentence in place of rows.
QWidget* ChangeOrderDetailScreen::lineItemsCard(const brenk::ChangeOrderDetail& detail, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* card = new brenk::AppCard(parent);
  card->setObjectName(QStringLiteral("change_order_lines"));
  QVBoxLayout* column = card->contentLayout();
  column->setSpacing(8);
  auto* heading = plainText(QStringLiteral("Line item diff \u00B7 %1 items").arg(detail.lineItems.size()), 15, QFont::Bold,
                            QColor(), card);
  heading->setObjectName(QStringLiteral("change_order_lines_heading"));
  column->addWidget(heading);
  // Captures this method's locals by reference, so it may only be called before the method
  // returns.
  auto divider = [&](int indent) {
    auto* line = new QWidget(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; margin-left: %2px;")
                            .arg(withAlpha255(scheme.outlineVariant, 160).name(QColor::HexArgb))
                            .arg(indent));
    column->addWidget(line);
  };
  divider(0);
  if (detail.lineItems.isEmpty()) {
    column->addWidget(plainText(QStringLiteral("No line item changes."), 13, QFont::Normal, scheme.onSurfaceVariant, card));
    return card;
  }
  for (int i = 0; i < detail.lineItems.size(); ++i) {
    QWidget* row = lineRow(detail.lineItems.at(i), card);
    // Numbered by position from 0, so the first row is "change_order_line_0". The number says
    // nothing about the identity of the item.
    row->setObjectName(QStringLiteral("change_order_line_") + QString::number(i));
    column->addWidget(row);
    divider(16);
  }
  return card;
}

// One row: a coloured status pill beside the name and, unless the line is unchanged, a flow of
// chips with old and new values. The values set before the switch are the look of an unchanged
// line, which is why that case only breaks; a new status needs its own case here or it will look
// unchanged.
QWidget* ChangeOrderDetailScreen::lineRow(const brenk::ChangeOrderLineItem& line, QWidget* parent) {
  using S = brenk::ChangeOrderLineStatus;
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  char16_t glyph = projectglyphs::checkCircleOutline;
  QColor text = scheme.onSurfaceVariant;
  QColor background = scheme.surfaceContainerHighest;
  switch (line.status) {
    case S::added:
      glyph = projectglyphs::addCircleOutline;
      text = changecolors::addedText();
      background = changecolors::addedBackground();
      break;
    case S::removed:
      glyph = projectglyphs::removeCircleOutline;
      text = scheme.error;
      background = withAlpha255(scheme.errorContainer, 102);
      break;
    case S::changed:
      glyph = projectglyphs::editOutline;
      text = changecolors::changedText();
      background = changecolors::changedBackground();
      break;
    case S::unchanged:
      break;
  }
  auto* row = new QWidget(parent);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* pill = new QWidget(row);
  pill->setObjectName(QStringLiteral("line_status_pill"));
  pill->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and rounding off the icon and word inside the pill.
  // HexArgb keeps the alpha, which the removed background needs to stay translucent.
  pill->setStyleSheet(QStringLiteral("#line_status_pill { background: %1; border-radius: 4px; }").arg(background.name(QColor::HexArgb)));
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(6, 2, 6, 2);
  pillRow->setSpacing(4);
  pillRow->addWidget(taskGlyphLabel(glyph, text, 13, pill));
  auto* word = plainText(brenk::toWire(line.status), 11, QFont::Bold, text, pill);
  word->setObjectName(QStringLiteral("line_status"));
  pillRow->addWidget(word);
  // A fixed policy holds the pill to its content's size, so the name beside it, added with a
  // stretch of 1, takes the remaining width.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  top->addWidget(pill, 0, Qt::AlignTop);
  auto* name = plainText(line.name, 14, QFont::DemiBold, QColor(), row);
  name->setObjectName(QStringLiteral("line_name"));
  name->setWordWrap(true);
  // Room for two lines of text and 2 spare pixels: a line spacing of 17 gives 36. A name that
  // wraps to more lines is cut off there.
  name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
  top->addWidget(name, 1);
  column->addLayout(top);
  // An unchanged line ends here, even if it carries prices or quantities.
  if (line.status == S::unchanged) return row;
  auto* chips = new QWidget(row);
  chips->setObjectName(QStringLiteral("line_diffs"));
  auto* flow = new brenk::FlowLayout(6, 6, chips);
  flow->setContentsMargins(0, 0, 0, 0);
  // Tests whether a value is present, not whether it differs from zero, so a price of 0 still gets
  // a chip. One side is enough: an added line may have only a new value, a removed one only an old
  // value. Quantity and cost follow the same rule.
  if (line.oldUnitPrice || line.newUnitPrice) {
    flow->addWidget(diffChip(QStringLiteral("Unit price"), moneyOf(line.newUnitPrice), moneyOf(line.oldUnitPrice), chips));
  }
  if (line.oldQuantity || line.newQuantity) {
    flow->addWidget(diffChip(QStringLiteral("Qty"), quantityOf(line.newQuantity), quantityOf(line.oldQuantity), chips));
  }
  if (line.oldCost || line.newCost) {
    flow->addWidget(diffChip(QStringLiteral("Cost"), moneyOf(line.newCost), moneyOf(line.oldCost), chips));
  }
  column->addWidget(chips);
  return row;
}

// Runs again for each loaded value and points apply_ at the new button. The earlier button goes
// away with its body, and since apply_ is a QPointer it turns null rather than dangling if no new
// one has taken its place.
QWidget* ChangeOrderDetailScreen::applyCard(QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* card = new brenk::AppCard(parent);
  card->setObjectName(QStringLiteral("change_order_apply_card"));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  text->addWidget(plainText(QStringLiteral("Apply this change order"), 15, QFont::Bold, QColor(), card));
  auto* hint = plainText(QStringLiteral("Updates the linked project task list with the changes above."), 12, QFont::Normal,
                         scheme.onSurfaceVariant, card);
  hint->setWordWrap(true);
  text->addWidget(hint);
  row->addLayout(text, 1);
  apply_ = new QPushButton(QStringLiteral("Apply"), card);
  apply_->setObjectName(QStringLiteral("change_order_apply"));
  apply_->setProperty("buttonKind", QStringLiteral("filled"));
  apply_->setIconSize(QSize(16, 16));
  connect(apply_, &QPushButton::clicked, this, &ChangeOrderDetailScreen::handleApply);
  row->addWidget(apply_, 0, Qt::AlignVCenter);
  card->contentLayout()->addLayout(row);
  // Brings the new button into line with a request that may already be running, for example when a
  // refresh during the apply has rebuilt the body.
  setApplying(applying_);
  return card;
}

void ChangeOrderDetailScreen::setApplying(bool applying) {
  applying_ = applying;
  // Without a button, as while the loading or error body is shown, only the flag changes;
  // applyCard reads it when it builds the next button.
  if (!apply_) return;
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  apply_->setEnabled(!applying);
  apply_->setIcon(applying ? QIcon() : brenk::iconFontIcon(projectglyphs::checkCircle, scheme.onPrimary, 16));
  // The ring is created on first use and found again as a child of the button, so repeated calls
  // do not stack rings.
  auto* spinner = apply_->findChild<brenk::ProgressRing*>();
  if (applying && !spinner) {
    spinner = new brenk::ProgressRing(14, 2, scheme.onPrimary, apply_);
    spinner->move(10, (apply_->height() - 14) / 2);
  }
  // Needed for a new ring too: a child added to a widget that is already visible stays hidden
  // until it is shown.
  if (spinner) spinner->setVisible(applying);
}

// Only asks the question; the work starts in runApply when the user confirms. The callback holds a
// QPointer because the screen may be closed while the confirmation is still open.
void ChangeOrderDetailScreen::handleApply() {
  if (applying_) return;
  QPointer<ChangeOrderDetailScreen> self(this);
  QDialog* dialog = openConfirmation(
      this, QStringLiteral("Apply change order?"),
      QStringLiteral("This will update the linked project task list with the added, removed, and changed line items. "
                     "This cannot be undone."),
      QStringLiteral("Apply"), [self] {
        if (self) self->runApply();
      });
  if (auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))) {
    confirm->setStyleSheet(QString());
    confirm->setProperty("buttonKind", QStringLiteral("filled"));
  }
}

void ChangeOrderDetailScreen::runApply() {
  // Checked again because handleApply tested the flag when the question was opened, and another
  // request may have started before it was answered.
  if (applying_) return;
  setApplying(true);
  ChangeOrdersNotifier& orders = container_.notifier(changeOrdersProvider(projectId_));
  brenk::spawnFor(
      this, orders.applyChangeOrder(customerQuoteId_),
      [this] {
        setApplying(false);
        showSuccessToast(window(), QStringLiteral("Change order applied"));
        // Emitted last, after the button has been released and the toast shown, because the page
        // host answers this signal by scheduling its own deletion.
        emit closeRequested();
      },
      [this](std::exception_ptr failure) {
        // A failure keeps the page open and enables the button again, so the user can retry from
        // the same place.
        setApplying(false);
        showErrorToast(this, applyFailureText(brenk::errorText(failure)));
      });
}

// Lays a page host over the context's window and puts the screen in it. The returned pointer
// should be held in a QPointer if kept, since the page can close at any time after the user acts.
ChangeOrderDetailScreen* openChangeOrderDetail(QWidget* context, brenk::ProviderContainer& container, QString projectId,
                                               QString customerQuoteId, QString title) {
  auto* host = new FullWindowPageHost(context->window());
  host->setObjectName(QStringLiteral("change_order_page"));
  auto* screen = new ChangeOrderDetailScreen(container, std::move(projectId), std::move(customerQuoteId), std::move(title));
  host->setContent(screen);
  // Deferred deletion lets the emitting click or callback in the screen finish first. Both ways of
  // closing may fire for one page, which is harmless because a repeated deleteLater still deletes
  // the host once.
  QObject::connect(screen, &ChangeOrderDetailScreen::closeRequested, host, &QObject::deleteLater);
  QObject::connect(host, &FullWindowPageHost::dismissed, host, &QObject::deleteLater);
  host->show();
  host->raise();
  return screen;
}

}  // namespace vorta
