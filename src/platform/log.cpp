#include "platform/log.h"

namespace kestrel::platform {

void Log::flush() {
    for (const auto& note : repeats_.settle(now())) writeAs(note.line, note.detail);
    writeOut();
}

}  // namespace kestrel::platform
