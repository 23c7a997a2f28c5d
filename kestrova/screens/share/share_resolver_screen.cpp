/*
 * Takes the reference from a share link and sends the user on to the page it stands for. The
 * screen shows a spinner while resolve() parses the reference into a kind and an id. Public links
 * and reports are routed at once; a record first needs the user's record list, so openRecord()
 * finishes later. Malformed references, unknown records and failed reads all end in refuse(),
 * which leads to the dashboard.
 */
#include "kestrova/screens/share/share_resolver_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/utils/share_ref.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

const QString kShareHome = QStringLiteral("/dashboard");

}  // namespace

ShareResolverScreen::ShareResolverScreen(brenk::ProviderContainer& container, ShellRouting routing, QString ref,
                                         QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)), ref_(std::move(ref)) {
  setObjectName(QStringLiteral("shareResolverScreen"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(pageSpinner(this));
  QPointer<ShareResolverScreen> self(this);
  // Waits for the event loop, so routing does not start inside the constructor while the caller is
  // still creating this screen.
  QTimer::singleShot(0, this, [self] {
    if (self) self->resolve();
  });
}

// The flag is set in the same step that tests it, so a second call returns before it can navigate
// again.
void ShareResolverScreen::resolve() {
  if (std::exchange(resolved_, true)) return;
  brenk::logInfo(QStringLiteral("ShareResolver: resolving ref=") + shareRefForLog(ref_));
  const ShareRefTarget target = parseShareRef(ref_);
  switch (target.kind) {
    case ShareRefTarget::Kind::publicLink:
      brenk::logInfo(QStringLiteral("ShareResolver: public ref arrived in-app — routing home"));
      showInfoToast(this, QStringLiteral("This link opens in the web viewer"));
      routing_.go(kShareHome, {});
      return;
    case ShareRefTarget::Kind::record: openRecord(target.id); return;
    case ShareRefTarget::Kind::report:
      brenk::logInfo(QStringLiteral("ShareResolver: navigating to report ") + shareRefForLog(QStringLiteral("report_") + target.id));
      routing_.go(QStringLiteral("/reports/") + target.id + QStringLiteral("/edit"), {});
      return;
    case ShareRefTarget::Kind::invalid: refuse(target.reason); return;
  }
}

void ShareResolverScreen::openRecord(const QString& id) {
  // The record page shows a record handed to it: the link's id is the record's address or its
  // file id, looked up among the user's records.
  QPointer<ShareResolverScreen> self(this);
  brenk::spawnFor(
      this, container_.future(recordsListProvider),
      [self, id](QList<RecordItem> records) {
        for (const RecordItem& record : records) {
          // A match on either id is enough, and the address is built from the record's own id. A
          // link with "f9" that matches fileId "f9" of record "r1" opens "/records/r1". The first
          // match ends the search.
          if (record.id != id && record.fileId != id) continue;
          brenk::logInfo(QStringLiteral("ShareResolver: navigating to record ") +
                         shareRefForLog(QStringLiteral("record_") + record.id));
          self->routing_.go(QStringLiteral("/records/") + record.id, record);
          return;
        }
        self->refuse(QStringLiteral("record not found among the user's records"));
      },
      [self](std::exception_ptr failure) {
        self->refuse(QStringLiteral("records could not be read: ") + brenk::errorText(failure));
      });
}

// The reason goes to the log only. The user sees the same message for a bad reference, a missing
// record and a failed read.
void ShareResolverScreen::refuse(const QString& reason) {
  brenk::logWarning(QStringLiteral("ShareResolver: invalid ref \"") + shareRefForLog(ref_) + QStringLiteral("\" — ") +
                    reason);
  showErrorToast(this, QStringLiteral("You don't have access to this item"));
  routing_.go(kShareHome, {});
}

void registerShareScreens(ScreenRegistry& registry) {
  registry.add(screens::kShareResolverScreen, [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
    return new ShareResolverScreen(context.container, shellRouting(context.router), match.param(QStringLiteral("ref")));
  });
}

}  // namespace kestrova
