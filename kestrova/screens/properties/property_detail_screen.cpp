/*
 * Shows one property record in five tabs and arranges them in one of two frames: a shared header
 * over a tab switcher on wide windows, or a bottom bar with a header inside each page on narrow
 * ones. A theme change, a crossing of the width limit and a freshly loaded record all lead to
 * rebuild(), which makes the tabs anew around the current property_ and opens currentTab_ again.
 * The tabs report back through callbacks guarded by a QPointer, because dialogs and coroutines can
 * outlast the screen. The app bar actions are published under route_, by which the destructor
 * recognises them as its own.
 */
#include "kestrova/screens/properties/property_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/add_contact_dialog.h"
#include "kestrova/screens/properties/assessment_history_tab.h"
#include "kestrova/screens/properties/delete_property_dialog.h"
#include "kestrova/screens/properties/edit_property_dialog.h"
#include "kestrova/screens/properties/property_contacts_tab.h"
#include "kestrova/screens/properties/properties_tab_switcher.h"
#include "kestrova/screens/properties/property_details_tab.h"
#include "kestrova/screens/properties/property_documents_tab.h"
#include "kestrova/screens/properties/property_header.h"
#include "kestrova/screens/properties/property_team_tab.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/properties/property_detail_rules.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Bounds the loops in rebuild() and the range check in selectTab(). A further tab needs its own
// case in buildTab(), where the default branch returns the team page, and a further glyph below.
constexpr int kDetailTabCount = 5;
// Read by tab index, so the order must follow buildTab(): 0 details, 1 contacts, 2 assessments, 3
// documents, 4 team.
constexpr char16_t kDetailTabGlyphs[] = {PageGlyph::info, PageGlyph::person, PageGlyph::assessment,
                                         PageGlyph::description, 0xE7EF /* group */};

// One entry of the narrow bottom bar: a small icon over its label, the selected one on a
// primary tint with its label bold in the primary colour.
class DetailBottomTab : public QAbstractButton {
 public:
  // The selected state given here is just the starting one; selectTab() changes it later through
  // setChecked(), without a new button being made.
  DetailBottomTab(char16_t glyph, const QString& label, bool selected, QWidget* parent)
      : QAbstractButton(parent), glyph_(glyph) {
    setText(label);
    setObjectName(QStringLiteral("propertyDetailBottomTab"));
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
  }
  QSize sizeHint() const override { return {64, 56}; }

 protected:
  // QAbstractButton draws nothing of its own, so tint, icon and label are all painted here. In the
  // minimum height of 56 pixels the icon takes 9 to 29 and the label 32 to 50. The theme is read
  // on each paint, not stored in the button.
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(faded(cs.primary, 0.1));
      p.drawRoundedRect(box, 10, 10);
    }
    const QColor ink = isChecked() ? cs.primary : cs.onSurfaceVariant;
    brenk::iconFontIcon(glyph_, ink, 20).paint(&p, QRect(width() / 2 - 10, 9, 20, 20));
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(isChecked() ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(0, 32, width(), 18), Qt::AlignCenter, text());
  }

 private:
  char16_t glyph_;
};

}  // namespace

PropertyDetailScreen::PropertyDetailScreen(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                           ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), property_(std::move(property)), routing_(std::move(routing)) {
  setObjectName(QStringLiteral("propertyDetailScreen"));
  // Taken from the member, since the parameter was moved from in the initializer list; the
  // property must not be null. The destructor compares this string with the published route to see
  // whose actions are on show.
  route_ = QStringLiteral("/properties/") + property_->id;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The host and its layout last as long as the screen; rebuild() replaces just the frame inside
  // it.
  frameHost_ = new QWidget(this);
  new QVBoxLayout(frameHost_);
  frameHost_->layout()->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frameHost_);
  // The screen has no useful width of its own yet, so the first frame follows the parent's window.
  // Without a parent the wide frame is built, and resizeEvent() switches it if the window turns
  // out narrow.
  if (parent && parent->window()) compact_ = isMobileWidth(parent->window()->width());
  // The new location itself is not looked at: a change merely prompts another publishing under
  // this page's own route_.
  routeWatch_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { publishActions(); });
  // Style sheets and label colours are fixed when the widgets are made, so new colours need a new
  // frame.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { rebuild(); });
  rebuild();
}

PropertyDetailScreen::~PropertyDetailScreen() {
  // Leaving the page takes its actions away, unless another page has published its own since.
  PageActions& actions = container_.notifier(pageActionsProvider);
  if (actions.state().route == route_) actions.clearActions();
}

// Makes the header, the pages and the tab controls from scratch. What the old tabs held
// themselves, such as a field in the middle of editing, does not carry over; property_,
// currentTab_ and compact_ do.
void PropertyDetailScreen::rebuild() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*frameHost_, frame_, 0);
  // These lists hold plain pointers into the old frame, so they are emptied before being filled
  // again. page(), header() and selectTab() count on them matching the frame on show.
  tabButtons_.clear();
  pageWidgets_.clear();
  headers_.clear();
  pages_ = new QStackedWidget;
  pages_->setObjectName(QStringLiteral("propertyDetailPages"));
  // The five pages are built at once and in index order, so the stack and pageWidgets_ can both be
  // read with the tab index.
  for (int i = 0; i < kDetailTabCount; ++i) {
    QWidget* content = buildTab(i);
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page is resized to the width of the scroll area, so its content has to fit in width and
    // just the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("propertyDetailPage"));
    auto* pageColumn = new QVBoxLayout(inner);
    pageColumn->setContentsMargins(compact_ ? 16 : 0, compact_ ? 16 : 4, compact_ ? 16 : 4, 16);
    pageColumn->setSpacing(16);
    // A narrow page scrolls together with its header, so each needs one of its own. headers_ then
    // holds five entries by tab index, against a single one in the wide frame.
    if (compact_) {
      auto* header = new PropertyHeader(container_, property_, true, inner);
      headers_ << header;
      pageColumn->addWidget(header);
    }
    content->setParent(inner);
    pageColumn->addWidget(content);
    scroll->setWidget(inner);
    pages_->addWidget(scroll);
    pageWidgets_ << content;
  }
  pages_->setCurrentIndex(currentTab_);
  // The switcher takes a bare callback with no context object to disconnect it, so the guard has
  // to tell whether the screen still exists.
  QPointer<PropertyDetailScreen> self(this);
  if (compact_) {
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(pages_, 1);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("propertyDetailBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#propertyDetailBottomBar { background: %1; border-top: 1px solid %2; }")
                           .arg(cssColor(cs.surface), cssColor(cs.outlineVariant)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    for (int i = 0; i < kDetailTabCount; ++i) {
      auto* tab = new DetailBottomTab(kDetailTabGlyphs[i], properties::propertyDetailTabLabel(i, true), i == currentTab_, bar);
      connect(tab, &QAbstractButton::clicked, this, [self, i] {
        if (self) self->selectTab(i);
      });
      row->addWidget(tab, 1);
      tabButtons_ << tab;
    }
    pageColumn->addWidget(bar);
    column->addWidget(page);
  } else {
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);
    auto* header = new PropertyHeader(container_, property_, false, content);
    headers_ << header;
    contentColumn->addWidget(header);
    QStringList labels;
    for (int i = 0; i < kDetailTabCount; ++i) labels << properties::propertyDetailTabLabel(i, false);
    auto* switcher = new PropertiesTabSwitcher(labels, currentTab_, false, [self](int i) {
      if (self) self->selectTab(i);
    }, content);
    switcher->setObjectName(QStringLiteral("propertyDetailTabSwitcher"));
    // The switcher's buttons go into the same list as those of the bottom bar, so selectTab() and
    // tabLabels() need not know which frame is on show.
    for (int i = 0; i < kDetailTabCount; ++i) tabButtons_ << switcher->button(i);
    contentColumn->addWidget(switcher);
    contentColumn->addWidget(pages_, 1);
    column->addWidget(new ContentLayout(content, std::nullopt, frame_));
  }
  // The delete action depends on compact_, so a new frame also needs a new list of actions.
  publishActions();
}

// Returns the page for an index without a parent; rebuild() places it in its scroll area. Tabs are
// handed the shared pointer, so a change one makes in the record reaches the others' data, whereas
// a replaced property_ needs new tabs.
QWidget* PropertyDetailScreen::buildTab(int index) {
  QPointer<PropertyDetailScreen> self(this);
  switch (index) {
    case 0: return new PropertyDetailsTab(container_, property_);
    case 1:
      return new ContactsTab(
          container_, property_, [self] { if (self) self->addContact(); },
          [self](ContactsTab::Refresh refresh) {
            // Keeps the reload operation of the contacts tab for addContact(). When a rebuilt tab
            // registers, its operation takes the place of the old one.
            if (self) self->contactsRefresh_ = std::move(refresh);
          });
    case 2: {
      AssessmentHistoryTab::Actions actions;
      // The refresh ends in rebuild(), so the history tab that reported the new assessment is
      // itself replaced.
      actions.assessmentCreated = [self] {
        if (self) brenk::spawn(self->refreshProperty());
      };
      actions.viewDetails = [self](const std::shared_ptr<brenk::Assessment>& assessment) {
        if (self) self->viewAssessment(assessment);
      };
      actions.viewReport = [self](const std::shared_ptr<brenk::Assessment>& assessment) {
        if (!self) return;
        showInfoToast(self, QStringLiteral("View report for \"%1\" functionality coming soon!")
                                .arg(assessment->name.value_or(QStringLiteral("Untitled Assessment"))));
      };
      return new AssessmentHistoryTab(container_, property_, compact_, std::move(actions), routing_.navigation());
    }
    case 3:
      return new PropertyDocumentsTab(
          container_, property_, compact_,
          [self](const std::shared_ptr<brenk::S3Object>& document) {
            if (self) {
              showInfoToast(self, QStringLiteral("View ") + properties::documentFileName(*document) +
                                      QStringLiteral(" functionality coming soon!"));
            }
          },
          [self](const std::shared_ptr<brenk::S3Object>& document) {
            if (self) brenk::spawn(self->downloadDocument(document));
          });
    default: return new PropertyTeamTab(container_, property_);
  }
}

// open() returns at once and the dialog deletes itself on closing. Its parent is the window, not
// this screen, so it may still be open when the screen has gone; hence the guard in the callback.
void PropertyDetailScreen::addContact() {
  QPointer<PropertyDetailScreen> self(this);
  auto* dialog = new AddContactDialog(container_, property_, [self] {
    if (self && self->contactsRefresh_) brenk::spawn(self->contactsRefresh_());
  }, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// Both frames change tabs through here. An index outside 0 to 4 is ignored and leaves the current
// tab as it is.
void PropertyDetailScreen::selectTab(int index) {
  if (index < 0 || index >= kDetailTabCount) return;
  // Compared before currentTab_ is overwritten: pressing the tab already on show must not load its
  // people again.
  const bool switched = index != currentTab_;
  currentTab_ = index;
  // The contacts and the team are the same people: a tab loads them anew whenever it is shown
  // (unless its load is still under way), so a person added on one shows on the other.
  if (switched) {
    // The cast gives null for a page of another class, so at most one of the two loads below is
    // started.
    auto* team = qobject_cast<PropertyTeamTab*>(page(index));
    if (team && !team->isLoading()) brenk::spawn(team->loadPropertyUsers());
    auto* contacts = qobject_cast<ContactsTab*>(page(index));
    if (contacts && !contacts->isLoading()) brenk::spawn(contacts->loadPropertyUsers());
  }
  pages_->setCurrentIndex(index);
  for (int i = 0; i < tabButtons_.size(); ++i) {
    // A click on a checkable button toggles it before this runs. Setting the whole row turns the
    // previous tab off and also turns the current one on again if the user pressed it twice.
    if (tabButtons_[i]) tabButtons_[i]->setChecked(i == index);
  }
}

QStringList PropertyDetailScreen::tabLabels() const {
  QStringList out;
  for (QAbstractButton* b : tabButtons_) out << (b ? b->text() : QString());
  return out;
}

// An index outside the list gives a null pointer, so callers have to check the result.
QWidget* PropertyDetailScreen::page(int index) const { return pageWidgets_.value(index); }

// The header belongs to the frame on show, so the pointer must not be kept across a rebuild().
PropertyHeader* PropertyDetailScreen::header() const {
  if (headers_.isEmpty()) return nullptr;
  return compact_ ? headers_.value(currentTab_) : headers_.front();
}

// Puts the list together anew on each call. The callbacks read property_ when pressed, not when
// published, so after a refresh they open their dialogs with the new record.
void PropertyDetailScreen::publishActions() {
  QPointer<PropertyDetailScreen> self(this);
  QList<PageAction> actions;
  PageAction edit;
  edit.glyph = PageGlyph::edit;
  edit.tooltip = QStringLiteral("Edit property");
  edit.onPressed = [self] {
    if (self) EditPropertyDialog::open(self->container_, self->property_, self);
  };
  actions << edit;
  if (!compact_) {
    PageAction remove;
    remove.glyph = PageGlyph::deleteIcon;
    remove.tooltip = QStringLiteral("Delete property");
    remove.onPressed = [self] {
      if (self) DeletePropertyDialog::open(self->container_, self->property_, self);
    };
    actions << remove;
  }
  publishPageActions(container_, this, route_, std::move(actions));
}

// Does nothing without an assessment or a push function. The record is handed over along with its
// location.
void PropertyDetailScreen::viewAssessment(const std::shared_ptr<brenk::Assessment>& assessment) {
  if (!assessment || !routing_.push) return;
  routing_.push(properties::assessmentLocation(*assessment), assessment);
}

// Replaces the record with the one now stored at the service. If that fails, the old record and
// its tabs stay on show and the user gets a toast.
QCoro::Task<> PropertyDetailScreen::refreshProperty() {
  QPointer<PropertyDetailScreen> self(this);
  // Id and container are taken before the first wait, because the screen may be deleted while the
  // request runs and its members must not be read until self has been checked.
  brenk::ProviderContainer* container = &container_;
  const QString id = property_->id;
  std::exception_ptr failure;
  std::shared_ptr<brenk::Property> fresh;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const PropertiesApi api(http);
    QCoro::Task<brenk::Property> loading = api.get(id);
    fresh = std::make_shared<brenk::Property>(co_await std::move(loading));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Logged even if the screen has gone; just the toast needs it.
    brenk::logError(QStringLiteral("Failed to refresh property: ") + brenk::errorText(failure));
    if (self) showErrorToast(self, QStringLiteral("Failed to refresh property"));
    co_return;
  }
  if (!self) co_return;
  // Assigned before rebuild(), as the new header and tabs copy the pointer while they are being
  // made.
  property_ = fresh;
  rebuild();
}

// Loads the document, reads its bytes and then offers them for saving. The document must not be
// null, since its name is read before the first wait. When saving returns false without an error,
// no closing toast appears.
QCoro::Task<> PropertyDetailScreen::downloadDocument(std::shared_ptr<brenk::S3Object> document) {
  QPointer<PropertyDetailScreen> self(this);
  const QString name = properties::documentFileName(*document);
  showInfoToast(this, QStringLiteral("Downloading ") + name + QStringLiteral("..."));
  std::exception_ptr failure;
  bool written = false;
  try {
    QCoro::Task<> loading = brenk::DocumentDownloadService::downloadDocument(document);
    co_await std::move(loading);
    QCoro::Task<QByteArray> reading = document->getBinary();
    const QByteArray bytes = co_await std::move(reading);
    // Loading goes on if the user leaves the page, but the save step is not started any more.
    if (self) {
      // The bytes are in memory: the user picks where they go.
      QCoro::Task<bool> saving = brenk::triggerBrowserDownload(bytes, name);
      written = co_await std::move(saving);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to download document: ") + brenk::errorText(failure));
  } else if (written) {
    showSuccessToast(this, name + QStringLiteral(" downloaded successfully"));
  }
}

// Measures the window, not the screen, which may be narrower. A rebuild loses what the tabs hold,
// so it happens just when the limit is crossed: with a limit of 768, going from 900 to 800 keeps
// the frame, going on to 700 replaces it.
void PropertyDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool compact = isMobileWidth(window()->width());
  if (compact == compact_) return;
  compact_ = compact;
  rebuild();
}

}  // namespace kestrova
