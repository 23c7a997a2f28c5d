#include "kestrova/core/font_configuration_read.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

using kestrova::FontConfigurationRead;

// The toolkit of the tests renders text through the font configuration library, so the read
// finds it; a read that found nothing would leave the program's start as slow as before.
TEST(FontConfigurationRead, StartsOnceInAProcessWhoseToolkitUsesTheLibraryAndTheFontsAreListedAfter) {
  FontConfigurationRead read;
  EXPECT_FALSE(read.started());
  read.wait();  // nothing started: returns at once
  read.start();
  read.start();
  EXPECT_TRUE(read.started());
  read.wait();
  read.wait();
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

TEST(FontConfigurationRead, ADestroyedReadWaitsForItsThread) {
  // A thread still joinable at its owner's end would end the process.
  {
    FontConfigurationRead read;
    read.start();
  }
  FontConfigurationRead again;
  again.start();
  again.wait();
  EXPECT_TRUE(again.started());
}
