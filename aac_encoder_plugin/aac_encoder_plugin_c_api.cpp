/*
 * Turns the C registrar handle into its C++ registrar and registers the encoder plugin there; a
 * null registrar registers nothing.
 */
#include "aac_encoder_plugin/aac_encoder_plugin_c_api.h"

#include "aac_encoder_plugin/aac_encoder_plugin.h"

void AacEncoderPluginCApiRegisterWithRegistrar(BrenkPluginRegistrarRef registrar) {
  brenk::channel::PluginRegistrar* plugins = brenk::channel::PluginRegistrarManager::instance().getRegistrar(registrar);
  if (!plugins) return;
  brenk::aac::AacEncoderPlugin::registerWithRegistrar(plugins);
}
