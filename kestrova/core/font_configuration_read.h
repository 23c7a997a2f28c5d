#pragma once

#include <thread>

namespace kestrova {

// Reads the system's font configuration on a thread of its own while the program connects to
// its display and loads its plugins, so that the first text the window measures finds it read.
// The toolkit reads the same configuration, through the same library, the first time it lists
// the fonts; `wait` must return before that, or the toolkit reads it a second time.
class FontConfigurationRead {
 public:
  FontConfigurationRead() = default;
  FontConfigurationRead(const FontConfigurationRead&) = delete;
  FontConfigurationRead& operator=(const FontConfigurationRead&) = delete;
  ~FontConfigurationRead();

  // Starts the read; nothing when the font configuration library is not loaded in this process
  // (the toolkit then lists its fonts without it) or a read was already started.
  void start();
  // Returns once the read has finished (at once when none was started).
  void wait();
  bool started() const { return started_; }

 private:
  std::thread reader_;
  bool started_ = false;
};

}  // namespace kestrova
