#pragma once
// Writing a user's file whole or not at all. The bytes go to a temporary file beside
// the target, named ".NAME.XXXXXX" in the same folder, are flushed to the disk, and
// the temporary file is then renamed over the target in one step: a full disk, a
// crash or a kill leaves the old file as it was, and no reader ever sees half a file.
// The rename replaces the folder's own entry, so a target that is a symbolic link is
// replaced by the new file and whatever the link pointed to is left alone. A file
// that is replaced keeps its permission bits; a new one gets 0666 less the umask.

#include <optional>
#include <string>
#include <string_view>

#include "platform/message.h"

namespace kestrel::platform {

// Writes `bytes` to `path`. Returns the reason when it failed; the old file, if any,
// then stays byte for byte and no temporary file is left behind.
std::optional<Message> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace kestrel::platform
