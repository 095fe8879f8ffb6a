#pragma once
// One poll's worth of live values; the CSV form is the protocol's (live_sample.h),
// shared with kestrel-cli monitor.

#include "protocol/live_sample.h"

namespace kestrel::monitor {

using Sample = protocol::LiveSample;

}  // namespace kestrel::monitor
