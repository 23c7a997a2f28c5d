#include "kestrova/core/font_configuration_read.h"

#include <dlfcn.h>

namespace kestrova {

namespace {

using FontConfigInit = int (*)();

// The library's own start, found among the libraries already loaded: the toolkit's text
// rendering brings it in on a desktop system.
FontConfigInit loadedFontConfigInit() {
  return reinterpret_cast<FontConfigInit>(dlsym(RTLD_DEFAULT, "FcInit"));
}

}  // namespace

FontConfigurationRead::~FontConfigurationRead() { wait(); }

void FontConfigurationRead::start() {
  if (started_) return;
  const FontConfigInit init = loadedFontConfigInit();
  if (!init) return;
  started_ = true;
  // The library keeps what it read as its current configuration, which the toolkit then takes.
  reader_ = std::thread([init] { (void)init(); });
}

void FontConfigurationRead::wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace kestrova
