// A drop-down that makes its list when it first opens looks and measures as the toolkit's box,
// which makes its list as soon as the application's sheet polishes it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QWidget>
#include <memory>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/lazy_popup_combo_box.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/support/run_sync.h"

using namespace brenk;

namespace {

const QStringList kChoices{QStringLiteral("All Types"), QStringLiteral("Damage Assessment"), QStringLiteral("Quote")};

template <typename Box>
Box* filledBox(QWidget* host) {
  auto* box = new Box(host);
  box->addItems(kChoices);
  box->setFixedWidth(200);
  host->layout()->addWidget(box);
  return box;
}

bool hasList(const QComboBox* box) { return box->findChild<QAbstractItemView*>() != nullptr; }

// The toolkit's box and ours side by side, shown in the light theme (the window made after the
// theme is in place, as a page is).
class LazyPopupComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::material));
    host = std::make_unique<QWidget>();
    new QHBoxLayout(host.get());
    plain = filledBox<QComboBox>(host.get());
    lazy = filledBox<LazyPopupComboBox>(host.get());
    host->show();
  }

  testsupport::ThemeRestorer restorer;
  std::unique_ptr<QWidget> host;
  QComboBox* plain = nullptr;
  LazyPopupComboBox* lazy = nullptr;
};

}  // namespace

TEST_F(LazyPopupComboBoxTest, MakesItsListWhenFirstOpenedAndLooksAsTheToolkitsBox) {
  ASSERT_TRUE(lazy->testAttribute(Qt::WA_WState_Polished));
  ASSERT_TRUE(hasList(plain)) << "the toolkit's box made no list when polished: the test shows nothing";
  EXPECT_FALSE(lazy->popupMade());
  EXPECT_FALSE(hasList(lazy));
  EXPECT_EQ(lazy->sizeHint(), plain->sizeHint());
  EXPECT_EQ(lazy->grab().toImage(), plain->grab().toImage());

  // Each opened on its own: an open list has the keyboard focus, which its border shows.
  const auto openedList = [](QComboBox* box) {
    box->showPopup();
    EXPECT_TRUE(testsupport::waitUntil([&] { return box->view()->isVisible() && box->view()->hasFocus(); }));
    const QImage picture = box->view()->grab().toImage();
    box->hidePopup();
    return picture;
  };
  const QImage plainList = openedList(plain);
  const QImage lazyList = openedList(lazy);
  EXPECT_TRUE(lazy->popupMade());
  EXPECT_EQ(lazy->view()->model()->rowCount(), kChoices.size());
  EXPECT_EQ(lazy->view()->window()->font(), plain->view()->window()->font());
  EXPECT_EQ(lazyList, plainList);
}

TEST_F(LazyPopupComboBoxTest, AnotherFontIsMeasuredAgainBeforeTheListIsMade) {
  const QSize before = lazy->sizeHint();
  QFont larger = lazy->font();
  larger.setPixelSize(lazy->font().pixelSize() * 2);
  plain->setFont(larger);
  lazy->setFont(larger);
  EXPECT_GT(lazy->sizeHint().height(), before.height());
  EXPECT_EQ(lazy->sizeHint(), plain->sizeHint());
}
