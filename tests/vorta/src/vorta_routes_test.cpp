/*
 * Checks the table of routes the module builds, and the sign-in page that comes out of it. The
 * first tests work on plain data: resolved paths, patterns and their order, parent indexes,
 * element keys and the screen chosen for a preview. The last one builds the login route as a
 * widget and inspects its labels, the pixels of its logo and its taglines. Each test that builds
 * the routes creates a guard first, because building them replaces factories shared by the whole
 * run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/theme_scope.h"
#include "tests/brenk_common/providers/session_test_support.h"
#include "tests/vorta/src/installed_views_guard.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/vorta_login_screen.h"
#include "vorta/src/vorta_routes.h"

namespace {

using vorta::VortaConfig;

QStringList patternsOf(const QList<vorta::VortaRoute>& routes) {
  QStringList out;
  for (const vorta::VortaRoute& route : routes) out << route.def.pattern;
  return out;
}

TEST(VortaRoutes, ResolveForBothBasePaths) {
  // The root path is the special case: "/" under "/vorta" resolves to "/vorta" with no trailing
  // slash, yet stays "/" when the base is empty. Other paths are appended to the base, so "/today"
  // becomes "/vorta/today".
  struct Case {
    const char* base;
    const char* path;
    const char* resolved;
  } cases[] = {
      {"", "/", "/"}, {"", "/today", "/today"}, {"/vorta", "/", "/vorta"}, {"/vorta", "/today", "/vorta/today"},
  };
  for (const Case& c : cases) {
    VortaConfig config;
    config.basePath = QString::fromLatin1(c.base);
    EXPECT_EQ(config.resolve(QString::fromLatin1(c.path)), QString::fromLatin1(c.resolved)) << c.base << c.path;
  }
}

TEST(VortaRoutes, EmbeddedTableIsOneShellRouteWithTheIssueUnderTheProject) {
  VortaConfig config{QStringLiteral("/vorta"), true, {}};
  const vortatest::InstalledViewsGuard views;
  const vorta::VortaRoutes routes = vorta::buildVortaRoutes(config);
  EXPECT_TRUE(routes.outsideShell.isEmpty());
  const QList<vorta::VortaRoute>& pages = routes.shell.children;
  EXPECT_EQ(patternsOf(pages), (QStringList{"/vorta/today", "/vorta/my-tasks", "/vorta/projects", "/vorta/file-preview",
                                            "/vorta/projects/:id", "/vorta/projects/:id/issues/:issueId"}));
  for (int i = 0; i < pages.size(); ++i) {
    // parent is an index into this same list: the issue page at 5 hangs under the project page at
    // 4, and -1 means no parent. Adding or moving a page shifts these numbers, so order and
    // indexes have to change together.
    EXPECT_EQ(pages[i].def.parent, i == 5 ? 4 : -1) << pages[i].def.pattern.toStdString();
    EXPECT_TRUE(pages[i].build) << pages[i].def.pattern.toStdString();
  }
  ASSERT_TRUE(routes.shell.config);
  EXPECT_TRUE(routes.shell.config->embedded);

  brenk::RouteMatch issue;
  issue.params = {{QStringLiteral("id"), QStringLiteral("p1")}, {QStringLiteral("issueId"), QStringLiteral("i9")}};
  // One match carries both parameters, but each page takes its key from its own: the issue page
  // from issueId, the project page from id. The project's key therefore stays the same while the
  // issue changes.
  EXPECT_EQ(pages[5].elementKey(issue), QStringLiteral("issue_i9"));
  EXPECT_EQ(pages[4].elementKey(issue), QStringLiteral("project_p1"));

  // The preview without an item it can show falls back to the project list.
  brenk::RouteMatch preview;
  EXPECT_EQ(pages[3].def.chooseScreen(preview), vorta::screens::kProjectListScreen);
  preview.extra = QStringLiteral("something else");
  EXPECT_EQ(pages[3].def.chooseScreen(preview), vorta::screens::kProjectListScreen);
  // The type held in extra decides. Nothing at all and a plain string both led to the list above;
  // a FilePreviewItem leads to the preview, here even with its last two fields empty.
  preview.extra = vorta::FilePreviewItem{QStringLiteral("f1"), QStringLiteral("plan.pdf"), std::nullopt, nullptr};
  EXPECT_EQ(pages[3].def.chooseScreen(preview), vorta::screens::kFilePreviewScreen);
}

TEST(VortaRoutes, StandAloneStartsWithTheSignInAndAddsSettingsAndProfile) {
  const vortatest::InstalledViewsGuard views;
  const vorta::VortaRoutes routes = vorta::buildVortaRoutes(VortaConfig{});
  ASSERT_EQ(routes.outsideShell.size(), 1);
  EXPECT_EQ(routes.outsideShell[0].def.pattern, QStringLiteral("/login"));
  // The default config gives patterns without a prefix. The first six pages keep the order of the
  // embedded table, and the two extra ones come last, so the issue's parent index still fits.
  EXPECT_EQ(patternsOf(routes.shell.children),
            (QStringList{"/today", "/my-tasks", "/projects", "/file-preview", "/projects/:id",
                         "/projects/:id/issues/:issueId", "/settings", "/profile"}));
}

class VortaLoginScreenTest : public testsupport::SessionTest {};

// Skips labels that would stay hidden if root were shown, so the text of a step that is not active
// does not count as being on the page.
QStringList labelTexts(QWidget* root) {
  QStringList out;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->isVisibleTo(root)) out << label->text();
  }
  return out;
}

TEST_F(VortaLoginScreenTest, ShowsBothHeadingsAndTheFifteenTaglinesInOrder) {
  QStringList navigations;
  brenk::ScreenNavigation navigation;
  navigation.go = [&navigations](const QString& path) { navigations << path; };
  const vortatest::InstalledViewsGuard views;
  const vorta::VortaRoutes routes = vorta::buildVortaRoutes(VortaConfig{});
  std::unique_ptr<QWidget> page(
      routes.outsideShell[0].build(brenk::RouteMatch{}, vorta::VortaPageContext{container(), navigation}));
  page->resize(1100, 800);
  page->show();
  auto* screen = page->findChild<vorta::VortaLoginScreen*>();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(labelTexts(page.get()).contains(QStringLiteral("Welcome back")));
  EXPECT_TRUE(labelTexts(page.get()).contains(QStringLiteral("Sign in to keep your projects moving without the drama.")));
  auto* logo = page->findChild<QLabel*>(QStringLiteral("vorta_logo"));
  ASSERT_TRUE(logo);
  // The word mark is drawn in the theme's primary colour, not in the text colour of the page.
  QApplication::processEvents();
  // Grabbed after the events have run, so that the picture shows the logo in its final style.
  const QImage mark = logo->grab().toImage();
  const QColor primary = brenk::themeFor(logo).colorScheme.primary;
  int inPrimary = 0;
  for (int y = 0; y < mark.height(); ++y) {
    for (int x = 0; x < mark.width(); ++x) {
      const QColor c = mark.pixelColor(x, y);
      // The comparison gives 0 or 1, and that is what gets added. A pixel counts when its three
      // channel differences sum to less than 30: against a primary of (100, 50, 200), a pixel of
      // (110, 55, 205) differs by 10 + 5 + 5 = 20 and counts, so slightly blended edges are
      // included.
      inPrimary += qAbs(c.red() - primary.red()) + qAbs(c.green() - primary.green()) + qAbs(c.blue() - primary.blue()) < 30;
    }
  }
  EXPECT_GT(inPrimary, 20) << "primary " << primary.name().toStdString();

  brenk::BrandPanel* brand = screen->frame()->brandPanel();
  ASSERT_TRUE(brand);
  const QStringList& lines = vorta::VortaLoginScreen::taglines();
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines.first(), QStringLiteral("Sign in to tame the chaos of twelve open tabs and one deadline."));
  EXPECT_EQ(lines.last(), QStringLiteral("Login to spend less time reporting status and more time making it."));
  QStringList shown;
  // Visits each index and compares the whole lists afterwards, so a wrong order or a repeated line
  // fails just as a missing one does.
  for (int i = 0; i < lines.size(); ++i) {
    brand->setIndex(i);
    shown << brand->currentTagline();
  }
  EXPECT_EQ(shown, lines);

  // The step is changed on the flow and not through a button, so the headings have to follow the
  // flow's own state.
  screen->frame()->flow().setStep(brenk::AuthStep::signUp);
  QApplication::processEvents();
  EXPECT_TRUE(labelTexts(page.get()).contains(QStringLiteral("Create your account")));
  EXPECT_TRUE(labelTexts(page.get()).contains(QStringLiteral("Start tracking projects that actually finish on time.")));
}

}  // namespace
