#include "app/atomic_file.h"

#include <fmt/format.h>

#include <QSaveFile>

namespace kestrel::app {

std::optional<std::string> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const std::string shown = path.toStdString();
    QSaveFile file(path);
    // Never write into the old file in place.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that the count returned is what reached the file: a write that
    // stops short on a full disk reports no error, only fewer bytes, and a buffered
    // QSaveFile would commit the cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return fmt::format("{} cannot be written: {}", shown, file.errorString().toStdString());
    }
    qint64 written = file.write(bytes);
    if (written == bytes.size()) written = file.size();
    if (written != bytes.size()) {
        const std::string reason = written < 0 ? file.errorString().toStdString()
                                               : fmt::format("only {} of {} bytes could be written (is the disk full?)",
                                                             written, bytes.size());
        file.cancelWriting();
        return fmt::format("{} cannot be written: {}", shown, reason);
    }
    if (!file.commit()) return fmt::format("{} cannot be written: {}", shown, file.errorString().toStdString());
    return std::nullopt;
}

}  // namespace kestrel::app
