#pragma once

#include "method_channel/plugin_registrar_api.h"

#if defined(__GNUC__)
#define AAC_ENCODER_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define AAC_ENCODER_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opens the channel "com.brenk.aac_encoder" on the registrar's messenger with one encoder plugin
// behind it; the registrar owns the plugin.
AAC_ENCODER_PLUGIN_EXPORT void AacEncoderPluginCApiRegisterWithRegistrar(BrenkPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
