/*
 * Hands a Qt path and byte array to the platform's writer and turns a failure reason into a
 * message that also names the file.
 */
#include "app/atomic_file.h"

#include <QFile>

#include "platform/posix/atomic_file.h"

namespace kestrel::app {

std::optional<platform::Message> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // The view carries its length, so zero bytes in the data do not cut it short.
    const auto problem = platform::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!problem) return std::nullopt;
    return platform::message("file_cannot_be_written", "%@ cannot be written: %@",
                             {platform::verbatim(path.toStdString()), *problem});
}

}  // namespace kestrel::app
