/*
 * Shows a service's reply to an export in a modal dialog: message, rows of label and value, a
 * collapsible details section, and the buttons. The constructor builds everything once from the
 * reply; infoRow makes each row and records it in rows_, from which the details' rows are moved to
 * detailRows_. fitContent sizes the scrolled part at the end of building and again at each toggle
 * of the details. Links go through launch, and copies through a spawned coroutine that may outlive
 * the dialog.
 */
#include "kestrova/screens/assessments/export/export_success_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/xero.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kSuccessOpenGlyph = 0xE89E;     // open_in_new
constexpr char16_t kSuccessChevronGlyph = 0xE5CC;  // chevron_right
constexpr int kSuccessContentWidth = 500;

// Takes its arguments by value, because the coroutine runs on after the click handler has
// returned. The widget is watched, not owned: if it is gone once the copy is done, the toast is
// left out.
QCoro::Task<> copyExportValue(QPointer<QWidget> context, QString text) {
  QCoro::Task<> copying = copyToClipboard(std::move(text));
  co_await std::move(copying);
  if (context) showInfoToast(context, QStringLiteral("Copied to clipboard"));
}

}  // namespace

QString exportMetadataText(const brenk::Json& value) {
  // A text is taken out directly because dump() would put it in quotes and escape it: "A1" is
  // shown as A1, while true or [1,2] go through dump().
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

QString exportIntegrationName(const QString& serviceKey) {
  if (serviceKey == QLatin1String("fergus")) return QStringLiteral("Fergus");
  if (serviceKey == QLatin1String("xero")) return QStringLiteral("Xero");
  return serviceKey;
}

ExportSuccessDialog::ExportSuccessDialog(QString serviceKey, std::shared_ptr<const brenk::ExportResponse> reply,
                                         QWidget* parent)
    : QDialog(parent), serviceKey_(std::move(serviceKey)), reply_(std::move(reply)) {
  setObjectName(QStringLiteral("exportSuccessDialog"));
  setWindowTitle(QStringLiteral("Export Successful"));
  setModal(true);
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  const QSize host = dialogHostSize(parent);
  // The 48 px are the outer margins of 24 on both sides. A host 1000 px wide gives 500, one of 400
  // gives 352, and one of 200 gives the floor of 240.
  const int contentWidth = std::min(kSuccessContentWidth, std::max(240, host.width() - 48));
  // Two fifths go to the labels, 200 of 500. infoRow reads this, so it is set before the first row
  // is made.
  labelWidth_ = (contentWidth * 2) / 5;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 16);
  outer->setSpacing(16);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  titleRow->addWidget(pageIcon(PageGlyph::checkCircle, toastColors(ToastKind::success).fill, 28, this));
  auto* title = pageText(QStringLiteral("Export Successful"), 20, QFont::Bold, cs.onSurface, this);
  title->setObjectName(QStringLiteral("dialogTitle"));
  titleRow->addWidget(title, 1);
  outer->addLayout(titleRow);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content_ = content;
  scroll_ = scroll;
  content->setFixedWidth(contentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  // A null reply is accepted: the message is then empty, and the rows, details and Open button are
  // left out.
  const QString message = reply_ ? reply_->message : QString();
  auto* messageLabel = pageText(message, 14, QFont::Normal, cs.onSurface, content);
  messageLabel->setObjectName(QStringLiteral("exportMessage"));
  messageLabel->setWordWrap(true);
  column->addWidget(messageLabel);

  if (reply_ && reply_->externalUrl) {
    column->addWidget(infoRow(QStringLiteral("View in ") + exportIntegrationName(serviceKey_), *reply_->externalUrl,
                              false, *reply_->externalUrl));
  }
  if (serviceKey_ == QLatin1String("fergus")) {
    if (const auto* fergus = dynamic_cast<const brenk::FergusExportResponse*>(reply_.get())) {
      if (fergus->fergusJobId) column->addWidget(infoRow(QStringLiteral("Fergus Job ID"), *fergus->fergusJobId, true));
      if (fergus->fergusQuoteId) {
        column->addWidget(infoRow(QStringLiteral("Fergus Quote ID"), *fergus->fergusQuoteId, true));
      }
    }
  }
  if (serviceKey_ == QLatin1String("xero")) {
    if (const auto* xero = dynamic_cast<const brenk::XeroExportResponse*>(reply_.get())) {
      if (xero->xeroQuoteId) column->addWidget(infoRow(QStringLiteral("Xero Quote ID"), *xero->xeroQuoteId, true));
      if (xero->quoteNumber) column->addWidget(infoRow(QStringLiteral("Quote Number"), *xero->quoteNumber, true));
    }
  }
  if (reply_ && reply_->metadata.is_object() && !reply_->metadata.empty()) {
    detailsToggle_ = new QToolButton(content);
    detailsToggle_->setObjectName(QStringLiteral("additionalDetailsToggle"));
    detailsToggle_->setText(QStringLiteral("Additional Details"));
    detailsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    detailsToggle_->setCheckable(true);
    detailsToggle_->setCursor(Qt::PointingHandCursor);
    detailsToggle_->setIcon(brenk::iconFontIcon(kSuccessChevronGlyph, cs.onSurfaceVariant, 20));
    detailsToggle_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; font-weight: 600; "
                                                 "color: %1; padding: 6px 0; }")
                                      .arg(brenk::cssColor(cs.onSurface)));
    column->addWidget(detailsToggle_);
    details_ = new QWidget(content);
    details_->setObjectName(QStringLiteral("additionalDetails"));
    auto* detailColumn = new QVBoxLayout(details_);
    detailColumn->setContentsMargins(8, 0, 0, 0);
    detailColumn->setSpacing(8);
    for (auto it = reply_->metadata.begin(); it != reply_->metadata.end(); ++it) {
      const QString label = QString::fromStdString(it.key());
      const QString value = exportMetadataText(it.value());
      // The index at which infoRow will append. With two rows above, the new one lands at 2 and
      // takeAt(2) moves it out again, so rows_ keeps just the rows above the details.
      const qsizetype before = rows_.size();
      detailColumn->addWidget(infoRow(label, value, true));
      // infoRow records every row; the details keep their own list.
      detailRows_ << rows_.takeAt(before);
    }
    // Hidden before the first fitContent, so that the dialog opens at its collapsed height.
    details_->setVisible(false);
    column->addWidget(details_);
    connect(detailsToggle_, &QToolButton::toggled, this, [this](bool open) {
      details_->setVisible(open);
      detailsToggle_->setIcon(brenk::iconFontIcon(open ? PageGlyph::expandMore : kSuccessChevronGlyph,
                                                  brenk::currentTheme().colorScheme.onSurfaceVariant, 20));
      fitContent();
    });
  }
  column->addStretch(1);
  scroll->setWidget(content);
  scroll->setFixedWidth(contentWidth + 2);
  // A host 800 px high allows 580; below 340 the floor of 120 applies. fitContent reads the value,
  // so it is set first.
  maxContentHeight_ = std::max(120, host.height() - 220);
  fitContent();
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addStretch(1);
  if (reply_ && reply_->externalUrl) {
    open_ = pageButton(QStringLiteral("Open"), "outlined", kSuccessOpenGlyph, this);
    open_->setObjectName(QStringLiteral("exportOpenButton"));
    const QString address = *reply_->externalUrl;
    connect(open_, &QPushButton::clicked, this, [this, address] { launch(address); });
    actions->addWidget(open_);
  }
  close_ = pageButton(QStringLiteral("Close"), "filled", 0, this);
  close_->setObjectName(QStringLiteral("exportCloseButton"));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close_);
  outer->addLayout(actions);
  // Buttons in a QDialog are auto-default, so Enter could press one. The loop comes after the last
  // button is made so that it reaches them all.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

ExportSuccessDialog* ExportSuccessDialog::openFor(QWidget* context, QString serviceKey,
                                               std::shared_ptr<const brenk::ExportResponse> reply) {
  QWidget* host = context ? context->window() : nullptr;
  auto* dialog = new ExportSuccessDialog(std::move(serviceKey), std::move(reply), host);
  // The dialog deletes itself when closed, so the returned pointer is good only until then. open()
  // does not block; the caller gets the dialog while it is showing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->QDialog::open();
  return dialog;
}

// Needs content_, scroll_ and maxContentHeight_ set. With a limit of 580, content of 300 gives a
// minimum of 304, and content of 900 gives 580 and scrolls. The last call then resizes the dialog
// to match.
void ExportSuccessDialog::fitContent() {
  content_->adjustSize();
  scroll_->setMinimumHeight(std::min(content_->sizeHint().height() + 4, maxContentHeight_));
  adjustSize();
}

// isHidden() looks at the section's own state; isVisible() would be false as long as the dialog
// itself is not shown.
bool ExportSuccessDialog::detailsExpanded() const { return details_ && !details_->isHidden(); }

QToolButton* ExportSuccessDialog::copyButton(const QString& label) const {
  for (QToolButton* button : findChildren<QToolButton*>(QStringLiteral("copyValue"))) {
    if (button->property("rowLabel").toString() == label) return button;
  }
  return nullptr;
}

// Records the row with its full value even when the shown text is cut. The widget has no parent
// yet; the layout the caller adds it to takes it over, so the result must be added to one.
QWidget* ExportSuccessDialog::infoRow(const QString& label, const QString& value, bool copyable, const QString& link) {
  const auto& cs = brenk::currentTheme().colorScheme;
  rows_ << Row{label, value};
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("exportInfoRow"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* name = pageText(label, 12, QFont::Medium, cs.onSurfaceVariant, row);
  name->setWordWrap(true);
  name->setFixedWidth(labelWidth_ - 8);
  line->addWidget(name, 0, Qt::AlignTop);
  auto* text = new QLabel(row);
  text->setObjectName(QStringLiteral("exportInfoValue"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // At most two lines, cut with an ellipsis.
  const QFontMetrics metrics(text->font());
  const int twoLines = metrics.lineSpacing() * 2;
  text->setMaximumHeight(twoLines + 2);
  // 500 * 3 / 5 is 300; a copyable row gives up 36 of it, leaving 264. A value wider than 528 is
  // then cut to 520.
  const int valueWidth = (kSuccessContentWidth * 3) / 5 - (copyable ? 36 : 0);
  QString shown = value;
  if (metrics.horizontalAdvance(value) > valueWidth * 2) shown = metrics.elidedText(value, Qt::ElideRight, valueWidth * 2 - 8);
  if (!link.isEmpty()) {
    text->setObjectName(QStringLiteral("exportLink"));
    text->setTextFormat(Qt::RichText);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt must not open the address itself; the click arrives as linkActivated and goes through
    // launch.
    text->setOpenExternalLinks(false);
    // Address and text are escaped so that a quote or < in them cannot end the tag. All three go
    // into one arg() call: with chained calls a %2F in the address would be read as place marker
    // %2.
    text->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
                      .arg(link.toHtmlEscaped(), brenk::cssColor(cs.primary), shown.toHtmlEscaped()));
    text->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; }"));
    connect(text, &QLabel::linkActivated, this, [this, link](const QString&) { launch(link); });
  } else {
    // Set explicitly, because QLabel's automatic format would render a value that looks like HTML
    // as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setText(shown);
    text->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(brenk::cssColor(cs.onSurface)));
  }
  line->addWidget(text, 1, Qt::AlignTop);
  if (copyable) {
    auto* copy = pageIconButton(PageGlyph::copy, QStringLiteral("Copy"), cs.onSurfaceVariant, 16, row);
    copy->setObjectName(QStringLiteral("copyValue"));
    copy->setProperty("rowLabel", label);
    // The copy may finish after the dialog is deleted, hence the guarded pointer. The lambda holds
    // the full value, not the cut text.
    QPointer<QWidget> self(this);
    connect(copy, &QToolButton::clicked, this, [self, value] { brenk::spawn(copyExportValue(self, value)); });
    line->addWidget(copy, 0, Qt::AlignTop);
  }
  return row;
}

void ExportSuccessDialog::launch(const QString& address) {
  // Only a web address is handed to the browser; anything else does nothing.
  (void)brenk::openContentLink(QUrl(address));
}

}  // namespace kestrova
