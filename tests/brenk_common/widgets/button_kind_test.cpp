// A push button's kind picks its rules of the application's sheet: a kind set before the button is
// first polished is taken when it is, and one set afterwards polishes the button again.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"

using namespace brenk;

namespace {

QPushButton* fixedButton(QWidget* host) {
  auto* button = new QPushButton(QStringLiteral("Go"), host);
  button->setFixedSize(120, 40);
  host->layout()->addWidget(button);
  return button;
}

}  // namespace

TEST(ButtonKind, AKindLooksTheSameSetBeforeOrAfterTheButtonIsFirstPolished) {
  ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::material));
  QWidget host;
  new QHBoxLayout(&host);
  QPushButton* filledFirst = fixedButton(&host);
  setButtonKind(filledFirst, ButtonKind::filled);
  QPushButton* filledLater = fixedButton(&host);
  QPushButton* filledThenOutlined = fixedButton(&host);
  setButtonKind(filledThenOutlined, ButtonKind::filled);
  QPushButton* outlined = fixedButton(&host);
  setButtonKind(outlined, ButtonKind::outlined);
  host.show();
  ASSERT_TRUE(filledLater->testAttribute(Qt::WA_WState_Polished));
  setButtonKind(filledLater, ButtonKind::filled);
  setButtonKind(filledThenOutlined, ButtonKind::outlined);

  const QImage filled = filledFirst->grab().toImage();
  EXPECT_NE(filled, outlined->grab().toImage()) << "the two kinds look alike: the test shows nothing";
  EXPECT_EQ(filledLater->grab().toImage(), filled) << "a kind set after the first polish";
  EXPECT_EQ(filledThenOutlined->grab().toImage(), outlined->grab().toImage()) << "a kind changed after the first polish";
}
