#pragma once

#include <string>

namespace standin {

// A 16 kHz mono 16-bit WAV file of `seconds` of two soft tones (`hertz` and one and a half times
// it), so that the demo's voice records have something to play.
std::string generatedDemoClip(double seconds, double hertz);

}  // namespace standin
