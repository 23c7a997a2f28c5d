/*
 * Builds a popup menu of custom-drawn rows and routes the chosen one to a method of the rate book
 * writer. A local table drives the build: an entry becomes a row widget set into an action, and
 * the action goes into the menu. A left click on the row closes the menu and then triggers the
 * action, whose handler picks the writer's method by the entry's value text. A new entry therefore
 * needs a line in the table and a matching branch in the handler.
 */
#include "kestrova/screens/settings/tabs/rate_book_actions_menu.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/tabs/rate_book_writer.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

// One entry of the actions menu: an icon, the title (in the error colour when destructive) and
// a muted subtitle; a click triggers its action and closes the menu.
class RateBookMenuItem : public QWidget {
 public:
  RateBookMenuItem(char16_t glyph, const QString& title, const QString& subtitle, bool destructive, QAction* action,
                   QMenu* menu)
      : QWidget(menu), action_(action), menu_(menu) {
    const auto& cs = brenk::currentTheme().colorScheme;
    setObjectName(QStringLiteral("rateBookMenuItem"));
    // WA_Hover has the row repainted as the pointer enters and leaves, which the `:hover` rule
    // below depends on.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rateBookMenuItem { border-radius: 6px; } #rateBookMenuItem:hover { background: %1; }")
                      .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.06))));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 16, 6);
    row->setSpacing(12);
    row->addWidget(pageIcon(glyph, destructive ? cs.error : cs.onSurfaceVariant, 20, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(pageText(title, 13, 500, destructive ? cs.error : cs.onSurface, this));
    texts->addWidget(pageText(subtitle, 11, 400, cs.onSurfaceVariant, this));
    row->addLayout(texts, 1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    // Letting go outside the row or with another button does nothing, so a press can be cancelled
    // by dragging off the row.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Closing may delete the menu, if it is set to delete on close, and this row and the action
    // with it. The action is therefore held in a local guarded pointer, and no member is read
    // after close().
    QPointer<QAction> action(action_);
    menu_->close();
    if (action) action->trigger();
  }

 private:
  QAction* action_;
  QMenu* menu_;
};

}  // namespace

QMenu* buildRateBookActionsMenu(RateBookWriter& writer, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("rateBookActionsMenu"));
  QPointer<RateBookWriter> self(&writer);
  struct Item {
    const char* value;
    const char* title;
    const char* subtitle;
    char16_t glyph;
    bool destructive;
  };
  const Item items[] = {
      {"upload_files", "Upload Files", "PDF, DOCX, XLSX, CSV", 0xE2C6, false},
      {"upload_excel", "Upload Excel Template", "Import from .xlsx/.xls template", 0xE2C3, false},
      {"", "", "", 0, false},
      {"download_template", "Download Template", "Get the .xlsx template file", 0xE2C4, false},
      {"export_csv", "Export All to CSV", "Export all rates as .csv", 0xE873, false},
      {"", "", "", 0, false},
      {"delete_all", "Delete All Rates", "Remove all rate book entries", PageGlyph::deleteIcon, true},
  };
  for (const Item& item : items) {
    // An empty value marks a separator, so the seven table lines give five entries and two
    // separators.
    if (!*item.value) {
      menu->addSeparator();
      continue;
    }
    auto* action = new QWidgetAction(menu);
    action->setObjectName(QString::fromLatin1(item.value));
    action->setData(QString::fromLatin1(item.value));
    action->setText(QString::fromLatin1(item.title));
    action->setDefaultWidget(new RateBookMenuItem(item.glyph, QString::fromLatin1(item.title),
                                                  QString::fromLatin1(item.subtitle), item.destructive, action, menu));
    menu->addAction(action);
    // Copied into a string of its own because the handler runs long after the local table is gone.
    const QString value = QString::fromLatin1(item.value);
    // With the writer as context the connection ends when the writer is destroyed, so the menu may
    // outlive it.
    QObject::connect(action, &QAction::triggered, &writer, [self, value] {
      if (!self) return;
      if (value == QLatin1String("upload_files")) brenk::spawn(self->pickAndUploadFiles());
      if (value == QLatin1String("upload_excel")) brenk::spawn(self->uploadRateBook());
      if (value == QLatin1String("download_template")) brenk::spawn(self->downloadTemplate());
      if (value == QLatin1String("export_csv")) brenk::spawn(self->exportAllRatesToCsv());
      if (value == QLatin1String("delete_all")) brenk::spawn(self->deleteAllRates());
    });
  }
  return menu;
}

}  // namespace kestrova
