#pragma once

#include <QCoroTask>
#include <string>

#include "method_channel/method_channel.h"

namespace kestrova {

// Invokes `method` on `channel` and completes with the success value when the answer comes back
// (on the calling thread). A failure answer raises PlatformException, an unhandled method
// MissingPluginException naming the method and the channel, an answer that does not decode
// brenk::FormatError.
QCoro::Task<brenk::channel::EncodableValue> callMethod(brenk::channel::MethodChannel& channel, std::string method,
                                                       brenk::channel::EncodableValue arguments);

}  // namespace kestrova
