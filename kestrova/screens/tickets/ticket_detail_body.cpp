/*
 * Shows one ticket as a scrollable page and sends the user's edits to the ticket state holder or
 * the comments API. The page is thrown away and built anew from the current record whenever the
 * record, the theme or the layout class changes. Only the name row and the comment row are created
 * once and moved into each new page, so typed text, focus and spinners survive. Edits run
 * asynchronously: a handler checks its input, starts the request, and its callbacks reset the busy
 * state or report the failure.
 */
#include "kestrova/screens/tickets/ticket_detail_body.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/tickets/ticket_badges.h"
#include "kestrova/screens/tickets/ticket_description_dialog.h"
#include "kestrova/screens/tickets/ticket_detail_parts.h"
#include "kestrova/screens/tickets/ticket_text_field.h"
#include "kestrova/screens/tickets/ticket_view_rules.h"
#include "kestrova/services/api/ticket_comments_api.h"
#include "kestrova/services/models/bug_metadata.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"
#include "vorta/utils/date_labels.h"

namespace kestrova {

namespace {

constexpr int kSidebarBesideWidth = 900;
constexpr int kSidebarWidth = 320;
constexpr int kNameFieldMaxLines = 1000;
constexpr int kCommentFieldMaxLines = 8;
constexpr char16_t kTicketPaperclipGlyph = 0xE226;  // attach_file

// A missing date shows as a dash, so the row keeps its place in the sidebar.
QString ticketDateText(const std::optional<brenk::DateTime>& moment) {
  return moment ? vorta::formatMonthDayYear(*moment) : QStringLiteral("—");
}

// A step of the reproduction: its number in a small circle, then the text.
class TicketStepNumber : public QWidget {
 public:
  explicit TicketStepNumber(int number) : number_(number) { setFixedSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& theme = brenk::currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A theme may leave surfaceContainer unset; an invalid colour falls back to
    // surfaceContainerHighest so that the circle is still filled from the theme.
    painter.setBrush(theme.colorScheme.surfaceContainer.isValid() ? theme.colorScheme.surfaceContainer
                                                                  : theme.colorScheme.surfaceContainerHighest);
    painter.drawEllipse(QRectF(rect()));
    QFont font = this->font();
    font.setPixelSize(ticketFontSize(theme.textTheme.labelSmall));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(theme.colorScheme.onSurface);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
  }

 private:
  int number_;
};

QWidget* ticketStepRow(int number, const QString& text) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("ticketStep"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(new TicketStepNumber(number), 0, Qt::AlignTop);
  QLabel* label = ticketBodyText(text);
  label->setObjectName(QStringLiteral("ticketStepText"));
  line->addWidget(label, 1);
  return row;
}

void styleTicketNameField(TicketTextField* field) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QString rule = QStringLiteral(
                           "background: transparent; border: none; padding: 0; margin: 0; color: %1; font-size: %2px; "
                           "font-weight: 600;")
                           .arg(brenk::cssColor(theme.colorScheme.onSurface))
                           .arg(ticketFontSize(theme.textTheme.headlineSmall));
  // The id selector keeps the rule to this one field. Each %1 receives the same rule, so the field
  // looks like plain heading text whether idle, focused or hovered.
  field->setStyleSheet(QStringLiteral("QPlainTextEdit#ticket_detail_name_field { %1 } "
                                      "QPlainTextEdit#ticket_detail_name_field:focus { %1 } "
                                      "QPlainTextEdit#ticket_detail_name_field:hover { %1 }")
                           .arg(rule));
}

// Gives a badge a box as tall as the status control and centres it there, because the flow layout
// places items of different heights without that alignment.
QWidget* centredOnLine(QWidget* badge, int height) {
  auto* box = new QWidget;
  box->setFixedHeight(height);
  auto* line = new QVBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(badge, 0, Qt::AlignVCenter);
  return box;
}

// Puts a kept widget into a new layout, keeping the keyboard focus where it was.
void placeKeptWidget(QBoxLayout* layout, QWidget* kept, int stretch = 0) {
  // The focus has to be read before addWidget: moving a widget to a new parent hides it, and a
  // hidden widget loses the keyboard focus. For the same reason show() comes before the focus is
  // given back. The focused widget may be the kept row itself or a field inside it.
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = focused && (focused == kept || kept->isAncestorOf(focused));
  layout->addWidget(kept, stretch);
  kept->show();
  if (hadFocus) focused->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// ticketId_ is read from the argument before ticket_ moves out of it. Members initialise in the
// order they are declared, so ticketId_ has to stay declared ahead of ticket_. The id then stays
// fixed for the life of the widget.
TicketDetailBody::TicketDetailBody(brenk::ProviderContainer& container, ShellRouting routing,
                                   std::shared_ptr<brenk::LineItem> ticket, QWidget* parent)
    : QScrollArea(parent), container_(container), routing_(std::move(routing)), ticketId_(ticket ? ticket->id : QString()),
      ticket_(std::move(ticket)) {
  setObjectName(QStringLiteral("ticketDetailBody"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  host_ = new QWidget;
  host_->setObjectName(QStringLiteral("ticketDetailContent"));
  auto* hostColumn = new QVBoxLayout(host_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  setWidget(host_);
  viewport()->setAutoFillBackground(false);
  host_->setAutoFillBackground(false);

  // This row and the comment row start as children of the scroll area itself and are moved into
  // the page by the first rebuild.
  nameRow_ = new QWidget(this);
  auto* nameLine = new QHBoxLayout(nameRow_);
  nameLine->setContentsMargins(0, 0, 0, 0);
  nameLine->setSpacing(8);
  nameField_ = new TicketTextField(TicketTextField::EnterKey::submits, kNameFieldMaxLines);
  nameField_->setObjectName(QStringLiteral("ticket_detail_name_field"));
  nameField_->setPlaceholderText(QStringLiteral("Ticket name"));
  nameField_->document()->setDocumentMargin(2);
  nameField_->setText(ticket_ && ticket_->name ? *ticket_->name : QString());
  styleTicketNameField(nameField_);
  nameLine->addWidget(nameField_, 1);
  nameSpinner_ = new brenk::ProgressRing(18, 2, brenk::currentTheme().colorScheme.primary);
  nameSpinner_->setObjectName(QStringLiteral("ticketNameSpinner"));
  nameSpinner_->hide();
  nameLine->addWidget(nameSpinner_, 0, Qt::AlignVCenter);
  connect(nameField_, &TicketTextField::submitted, this, &TicketDetailBody::saveName);

  commentRow_ = new QWidget(this);
  auto* commentLine = new QHBoxLayout(commentRow_);
  commentLine->setContentsMargins(0, 0, 0, 0);
  commentLine->setSpacing(8);
  commentField_ = new TicketTextField(TicketTextField::EnterKey::newLine, kCommentFieldMaxLines);
  commentField_->setObjectName(QStringLiteral("ticket_detail_comment_field"));
  commentField_->setPlaceholderText(QStringLiteral("Add a comment…"));
  commentLine->addWidget(commentField_, 1);
  send_ = pageIconButton(PageGlyph::send, QStringLiteral("Send"), brenk::currentTheme().colorScheme.primary, 20);
  send_->setObjectName(QStringLiteral("ticketSendComment"));
  commentLine->addWidget(send_, 0, Qt::AlignBottom);
  sendSpinner_ = new brenk::ProgressRing(24, 2, brenk::currentTheme().colorScheme.primary);
  sendSpinner_->setObjectName(QStringLiteral("ticketCommentSpinner"));
  sendSpinner_->hide();
  commentLine->addWidget(sendSpinner_, 0, Qt::AlignBottom);
  connect(send_, &QToolButton::clicked, this, &TicketDetailBody::addComment);

  // Both values must be set before the first rebuild, which reads them; resizeEvent later compares
  // against them.
  beside_ = windowWidth() >= kSidebarBesideWidth;
  spacing_ = responsiveSpacing(windowWidth());
  rebuild();
  // Rebuilding picks up the new theme for everything it creates. The kept rows are not created
  // again, so their style, spinner colours and send icon are renewed by hand first.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    styleTicketNameField(nameField_);
    const QColor primary = brenk::currentTheme().colorScheme.primary;
    nameSpinner_->setColor(primary);
    sendSpinner_->setColor(primary);
    send_->setIcon(brenk::iconFontIcon(PageGlyph::send, primary, 20));
    rebuild();
  });
}

// The layout follows the width of the whole top-level window, not of this widget, which may be
// narrower.
int TicketDetailBody::windowWidth() const { return window() ? window()->width() : width(); }

void TicketDetailBody::setTicket(std::shared_ptr<brenk::LineItem> ticket) {
  // The widget is bound to one ticket id. A null record or one for another ticket is ignored, and
  // the page stays as it was.
  if (!ticket || ticket->id != ticketId_) return;
  ticket_ = std::move(ticket);
  syncName();
  rebuild();
}

void TicketDetailBody::syncName() {
  // While a name is being saved the field is left alone, so a record arriving in the meantime
  // cannot replace what the user just entered. Outside a save the record's name wins over the
  // field's text. An equal text is not set again, which spares the cursor position.
  if (savingName_ || !ticket_) return;
  const QString name = ticket_->name.value_or(QString());
  if (nameField_->text() != name) nameField_->setText(name);
}

void TicketDetailBody::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  const int width = windowWidth();
  const bool beside = width >= kSidebarBesideWidth;
  const int spacing = responsiveSpacing(width);
  // Dragging the window edge causes many resize events, but the page depends only on these two
  // values. Going from 880 to 910 pixels crosses the limit of 900 and rebuilds; going from 910 to
  // 950 with the same spacing does nothing.
  if (beside == beside_ && spacing == spacing_) return;
  beside_ = beside;
  spacing_ = spacing;
  rebuild();
}

// Replaces the whole page with one built from ticket_. The kept rows are still inside the previous
// page when this starts and leave it only in buildHeader and buildMainColumn, so both have to run
// on every rebuild. Without a ticket nothing is built.
void TicketDetailBody::rebuild() {
  if (!ticket_) return;
  host_->layout()->setContentsMargins(spacing_, spacing_, spacing_, spacing_);
  QVBoxLayout* column = brenk::replaceBody(*host_, body_, 16);
  column->addWidget(buildHeader());
  auto* columns = new QBoxLayout(beside_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  columns->setSpacing(16);
  // Side by side, both columns keep their own height and sit at the top, and the main column takes
  // all width beyond the sidebar's 320 pixels. Stacked, no alignment is given, so each fills the
  // full width.
  columns->addWidget(buildMainColumn(), 1, beside_ ? Qt::AlignTop : Qt::Alignment());
  QWidget* sidebar = buildSidebar();
  if (beside_) sidebar->setFixedWidth(kSidebarWidth);
  columns->addWidget(sidebar, 0, beside_ ? Qt::AlignTop : Qt::Alignment());
  column->addLayout(columns);
  // Takes up the spare height when the page is shorter than the viewport, so the cards are not
  // stretched.
  column->addStretch(1);
}

QWidget* TicketDetailBody::buildHeader() {
  // The bug details live inside the description text, so they are parsed from it on each build
  // rather than stored beside it, where they could fall out of step.
  const BugMetadata meta = BugMetadata::parse(ticket_->description);
  auto* card = new brenk::AppCard;
  card->setObjectName(QStringLiteral("ticketHeader"));
  card->contentLayout()->setSpacing(12);
  auto* badges = new QWidget;
  auto* flow = new brenk::FlowLayout(8, 8, badges);
  flow->setContentsMargins(0, 0, 0, 0);
  // A ticket without a status is shown as not started, and one without a type below as a task;
  // neither default is written back to the record.
  status_ = new TicketStatusDropdown(ticket_->status.value_or(brenk::ProcessingStatus::notStarted));
  connect(status_, &TicketStatusDropdown::chosen, this, &TicketDetailBody::updateStatus);
  // The badges stand centred on the status control's line.
  const int line = status_->sizeHint().height();
  flow->addWidget(centredOnLine(makeTicketTypeBadge(ticket_->lineItemType.value_or(QStringLiteral("TASK"))), line));
  if (meta.severity && !meta.severity->isEmpty()) flow->addWidget(centredOnLine(makeTicketSeverityPill(*meta.severity), line));
  flow->addWidget(status_);
  card->contentLayout()->addWidget(badges);
  placeKeptWidget(card->contentLayout(), nameRow_);
  return card;
}

QWidget* TicketDetailBody::buildMainColumn() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const BugMetadata meta = BugMetadata::parse(ticket_->description);
  auto* main = new QWidget;
  main->setObjectName(QStringLiteral("ticketMainColumn"));
  auto* column = new QVBoxLayout(main);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  QToolButton* edit = pageIconButton(PageGlyph::edit, QStringLiteral("Edit description"), theme.colorScheme.onSurfaceVariant, 16);
  edit->setObjectName(QStringLiteral("ticketEditDescription"));
  connect(edit, &QToolButton::clicked, this, [this] { editDescription(); });
  auto* description = new TicketSection(QStringLiteral("Description"), edit);
  const QString text = BugMetadata::stripMeta(ticket_->description);
  QLabel* content = text.isEmpty() ? ticketPlaceholder(QStringLiteral("No description")) : ticketBodyText(text);
  if (!text.isEmpty()) content->setObjectName(QStringLiteral("ticketDescriptionText"));
  // The filter goes on the placeholder too, so a double click on "No description" also opens the
  // editor.
  content->installEventFilter(this);
  // Each rebuild makes a new label; eventFilter compares against this pointer, so it must always
  // name the current one.
  descriptionText_ = content;
  description->content()->addWidget(content);
  column->addWidget(description);

  if (!meta.reproSteps.isEmpty()) {
    auto* steps = new TicketSection(QStringLiteral("Steps to reproduce"));
    for (int i = 0; i < meta.reproSteps.size(); ++i) steps->content()->addWidget(ticketStepRow(i + 1, meta.reproSteps[i]));
    column->addWidget(steps);
  }
  const std::pair<const char*, const std::optional<QString>*> behaviours[] = {
      {"Expected behavior", &meta.expectedBehavior}, {"Actual behavior", &meta.actualBehavior}};
  for (const auto& [title, value] : behaviours) {
    // Only an unset value skips the section. One that is set but empty would still get its
    // heading, unlike an empty severity in the header.
    if (!*value) continue;
    auto* section = new TicketSection(QString::fromUtf8(title));
    section->content()->addWidget(ticketBodyText(**value));
    column->addWidget(section);
  }

  auto* comments = new TicketSection(QStringLiteral("Comments"));
  comments->content()->setSpacing(12);
  if (ticket_->messages.isEmpty()) {
    comments->content()->addWidget(ticketPlaceholder(QStringLiteral("No comments yet")));
  }
  for (const auto& message : ticket_->messages) {
    if (message) comments->content()->addWidget(new TicketCommentTile(*message));
  }
  // The comment row is the kept one, so a half-written comment stays in place through a rebuild.
  placeKeptWidget(comments->content(), commentRow_);
  column->addWidget(comments);
  return main;
}

QWidget* TicketDetailBody::buildSidebar() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* card = new brenk::AppCard;
  card->setObjectName(QStringLiteral("ticketSidebar"));
  card->setPadding(QMargins(0, 0, 0, 0));
  card->contentLayout()->setSpacing(0);
  bool first = true;
  // Puts a divider before every section but the first. Which section comes first varies, because
  // the related assessment is optional.
  const auto addSection = [&](TicketSectionPlain* section) {
    if (!first) card->contentLayout()->addWidget(pageDivider());
    first = false;
    card->contentLayout()->addWidget(section);
  };

  if (const std::shared_ptr<brenk::Assessment> assessment = ticket_->relatedAssessment) {
    auto* section = new TicketSectionPlain(QStringLiteral("Related assessment"));
    // An assessment without a name, or with an empty one, is shown by its id.
    const QString name = assessment->name && !assessment->name->isEmpty() ? *assessment->name : assessment->id;
    auto* chip = pageButton(QString(), "chip", PageGlyph::assignment);
    chip->setObjectName(QStringLiteral("ticketRelatedAssessment"));
    chip->setIconSize(QSize(14, 14));
    chip->setToolTip(name);
    chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    chip->setMaximumWidth(kSidebarWidth - 32);
    const QFontMetrics metrics(chip->font());
    // The chip may be 320 - 32 = 288 pixels wide; 48 of these are held back for its icon and
    // padding, which leaves 240 for the text. A longer name is cut with an ellipsis and remains
    // whole in the tooltip and the fullText property.
    chip->setText(metrics.elidedText(name, Qt::ElideRight, kSidebarWidth - 32 - 48));
    chip->setProperty("fullText", name);
    // The lambda holds its own shared pointer, so the assessment stays alive and unchanged for
    // this chip even after ticket_ is replaced.
    connect(chip, &QPushButton::clicked, this, [this, assessment] {
      if (routing_.go) routing_.go(QStringLiteral("/assessments/") + assessment->id, assessment);
    });
    section->content()->addWidget(chip, 0, Qt::AlignLeft);
    addSection(section);
  }

  QWidget* attachAction = nullptr;
  // The spinner takes the place of the "Add" button, so no second upload can be started from here
  // while one runs.
  if (uploading_) {
    attachAction = new brenk::ProgressRing(16, 2, theme.colorScheme.primary);
    attachAction->setObjectName(QStringLiteral("ticketAttachmentSpinner"));
  } else {
    QPushButton* add = pageButton(QStringLiteral("Add"), "text", kTicketPaperclipGlyph);
    add->setObjectName(QStringLiteral("ticketAddAttachment"));
    add->setIconSize(QSize(14, 14));
    connect(add, &QPushButton::clicked, this, &TicketDetailBody::addAttachment);
    attachAction = add;
  }
  auto* attachments = new TicketSectionPlain(QStringLiteral("Attachments"), attachAction);
  if (ticket_->attachments.isEmpty()) attachments->content()->addWidget(ticketPlaceholder(QStringLiteral("No attachments")));
  for (const auto& file : ticket_->attachments) {
    if (file) attachments->content()->addWidget(new TicketAttachmentTile(*file));
  }
  addSection(attachments);

  auto* author = new TicketSectionPlain(QStringLiteral("Created by"));
  QLabel* authorName = ticketBodyText(tickets::ticketPersonName(ticket_->createdBy.get()));
  authorName->setObjectName(QStringLiteral("ticketCreatedBy"));
  author->content()->addWidget(authorName);
  addSection(author);

  auto* dates = new TicketSectionPlain(QStringLiteral("Dates"));
  // The label also forms the object name, giving "ticketDateCreated" and "ticketDateUpdated";
  // changing the visible word changes the name with it.
  const std::pair<const char*, const std::optional<brenk::DateTime>*> rows[] = {{"Created", &ticket_->createdAt},
                                                                               {"Updated", &ticket_->updatedAt}};
  for (const auto& [label, moment] : rows) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(pageText(QString::fromUtf8(label), ticketFontSize(theme.textTheme.labelSmall), 400,
                             ticketTextAlpha(theme.colorScheme.onSurface, 140)));
    line->addStretch(1);
    QLabel* value = pageText(ticketDateText(*moment), ticketFontSize(theme.textTheme.bodySmall), 400,
                             theme.colorScheme.onSurface);
    value->setObjectName(QStringLiteral("ticketDate") + QString::fromUtf8(label));
    line->addWidget(value);
    dates->content()->addLayout(line);
  }
  addSection(dates);
  return card;
}

bool TicketDetailBody::eventFilter(QObject* watched, QEvent* event) {
  if (watched == descriptionText_ && event->type() == QEvent::MouseButtonDblClick) {
    editDescription();
    // Returning true keeps the double click from the label, which would otherwise handle it as
    // well.
    return true;
  }
  // Other events must reach the base class: QScrollArea watches its content widget through this
  // same function to follow its size.
  return QScrollArea::eventFilter(watched, event);
}

// Both texts are prefixes ending in a colon and a space, and the same error text is appended to
// each. The log and the toast take separate prefixes because their wording can differ.
void TicketDetailBody::reportFailure(const QString& logText, const QString& toastText, std::exception_ptr failure) {
  const QString error = brenk::errorText(failure);
  brenk::logError(logText + error);
  showErrorToast(this, toastText + error);
}

void TicketDetailBody::setSavingName(bool saving) {
  savingName_ = saving;
  nameSpinner_->setVisible(saving);
}

// Saves the trimmed name when it is neither empty nor equal to the current one. For a ticket named
// "Login", entering " Login " sends nothing. A second Enter during a save is ignored.
void TicketDetailBody::saveName() {
  if (!ticket_ || savingName_) return;
  const QString name = nameField_->text().trimmed();
  if (name.isEmpty() || name == ticket_->name.value_or(QString())) return;
  // The flag goes up before the request starts, so that syncName already leaves the field alone if
  // the record changes while the request runs.
  setSavingName(true);
  brenk::Json changes{{"name", name.toStdString()}};
  // The callbacks use self without checking it, so they rely on spawnFor not running them once the
  // widget passed as its first argument is gone. The same holds for the other requests below.
  QPointer<TicketDetailBody> self(this);
  brenk::spawnFor(
      this, container_.notifier(ticketProvider).updateTicket(ticket_, std::move(changes)),
      [self] {
        // The flag must be cleared first, since syncName returns at once while a save is running.
        self->setSavingName(false);
        self->syncName();
      },
      [self](std::exception_ptr failure) {
        self->reportFailure(QStringLiteral("Failed to update ticket name: "), QStringLiteral("Failed to update name: "),
                            failure);
        // The field is not synced after a failure, so the user's text stays there and can be sent
        // again with Enter.
        self->setSavingName(false);
      });
}

void TicketDetailBody::updateStatus(brenk::ProcessingStatus status) {
  if (!ticket_) return;
  // Only the changed field is sent, in its wire form; the other edits build their change sets the
  // same way.
  brenk::Json changes{{"status", brenk::toWire(status).toStdString()}};
  QPointer<TicketDetailBody> self(this);
  brenk::spawnFor(
      this, container_.notifier(ticketProvider).updateTicket(ticket_, std::move(changes)), [] {},
      [self](std::exception_ptr failure) {
        self->reportFailure(QStringLiteral("Failed to update ticket status: "),
                            QStringLiteral("Failed to update status: "), failure);
        // The control goes back to the status the ticket still has.
        self->rebuild();
      });
}

// Opens the editor without blocking and returns it, or null when there is no ticket. The dialog
// deletes itself after closing, so the returned pointer is good only while it is open.
TicketDescriptionDialog* TicketDetailBody::editDescription() {
  if (!ticket_) return nullptr;
  // The editor gets the text without the embedded bug details, so the user neither sees nor
  // damages them.
  auto* dialog = new TicketDescriptionDialog(BugMetadata::stripMeta(ticket_->description), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<TicketDetailBody> self(this);
  // Reading the dialog here is still possible because Qt defers the deletion of a closed dialog to
  // the event loop.
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    if (self) self->saveDescription(dialog->text());
  });
  dialog->open();
  return dialog;
}

void TicketDetailBody::saveDescription(const QString& text) {
  if (!ticket_) return;
  // The bug details stay as they are, written after the new text.
  const BugMetadata meta = BugMetadata::parse(ticket_->description);
  const QString description = meta.embed(text.trimmed());
  brenk::Json changes{{"description", description.toStdString()}};
  QPointer<TicketDetailBody> self(this);
  brenk::spawnFor(
      this, container_.notifier(ticketProvider).updateTicket(ticket_, std::move(changes)), [] {},
      [self](std::exception_ptr failure) {
        self->reportFailure(QStringLiteral("Failed to update ticket description: "),
                            QStringLiteral("Failed to update description: "), failure);
      });
}

// The button and the spinner belong to the kept row, so switching their visibility is enough and
// no rebuild is needed.
void TicketDetailBody::setPostingComment(bool posting) {
  postingComment_ = posting;
  send_->setVisible(!posting);
  sendSpinner_->setVisible(posting);
}

void TicketDetailBody::addComment() {
  if (!ticket_ || postingComment_) return;
  const QString content = commentField_->text().trimmed();
  if (content.isEmpty()) return;
  setPostingComment(true);
  const auto signedIn = container_.read(brenk::authControllerProvider);
  // The pointer refers into signedIn, which therefore has to stay a named local while it is used.
  // With nobody signed in, the null pointer goes to ticketPersonName, just as for a ticket without
  // a creator.
  const std::shared_ptr<brenk::User>* user = signedIn.valueOrNull();
  const QString sender = tickets::ticketPersonName(user ? user->get() : nullptr);
  QPointer<TicketDetailBody> self(this);
  brenk::spawnFor(
      this, postTicketComment(container_, ticketId_, content, sender),
      [self](std::shared_ptr<brenk::Message> comment) {
        // The ticket's record gets the comment at the end of a new list; the list's other views
        // show it when they are next built.
        QList<std::shared_ptr<brenk::Message>> messages = self->ticket_->messages;
        messages.push_back(std::move(comment));
        self->ticket_->messages = std::move(messages);
        // The field is cleared only once the comment is posted; after a failure the text stays for
        // another try.
        self->commentField_->clear();
        self->setPostingComment(false);
        self->rebuild();
      },
      [self](std::exception_ptr failure) {
        self->reportFailure(QStringLiteral("Failed to add comment: "), QStringLiteral("Failed to add comment: "), failure);
        self->setPostingComment(false);
      });
}

// The spinner or "Add" button is created by buildSidebar from this flag, so a change shows only
// after a rebuild. When an upload ends, that same rebuild draws the attachment list afresh.
void TicketDetailBody::setUploading(bool uploading) {
  uploading_ = uploading;
  rebuild();
}

void TicketDetailBody::addAttachment() {
  if (!ticket_ || uploading_) return;
  QPointer<TicketDetailBody> self(this);
  brenk::spawnFor(
      this, brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::any, std::nullopt, false, true),
      [self](std::optional<QList<brenk::PickedFile>> picked) {
        // The flag is not set while the picker is open, so it is checked again here in case
        // another upload began meanwhile. No selection, or an empty one, ends quietly.
        if (!picked || picked->isEmpty() || self->uploading_) return;
        self->setUploading(true);
        // The record is read after picking, so an update that came in while the picker was open is
        // used. Only the first picked file is sent.
        std::shared_ptr<brenk::LineItem> ticket = self->ticket_;
        brenk::spawnFor(
            self.data(), self->container_.notifier(ticketProvider).addAttachment(ticket, picked->first()),
            [self] { self->setUploading(false); },
            [self](std::exception_ptr failure) {
              self->reportFailure(QStringLiteral("Failed to add attachment: "),
                                  QStringLiteral("Failed to add attachment: "), failure);
              // Success and failure both have to lower the flag; otherwise the spinner would
              // remain and addAttachment would keep returning early.
              self->setUploading(false);
            });
      },
      [](std::exception_ptr failure) { brenk::logError(QStringLiteral("File pick failed: ") + brenk::errorText(failure)); });
}

}  // namespace kestrova
