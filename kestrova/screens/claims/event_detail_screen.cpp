/*
 * Shows one claim as a page built from the event record, the narrow flag and the loaded chat
 * messages. The constructor starts loadAgentMessages and then calls rebuild, which puts a spinner
 * in the conversation's place; when the load ends, well or badly, rebuild runs again with the
 * messages or an empty note. A resize across the width limit leads to rebuild too. The build
 * methods read the members and change none, so state has to be set before rebuild is called.
 * Without an event nothing is loaded, and the page offers the way back to the list.
 */
#include "kestrova/screens/claims/event_detail_screen.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/claims/claim_view_rules.h"
#include "kestrova/screens/claims/claims_screen.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "brenk_common/text/safe_text_document.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The comparison is less-than, so a window of 767 pixels is narrow and one of 768 is wide.
constexpr int kEventDetailNarrowWidth = 768;

const brenk::ColorScheme& scheme() { return brenk::currentTheme().colorScheme; }

// The C locale gives English month names whatever the user's locale is: 5 March 2024 becomes "Mar
// 5, 2024".
QString longDate(const brenk::DateTime& date) {
  return QLocale::c().toString(date.toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

// Wraps content so that it follows the viewport's width and scrolls vertically. The scroll area
// takes ownership of content, and has no parent itself until the caller adds it to a layout.
QScrollArea* scroller(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // This must come after setWidget, which turns the content's background fill on. Done earlier,
  // the fill would return and hide the page's background.
  content->setAutoFillBackground(false);
  return scroll;
}

// A card title: an icon and a bold text.
QWidget* cardTitle(char16_t glyph, const QString& text, QWidget* parent, QLabel* count = nullptr) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(pageIcon(glyph, scheme().primary, 20, box));
  row->addWidget(pageText(text, 16, 600, scheme().onSurface, box));
  if (count) {
    count->setParent(box);
    row->addWidget(count);
  }
  row->addStretch(1);
  return box;
}

// A faded icon above a faded small text, centred.
QWidget* emptyNote(char16_t glyph, const QString& text, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("emptyNote"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 24, 0, 24);
  column->setAlignment(Qt::AlignCenter);
  column->addWidget(pageIcon(glyph, faded(scheme().onSurfaceVariant, 0.5), 40, box), 0, Qt::AlignHCenter);
  auto* label = pageText(text, 13, 400, faded(scheme().onSurfaceVariant, 0.8), box);
  label->setObjectName(QStringLiteral("emptyNoteText"));
  column->addWidget(label, 0, Qt::AlignHCenter);
  return box;
}

// A label (fixed width, small and faded) and its value.
QWidget* keyValue(const QString& label, const QString& value, int labelWidth, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  auto* key = pageText(label, 12, 400, scheme().onSurfaceVariant, box);
  // The fixed width makes the values of stacked rows start at the same x, at 110 + 8 = 118 for a
  // key of 110. Top alignment keeps the key beside the first line of a value that wraps.
  key->setFixedWidth(labelWidth);
  key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* text = pageText(value, 14, 400, scheme().onSurface, box);
  text->setObjectName(QStringLiteral("detailValue"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(key);
  row->addWidget(text, 1);
  return box;
}

// The photos grid: columns from the width it is given.
class PhotoGridView : public QWidget {
 public:
  // Creates one tile per photo up front; relayout then moves and resizes the same tiles, so a
  // resize makes no new image widgets. A photo must have its s3Object set, because it is
  // dereferenced here.
  PhotoGridView(QList<std::shared_ptr<brenk::ClaimPhoto>> photos, bool narrow, QWidget* parent)
      : QWidget(parent), photos_(std::move(photos)), narrow_(narrow) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (const auto& photo : photos_) {
      auto* tile = new QWidget(this);
      auto* column = new QVBoxLayout(tile);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(4);
      CachedS3ImageOptions options;
      options.image = *photo->s3Object;
      options.fit = ImageFit::cover;
      options.cornerRadius = 6;
      auto* image = new CachedS3ImageWidget(options, tile);
      image->setObjectName(QStringLiteral("claimPhoto"));
      column->addWidget(image);
      auto* name = pageText(photo->displayName(), 12, 400, scheme().onSurfaceVariant, tile);
      name->setObjectName(QStringLiteral("claimPhotoName"));
      // Ignored lets the column set the label's width, so a long name cannot push the tile wider
      // than its picture.
      name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      column->addWidget(name);
      tiles_.append({tile, image, name});
    }
    // The widget has no real size yet, so an assumed width of 400 gives the tiles a first
    // arrangement. The first resize event brings the true width.
    relayout(400);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    relayout(event->size().width());
  }

 private:
  struct Tile {
    QWidget* tile;
    CachedS3ImageWidget* image;
    QLabel* name;
  };
  void relayout(int width) {
    const claims::PhotoGrid layout = claims::photoGrid(width, narrow_);
    // Both values are compared because the tile width can change while the column count remains. A
    // layout pass that reports the same width again ends here.
    if (layout.columns == columns_ && width == width_) return;
    columns_ = layout.columns;
    width_ = width;
    grid_->setHorizontalSpacing(layout.gap);
    grid_->setVerticalSpacing(layout.gap);
    for (int i = 0; i < tiles_.size(); ++i) {
      grid_->removeWidget(tiles_[i].tile);
      // Fills the grid row by row: with 3 columns, index 4 goes to row 4 / 3 = 1 and column 4 % 3
      // = 1. The column count must therefore be at least 1.
      grid_->addWidget(tiles_[i].tile, i / layout.columns, i % layout.columns);
      // The fraction is dropped, and 1 is the least width however small the space. Pictures are
      // 4:3, so 213.3 gives 213 by 159.
      const int w = std::max(1, static_cast<int>(layout.tileWidth));
      tiles_[i].tile->setFixedWidth(w);
      tiles_[i].image->setFixedSize(w, w * 3 / 4);
      // The text is cut from the full display name, not from the label's present text, so a
      // shortened name grows back when the tile widens. tiles_ and photos_ share their order,
      // which makes the index fit both.
      tiles_[i].name->setText(
          tiles_[i].name->fontMetrics().elidedText(photos_[i]->displayName(), Qt::ElideRight, w));
    }
    // The spare width goes to the empty column after the last tile, which keeps the tiles at the
    // left. Going from 4 columns to 2, the old stretch at index 4 is cleared before index 2 gets
    // it.
    for (int c = 0; c < 6; ++c) grid_->setColumnStretch(c, 0);
    grid_->setColumnStretch(layout.columns, 1);
  }

  QList<std::shared_ptr<brenk::ClaimPhoto>> photos_;
  bool narrow_;
  QGridLayout* grid_;
  QList<Tile> tiles_;
  int columns_ = 0;
  int width_ = 0;
};

}  // namespace

EventDetailScreen::EventDetailScreen(brenk::ProviderContainer& container, std::shared_ptr<brenk::Event> event,
                                     ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), event_(std::move(event)), routing_(std::move(routing)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (event_) {
    // Set before the spawn, because the task runs at once up to its first wait. Set afterwards, it
    // could overwrite the false that loadAgentMessages stores when it ends.
    loading_ = true;
    brenk::spawn(loadAgentMessages());
  }
  rebuild();
  built_ = true;
}

// Replaces the whole body, so scroll positions and text selections are lost. That is why it runs
// on a change of layout and at the end of the load, not at each resize.
void EventDetailScreen::rebuild() {
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 0);
  // event_ is not set again after construction, so a screen without a record remains on this view.
  // The return also lets buildHeader and buildContent use event_ without testing it.
  if (!event_) {
    auto* back = pageButton(QStringLiteral("Back to Claims"), "outlined", PageGlyph::arrowBack);
    back->setObjectName(QStringLiteral("backToClaims"));
    connect(back, &QPushButton::clicked, this, [this] {
      if (routing_.go) routing_.go(QStringLiteral("/claims"), {});
    });
    auto* view = pageMessage(PageGlyph::error, scheme().error, QStringLiteral("Event not found"), QString(), back);
    view->setObjectName(QStringLiteral("eventNotFound"));
    column->addWidget(new ContentLayout(view, QMargins(0, 0, 0, 0)));
    return;
  }
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  pageColumn->addWidget(buildHeader());
  if (narrow_) {
    pageColumn->addWidget(scroller(buildContent(true)), 1);
  } else {
    auto* split = new QHBoxLayout;
    split->setSpacing(0);
    // The stretches share the width 3 to 2: of 1000 pixels, about 600 go to the claim and 400 to
    // the conversation. The two sides scroll independently.
    split->addWidget(scroller(buildContent(false)), 3);
    split->addWidget(pageDivider(Qt::Vertical));
    split->addWidget(buildMessagesPanel(), 2);
    pageColumn->addLayout(split, 1);
  }
  column->addWidget(new ContentLayout(page, QMargins(0, 0, 0, 0)));
}

QWidget* EventDetailScreen::buildHeader() {
  auto* band = new QWidget;
  band->setObjectName(QStringLiteral("eventHeader"));
  band->setAttribute(Qt::WA_StyledBackground);
  band->setStyleSheet(QStringLiteral("QWidget#eventHeader { background: %1; border-bottom: 1px solid %2; }")
                          .arg(cssColor(scheme().primaryContainer), cssColor(faded(scheme().shadow, 0.12))));
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(8, 10, 16, 10);
  row->setSpacing(8);
  auto* back = pageIconButton(PageGlyph::arrowBack, QStringLiteral("Back"), scheme().onPrimaryContainer, 22, band);
  back->setObjectName(QStringLiteral("eventBack"));
  connect(back, &QToolButton::clicked, this, [this] {
    if (routing_.go) routing_.go(QStringLiteral("/claims"), {});
  });
  row->addWidget(back);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  const QString titleText = event_->name && !event_->name->isEmpty() ? *event_->name : QStringLiteral("Claim Details");
  auto* title = pageText(titleText, 18, 700, scheme().onPrimaryContainer, band);
  title->setObjectName(QStringLiteral("eventTitle"));
  // Without Ignored, a long title would set a least width for the header and, through it, for the
  // page.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titles->addWidget(title);
  if (event_->claimNumber && !event_->claimNumber->isEmpty()) {
    auto* number = pageText(QStringLiteral("Claim #") + *event_->claimNumber, 13, 400,
                            faded(scheme().onPrimaryContainer, 0.75), band);
    number->setObjectName(QStringLiteral("eventClaimNumber"));
    titles->addWidget(number);
  }
  row->addLayout(titles, 1);
  if (event_->status) {
    auto* badge = pageText(claims::statusBadgeText(*event_->status), 12, 600, scheme().onPrimary, band);
    badge->setObjectName(QStringLiteral("eventStatusBadge"));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                             .arg(cssColor(scheme().onPrimary), cssColor(scheme().primary)));
    row->addWidget(badge);
  }
  return band;
}

QWidget* EventDetailScreen::buildContent(bool narrow) {
  const brenk::Event& event = *event_;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("eventContent"));
  auto* column = new QVBoxLayout(content);
  const int margin = narrow ? 16 : 24;
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(20);

  // Overview.
  auto* overview = new brenk::AppCard(content);
  overview->setObjectName(QStringLiteral("eventOverview"));
  overview->contentLayout()->addWidget(cardTitle(PageGlyph::info, QStringLiteral("Overview"), overview));
  // The rows are collected before the layout is chosen, so both layouts show the same facts in the
  // same order. Status and type are there for every claim; missing dates and property texts are
  // left out.
  QList<QPair<QString, QString>> rows;
  rows.append({QStringLiteral("Status"), claims::displayStatus(event)});
  rows.append({QStringLiteral("Type"), event.eventType ? claims::eventTypeLabel(*event.eventType) : QStringLiteral("N/A")});
  if (event.dateOfLoss) rows.append({QStringLiteral("Date of Loss"), longDate(*event.dateOfLoss)});
  if (event.dateOfClaim) rows.append({QStringLiteral("Date of Claim"), longDate(*event.dateOfClaim)});
  if (event.property) {
    const brenk::Property& property = *event.property;
    if (property.address) rows.append({QStringLiteral("Property"), *property.address});
    if (property.propertyOwner) rows.append({QStringLiteral("Owner"), *property.propertyOwner});
    if (property.insurer) rows.append({QStringLiteral("Insurer"), *property.insurer});
    rows.append({QStringLiteral("Property Type"), brenk::toWire(property.propertyType).toLower()});
  }
  auto* rowsBox = new QWidget(overview);
  if (narrow) {
    auto* stack = new QVBoxLayout(rowsBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (const auto& [label, value] : rows) stack->addWidget(keyValue(label, value, 110, rowsBox));
  } else {
    auto* flow = new brenk::FlowLayout(32, 0, rowsBox);
    for (const auto& [label, value] : rows) {
      QWidget* cell = keyValue(label, value, 110, rowsBox);
      // Equal cell widths line the pairs up in columns as they wrap: two cells need 260 + 32 + 260
      // = 552 pixels. Within a cell, 260 - 110 - 8 = 142 remain for the value.
      cell->setFixedWidth(260);
      flow->addWidget(cell);
    }
  }
  overview->contentLayout()->addWidget(rowsBox);
  column->addWidget(overview);

  // Texts.
  const auto textCard = [&](const QString& title, char16_t glyph, const std::optional<QString>& text,
                            const char* name) {
    // A missing or empty text gets no card, so no title stands above nothing.
    if (!text || text->isEmpty()) return;
    auto* card = new brenk::AppCard(content);
    card->setObjectName(QLatin1String(name));
    card->contentLayout()->setSpacing(10);
    card->contentLayout()->addWidget(cardTitle(glyph, title, card));
    auto* body = new QLabel(card);
    // Rich text is needed for the line height, so the claim's text is escaped to appear literally.
    // Escaping comes before the line breaks are put in; the other order would print the break tags
    // as text.
    body->setTextFormat(Qt::RichText);
    body->setText(QStringLiteral("<div style=\"line-height: 160%;\">%1</div>")
                      .arg(text->toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(cssColor(scheme().onSurface)));
    card->contentLayout()->addWidget(body);
    column->addWidget(card);
  };
  textCard(QStringLiteral("Incident Description"), PageGlyph::description, event.description, "incidentDescription");
  textCard(QStringLiteral("Claim Summary"), PageGlyph::assignment, event.claimSummary, "claimSummary");

  // Extracted details.
  if (event.extractedDetails && !event.extractedDetails->isEmpty()) {
    const auto groups = claims::extractedDetailGroups(event.extractedDetailsMap());
    // The groups are tested as well, so details that yield no group do not leave a card with just
    // a title.
    if (!groups.isEmpty()) {
      auto* card = new brenk::AppCard(content);
      card->setObjectName(QStringLiteral("extractedDetails"));
      card->contentLayout()->setSpacing(8);
      card->contentLayout()->addWidget(cardTitle(PageGlyph::sparkle, QStringLiteral("Extracted Details"), card));
      for (const auto& group : groups) {
        auto* heading = pageText(group.title, 11, 700, faded(scheme().onSurfaceVariant, 0.8), card);
        heading->setObjectName(QStringLiteral("detailGroup"));
        QFont font = heading->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        heading->setFont(font);
        card->contentLayout()->addSpacing(4);
        card->contentLayout()->addWidget(heading);
        for (const auto& row : group.rows) card->contentLayout()->addWidget(keyValue(row.label, row.value, 140, card));
        card->contentLayout()->addWidget(pageDivider(Qt::Horizontal, card));
      }
      column->addWidget(card);
    }
  }

  // Photos.
  const auto photos = claims::shownPhotos(event);
  auto* photosBox = new QWidget(content);
  photosBox->setObjectName(QStringLiteral("evidencePhotos"));
  auto* photosColumn = new QVBoxLayout(photosBox);
  photosColumn->setContentsMargins(0, 0, 0, 0);
  photosColumn->setSpacing(12);
  // The pill has no parent yet; cardTitle adopts it below. With no photos it is null, which
  // cardTitle accepts, and the section remains with the empty note in it.
  QLabel* photoCount = photos.isEmpty() ? nullptr : countPill(static_cast<int>(photos.size()));
  if (photoCount) photoCount->setObjectName(QStringLiteral("photoCount"));
  photosColumn->addWidget(cardTitle(PageGlyph::photoLibrary, QStringLiteral("Evidence Photos"), photosBox, photoCount));
  if (photos.isEmpty()) {
    photosColumn->addWidget(emptyNote(PageGlyph::photo, QStringLiteral("No photos attached"), photosBox));
  } else {
    photosColumn->addWidget(new PhotoGridView(photos, narrow, photosBox));
  }
  column->addWidget(photosBox);

  // The wide layout has the conversation in a panel beside this column, so adding it there too
  // would show it twice.
  if (narrow) column->addWidget(buildInlineMessages());

  column->addSpacing(4);
  auto* create = pageButton(QStringLiteral("Create Assessment"), "raised", PageGlyph::add, content);
  create->setObjectName(QStringLiteral("eventCreateAssessment"));
  create->setMinimumHeight(44);
  connect(create, &QPushButton::clicked, this, [this] { brenk::spawn(createAssessment()); });
  column->addWidget(create);
  column->addSpacing(16);
  column->addStretch(1);
  return content;
}

// loading_ is tested first because messages_ is also empty during the load, and the empty note
// would appear too early. A failed load ends in the same note as a claim with no messages.
QWidget* EventDetailScreen::buildConversationBody(QWidget* parent) {
  if (loading_) return pageSpinner(parent, 28);
  if (messages_.isEmpty()) return emptyNote(PageGlyph::forum, QStringLiteral("No conversation yet"), parent);
  auto* list = new QWidget(parent);
  list->setObjectName(QStringLiteral("conversationList"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  for (const auto& message : messages_) {
    column->addWidget(new brenk::ChatMessageBubble(message, list));
  }
  column->addStretch(1);
  return list;
}

QWidget* EventDetailScreen::buildMessagesPanel() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("messagesPanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* head = new QWidget(panel);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(8);
  row->addWidget(pageIcon(PageGlyph::forum, scheme().primary, 20, head));
  row->addWidget(pageText(QStringLiteral("Agent Conversation"), 16, 600, scheme().onSurface, head));
  row->addStretch(1);
  if (!loading_ && !messages_.isEmpty()) {
    QLabel* count = countPill(static_cast<int>(messages_.size()), head);
    count->setObjectName(QStringLiteral("messageCount"));
    row->addWidget(count);
  }
  column->addWidget(head);
  column->addWidget(pageDivider(Qt::Horizontal, panel));
  auto* holder = new QWidget;
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(16, 12, 16, 12);
  holderColumn->addWidget(buildConversationBody(holder));
  // The spinner and the empty note take the panel's remaining height directly. A message list can
  // be longer than the panel, so it gets a scroll area, with the head outside it and still in
  // view.
  if (loading_ || messages_.isEmpty()) {
    column->addWidget(holder, 1);
  } else {
    column->addWidget(scroller(holder), 1);
  }
  return panel;
}

// Has no scroll area of its own, unlike buildMessagesPanel, since it sits inside the claim column,
// which scrolls as a whole.
QWidget* EventDetailScreen::buildInlineMessages() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("inlineMessages"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QLabel* count = nullptr;
  if (!loading_ && !messages_.isEmpty()) {
    count = countPill(static_cast<int>(messages_.size()));
    count->setObjectName(QStringLiteral("messageCount"));
  }
  column->addWidget(cardTitle(PageGlyph::forum, QStringLiteral("Agent Conversation"), box, count));
  column->addWidget(buildConversationBody(box));
  return box;
}

// Waits for the HTTP client, then the session, then its messages. Results are gathered in locals,
// and the members are written after the last wait, once the screen is known to exist still.
QCoro::Task<> EventDetailScreen::loadAgentMessages() {
  // The screen can be destroyed during a wait, and self then turns null. eventId is copied now
  // because it is used after the first wait, when reading event_ could touch a deleted screen.
  QPointer<EventDetailScreen> self(this);
  brenk::ProviderContainer* container = &container_;
  const QString eventId = event_->id;
  QList<brenk::ChatMessage> loaded;
  bool replaced = false;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const brenk::GoAgentRestService service(http);
    QCoro::Task<brenk::AgentSession> opening = service.createSession(brenk::AgentType::build, eventId);
    const brenk::AgentSession session = co_await std::move(opening);
    // A session without messages saves the last request; replaced remains false and messages_ is
    // left as it is.
    if (session.messageCount > 0) {
      QCoro::Task<QList<brenk::AgentMessage>> fetching = service.getMessages(session.sessionId);
      const QList<brenk::AgentMessage> stored = co_await std::move(fetching);
      // One loading time is used for the whole list; no time is taken from the stored messages.
      const brenk::DateTime now = brenk::DateTime::now();
      for (int i = 0; i < stored.size(); ++i) {
        // An empty role counts as the assistant's. The ids below come from the position: agent_0,
        // agent_1 and so on.
        const QString role = stored[i].role.isEmpty() ? QStringLiteral("assistant") : stored[i].role;
        loaded.append(brenk::ChatMessage{QStringLiteral("agent_%1").arg(i), role, stored[i].content, now});
      }
      // Set after the loop, so an exception on the way leaves it false and a half-filled list is
      // not shown.
      replaced = true;
    }
  } catch (...) {
    // Errors from the three steps end here. They are logged and not shown, and the code below
    // still runs, so the spinner goes away after a failure too.
    brenk::logError(QStringLiteral("Failed to load agent messages: ") + brenk::errorText(std::current_exception()));
  }
  // No wait follows this test, so the members can be used from here to the end.
  if (!self) co_return;
  if (replaced) messages_ = loaded;
  // Cleared before rebuild, which reads it; otherwise the spinner would be built again.
  loading_ = false;
  rebuild();
}

QCoro::Task<> EventDetailScreen::createAssessment() {
  if (!event_) co_return;
  QPointer<EventDetailScreen> self(this);
  // The callback holds the QPointer rather than this, so a failure reported after the screen is
  // gone is dropped.
  AssessmentCreationHandler::ErrorCallback onError = [self](const QString& message) {
    if (self) showErrorToast(self, QStringLiteral("Failed to create assessment: ") + message);
  };
  QCoro::Task<> creating = createClaimAssessment(this, container_, routing_, event_, std::move(onError));
  co_await std::move(creating);
}

void EventDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's width counts, not the screen's own, so other parts of the window that take up
  // space do not move the limit.
  const bool narrow = window()->width() < kEventDetailNarrowWidth;
  // Crossing the limit is what triggers a rebuild: 900 to 800 changes nothing, 800 to 700 does.
  // narrow_ starts false, so a screen opened in a narrow window is built wide and rebuilt at a
  // resize event.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  rebuild();
}

}  // namespace kestrova
