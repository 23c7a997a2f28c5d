/*
 * Builds the window that explains how to set up the Fergus integration. The static text in
 * sections() is turned into widgets by buildHelpSection() and stacked in a scroll area between a
 * fixed header and footer, with a support box after the last section. open() is the way in, since
 * the constructor is private: it creates the dialog, marks it to delete itself on close and shows
 * it without waiting for an answer. Colours and size are read once during construction, so a
 * dialog that is already open keeps the ones it started with.
 */
#include "kestrova/screens/settings/widgets/integration_cards/fergus_help_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kHelpDialogGlyph = 0xE887;
constexpr int kHelpDialogMaxWidth = 600;

// One section: the title in the primary colour, its description, its numbered steps.
QWidget* buildHelpSection(const FergusHelpDialog::Section& section, QWidget* parent) {
  // The theme is read while the section is being built, and its colours are passed on to the
  // labels as plain values.
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("fergusHelpSection"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(pageText(section.title, 15, 700, cs.primary, box));
  // An empty description adds no label, so no blank gap appears under the title. The
  // Troubleshooting section takes this path and goes straight from its title to its steps.
  if (!section.description.isEmpty()) {
    auto* text = pageText(section.description, 13, 400, cs.onSurface, box);
    text->setWordWrap(true);
    column->addWidget(text);
  }
  // Numbers come from the position in the list, so the texts in sections() must not carry their
  // own: the first entry becomes "1. Log in to your Fergus account". An empty step list adds
  // nothing.
  for (int i = 0; i < section.steps.size(); ++i) {
    auto* step = pageText(QString::number(i + 1) + QStringLiteral(". ") + section.steps[i], 13, 400, cs.onSurface, box);
    step->setObjectName(QStringLiteral("fergusHelpStep"));
    step->setWordWrap(true);
    // The left margin of 16 indents the step under its section title, and wrapped lines keep the
    // same indent because it belongs to the whole label.
    step->setContentsMargins(16, 0, 0, 0);
    column->addWidget(step);
  }
  return box;
}

}  // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid. The order here is the order on screen. Texts are plain literals and are
// not passed through tr().
const QList<FergusHelpDialog::Section>& FergusHelpDialog::sections() {
  static const QList<Section> list{
      {QStringLiteral("Overview"),
       QStringLiteral("Connect your Fergus account to sync jobs, customers, and sites with Kestrova. This integration "
                      "allows you to create assessments from Fergus jobs and sync data between both platforms."),
       {}},
      {QStringLiteral("Step 1: Obtain API Token"),
       QStringLiteral("You need to obtain your Fergus API token to enable the integration."),
       {QStringLiteral("Log in to your Fergus account"), QStringLiteral("Navigate to Integration Centre"),
        QStringLiteral("Click on \"Fergus API\""), QStringLiteral("Click \"Generate PAT\" to generate an access token"),
        QStringLiteral("Copy the generated token"),
        QStringLiteral("Store this token securely - you will need it for the integration")}},
      {QStringLiteral("Step 2: Enter API Token"),
       QStringLiteral("Paste the API token you obtained from Fergus into the API Token field."),
       {}},
      {QStringLiteral("Step 3: Test Connection"),
       QStringLiteral("Click the \"Test Connection\" button to verify that Kestrova can communicate with your Fergus "
                      "account. A successful test ensures your credentials are correct."),
       {}},
      {QStringLiteral("Step 4: Save Settings"),
       QStringLiteral("Once the test is successful, click \"Save Settings\" to store your integration configuration. "
                      "Your Fergus integration is now active!"),
       {}},
      {QStringLiteral("Using the Integration"),
       QStringLiteral("When exporting assessments to Fergus, you will be able to search and select customers and sites "
                      "from your Fergus account directly within Kestrova."),
       {}},
      {QStringLiteral("Troubleshooting"),
       QString(),
       {QStringLiteral("Connection Failed: Verify your API token is correct and has not expired"),
        QStringLiteral("Permission Denied: Ensure your Fergus account has API access enabled"),
        QStringLiteral("Invalid IDs: Double-check customer, site, and sales account IDs in Fergus"),
        QStringLiteral("Rate Limiting: If you encounter rate limits, wait a few minutes before trying again")}},
  };
  return list;
}

// A null context gives a dialog without a parent. The returned pointer is valid only until the
// dialog closes, because closing deletes it; a caller that keeps it longer needs a QPointer.
FergusHelpDialog* FergusHelpDialog::open(QWidget* context) {
  auto* dialog = new FergusHelpDialog(context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The static open() of this class hides the one in QDialog, so the base call has to be
  // qualified. It shows the dialog as window modal and returns at once, without a nested event
  // loop.
  dialog->QDialog::open();
  return dialog;
}

// Lays out three rows: the header, the scrolling body and the footer. Only the body stretches, so
// the title and the Close button stay in view whatever the length of the help text.
FergusHelpDialog::FergusHelpDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fergusHelpDialog"));
  setWindowTitle(QStringLiteral("Fergus Integration Setup"));
  const auto& cs = brenk::currentTheme().colorScheme;
  const QSize host = dialogHostSize(parent);
  // The width leaves 16 pixels on either side of the host but stays between 320 and 600. A host
  // 1280 wide gives 600, one of 500 gives 468, and one of 300 gives 320, which is then wider than
  // the host.
  setFixedWidth(std::min(kHelpDialogMaxWidth, std::max(320, host.width() - 32)));
  // The height is only a starting value that the user can change, unlike the fixed width. A host
  // 900 high gives 640, one of 500 gives 436 and one of 400 gives 360. width() already returns the
  // value fixed on the line before.
  resize(width(), std::min(640, std::max(360, host.height() - 64)));
  setStyleSheet(QStringLiteral("#fergusHelpDialog { background: %1; }").arg(brenk::cssColor(cs.surface)));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(pageIcon(kHelpDialogGlyph, cs.primary, 24, this));
  header->addWidget(pageText(QStringLiteral("Fergus Integration Setup"), 18, 700, cs.onSurface, this), 1);
  auto* close = closeButton(this);
  // The header button rejects and the footer button accepts. Both end in QDialog::done(), which
  // also triggers the deletion set up in open().
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  column->addLayout(header);

  // No parent is needed here, because setWidget() below hands the body over to the scroll area.
  auto* body = new QWidget;
  auto* sectionsColumn = new QVBoxLayout(body);
  sectionsColumn->setContentsMargins(0, 0, 8, 0);
  sectionsColumn->setSpacing(18);
  for (const auto& section : sections()) sectionsColumn->addWidget(buildHelpSection(section, body));

  auto* needHelp = new QFrame(body);
  needHelp->setObjectName(QStringLiteral("fergusNeedHelp"));
  // The rule names the frame by its object name. Without that selector the border and background
  // would also reach the labels inside it.
  needHelp->setStyleSheet(QStringLiteral("#fergusNeedHelp { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.08)),
                                   brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.3))));
  auto* helpRow = new QHBoxLayout(needHelp);
  helpRow->setContentsMargins(12, 12, 12, 12);
  helpRow->setSpacing(10);
  helpRow->addWidget(pageIcon(PageGlyph::info, cs.primary, 22, needHelp), 0, Qt::AlignTop);
  auto* helpText = new QVBoxLayout;
  helpText->addWidget(pageText(QStringLiteral("Need Help?"), 14, 700, cs.onSurface, needHelp));
  auto* line = pageText(QStringLiteral("For detailed API documentation, visit the Fergus developer portal or contact "
                                       "Fergus support."),
                        13, 400, cs.onSurface, needHelp);
  line->setWordWrap(true);
  helpText->addWidget(line);
  auto* link = new QPushButton(QStringLiteral("Visit Fergus Support"), needHelp);
  link->setObjectName(QStringLiteral("fergusSupportLink"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none; padding: 0;"
                                     " background: transparent; text-align: left; }")
                          .arg(brenk::cssColor(cs.primary)));
  // The dialog stays open after the link is clicked, so the steps can still be read beside the
  // browser.
  connect(link, &QPushButton::clicked, this,
          [] { externalBrowser().openUrl(fergusSupportUrl()); });
  helpText->addWidget(link, 0, Qt::AlignLeft);
  helpRow->addLayout(helpText, 1);
  sectionsColumn->addWidget(needHelp);
  // The stretch takes up spare height when the viewport is taller than the text, which keeps the
  // sections packed at the top.
  sectionsColumn->addStretch(1);

  auto* scroll = new QScrollArea(this);
  // The body follows the width of the viewport, so the labels wrap to fit. This matters because
  // the horizontal scroll bar is switched off and wider text could not be reached.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  auto* done = pageButton(QStringLiteral("Close"), "text", 0, this);
  done->setObjectName(QStringLiteral("fergusHelpClose"));
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  footer->addWidget(done);
  column->addLayout(footer);
}

}  // namespace kestrova
