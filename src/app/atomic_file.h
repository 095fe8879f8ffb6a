#pragma once
// Writing a whole file in one step (platform/posix/atomic_file.h): the new text goes to
// a temporary file beside it and replaces the old file only once every byte is
// written, so a full disk or a crash leaves the old file as it was. A symbolic link is
// replaced itself, never the file it points to.

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/message.h"

namespace kestrel::app {

// Writes `bytes` to `path`; the reason when it failed (the old file then stays).
std::optional<platform::Message> writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace kestrel::app
