#include <gtest/gtest.h>

#include <cstdlib>

#include <QImage>
#include <QLabel>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/theme_manager.h"

namespace {

void applyFieldTestTheme(brenk::Brightness brightness) {
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
}

// Whether a picture holds a pixel within a few steps of `color`.
bool showsColour(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - color.red()) <= 8 && std::abs(pixel.green() - color.green()) <= 8 &&
          std::abs(pixel.blue() - color.blue()) <= 8) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// The label is the field's name as plain text; a required field adds the mark in the error colour.
TEST(FormTextField, TheLabelCarriesTheRequiredMarkOnlyWhenTheFieldIsRequired) {
  applyFieldTestTheme(brenk::Brightness::light);
  struct Case {
    bool required;
    Qt::TextFormat format;
    bool marked;
  };
  for (const Case& c : {Case{false, Qt::PlainText, false}, Case{true, Qt::RichText, true}}) {
    brenk::FormTextField field(QStringLiteral("Email <work>"), nullptr, c.required);
    auto* label = field.findChild<QLabel*>(QStringLiteral("fieldLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), c.format) << c.required;
    EXPECT_EQ(label->text().contains(QStringLiteral(" *</span>")), c.marked) << c.required;
    EXPECT_TRUE(label->text().startsWith(c.required ? QStringLiteral("Email &lt;work&gt;") : QStringLiteral("Email <work>")));
    EXPECT_EQ(label->font().pixelSize(), 12);
  }
}

// A message shows under the field at 12 pixels in the theme's error colour, also in a field made
// before the theme changed and in one whose message shows a second time after the change.
TEST(FormTextField, AMessageShowsAtTwelvePixelsInTheErrorColourOfTheTheme) {
  applyFieldTestTheme(brenk::Brightness::light);
  brenk::FormTextField earlier(QStringLiteral("Email"));
  brenk::FormTextField shownBefore(QStringLiteral("Password"));
  shownBefore.setError(QStringLiteral("Password is required"));
  shownBefore.setError(std::nullopt);
  applyFieldTestTheme(brenk::Brightness::dark);
  const QColor error = brenk::currentTheme().colorScheme.error;
  for (brenk::FormTextField* field : {&earlier, &shownBefore}) {
    field->resize(320, 120);
    field->show();
    field->setError(QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(field->error(), QStringLiteral("Enter a valid email address"));
    auto* message = field->findChild<QLabel*>(QStringLiteral("fieldError"));
    ASSERT_NE(message, nullptr);
    message->ensurePolished();
    EXPECT_EQ(message->font().pixelSize(), 12);
    EXPECT_TRUE(showsColour(message->grab().toImage(), error)) << field->error()->toStdString();
    field->setError(std::nullopt);
    EXPECT_EQ(field->error(), std::nullopt);
  }
  applyFieldTestTheme(brenk::Brightness::light);
}
