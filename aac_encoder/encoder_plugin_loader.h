#pragma once

#include <QString>
#include <memory>

#include "aac_encoder/plugin_host.h"

namespace kestrova {

// File name of the encoder plugin library.
inline constexpr const char* kEncoderPluginFileName = "libaac_encoder_plugin.so";
// Its registration function.
inline constexpr const char* kEncoderPluginRegisterSymbol = "AacEncoderPluginCApiRegisterWithRegistrar";

// Where the program loads the encoder plugin from: the file named by the environment variable
// KESTROVA_ENCODER_PLUGIN when set, else the library beside the executable, else the build
// tree's copy; when none exists, the place beside the executable.
QString encoderPluginPath();

// Creates the plugin host, makes it the program's (encoderPluginHost) and loads the encoder
// plugin into it. A plugin that cannot be loaded is reported in `error`; the host still runs, and
// every encoder call then fails as not implemented. The host lives as long as the returned value.
std::unique_ptr<PluginHost> startEncoderPlugin(QString* error = nullptr);

// The program's plugin host while one started by startEncoderPlugin lives, else null.
PluginHost* encoderPluginHost();

}  // namespace kestrova
