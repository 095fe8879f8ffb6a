#include "app/atomic_file.h"

#include <fmt/format.h>

#include <QFile>

#include "platform/posix/atomic_file.h"

namespace kestrel::app {

std::optional<std::string> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const auto problem = platform::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!problem) return std::nullopt;
    return fmt::format("{} cannot be written: {}", path.toStdString(), *problem);
}

}  // namespace kestrel::app
