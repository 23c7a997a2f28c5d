#pragma once

// The C interface between the program (the host) and a plugin library. The host hands a plugin's
// registration function a registrar; everything crossing the boundary is plain C data and
// encoded message bytes.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRENK_PLUGIN_ABI_VERSION 2u

// One delivered message awaiting its response; answered exactly once with sendResponse.
typedef struct BrenkMessageResponse BrenkMessageResponse;

// Called by the host on its platform thread for each message on a channel.
typedef void (*BrenkMessageCallback)(const char* channel, const uint8_t* message, size_t size,
                                     BrenkMessageResponse* response, void* userData);
// Called by the host on its platform thread when the registrar goes away.
typedef void (*BrenkRegistrarDestroyedCallback)(void* userData);
// Called by the host on its platform thread when it begins to end, before the messages still
// queued: those are delivered after it, and then the registrar goes away. Nothing the plugin
// would only keep for later is wanted any more.
typedef void (*BrenkRegistrarEndingCallback)(void* userData);

typedef struct BrenkPluginRegistrar {
  uint32_t abiVersion;
  void* host;
  // Installs the callback of a channel; a null callback removes it.
  void (*setMessageCallback)(void* host, const char* channel, BrenkMessageCallback callback, void* userData);
  // Answers a delivered message; size 0 answers "not implemented". Frees `response`.
  void (*sendResponse)(void* host, BrenkMessageResponse* response, const uint8_t* data, size_t size);
  // Installs the one callback run when the registrar is destroyed.
  void (*setDestroyedCallback)(void* host, BrenkRegistrarDestroyedCallback callback, void* userData);
  // Installs the one callback run when the host begins to end.
  void (*setEndingCallback)(void* host, BrenkRegistrarEndingCallback callback, void* userData);
} BrenkPluginRegistrar;

typedef BrenkPluginRegistrar* BrenkPluginRegistrarRef;

#ifdef __cplusplus
}
#endif
