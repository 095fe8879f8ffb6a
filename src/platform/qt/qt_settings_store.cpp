#include "platform/qt/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

#include "platform/text_format.h"

namespace kestrel::platform {

namespace {

// Larger than any settings file the program writes by far.
constexpr qint64 kLargestSettingsFile = 1024 * 1024;

std::unique_ptr<QSettings> openSettings(const std::string& path) {
    return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

// UTF-8 text of printable characters, tabs and line ends.
bool isText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7f;
    });
}

// Why the file at `path` is not settings this program can use; none when it is, or
// when there is no file.
std::optional<std::string> whyUnusable(const std::string& path, const std::vector<std::string>& knownGroups) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) return "it cannot be opened: " + file.errorString().toStdString();
    if (file.size() > kLargestSettingsFile) return "it is far larger than a settings file";
    const QByteArray bytes = file.readAll();
    if (!isText(bytes)) return std::string("it holds bytes that are not text");
    const auto parsed = openSettings(path);
    if (parsed->status() != QSettings::NoError) return std::string("it is not a settings file");
    if (bytes.trimmed().isEmpty()) return std::nullopt;
    const QStringList groups = parsed->childGroups();
    const bool known = std::any_of(groups.begin(), groups.end(), [&](const QString& group) {
        return std::find(knownGroups.begin(), knownGroups.end(), group.toStdString()) != knownGroups.end();
    });
    if (!known) return std::string("it holds none of Kestrel's settings");
    return std::nullopt;
}

}  // namespace

QtSettingsStore::QtSettingsStore(const std::string& path, const std::vector<std::string>& knownGroups) : path_(path) {
    if (const auto problem = whyUnusable(path, knownGroups)) {
        // Keep the file for whoever wants to look at it, and start afresh.
        const QString file = QString::fromStdString(path);
        const QString aside = file + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (QFile::rename(file, aside)) {
            logAs(LogDetail::Problem, "Settings file {} cannot be read ({}); moved to {}, using defaults", path,
                  *problem, aside.toStdString());
        } else {
            logAs(LogDetail::Problem,
                  "Settings file {} cannot be read ({}) nor moved aside; left as it is, using defaults that last until "
                  "the program ends",
                  path, *problem);
            inMemory_ = std::make_unique<MemorySettingsStore>();
            return;
        }
    }
    settings_ = openSettings(path);
}

QtSettingsStore::~QtSettingsStore() = default;

std::string QtSettingsStore::defaultPath(const std::string& applicationId) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = QString::fromStdString(applicationId) + QStringLiteral("/settings.conf");
    return QDir(config).filePath(file).toStdString();
}

std::optional<std::string> QtSettingsStore::value(const std::string& key) const {
    if (inMemory_) return inMemory_->value(key);
    const QVariant stored = settings_->value(QString::fromStdString(key));
    // Only plain texts count: a list or anything else a hand-edited file holds is no value.
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString().toStdString();
}

void QtSettingsStore::setValue(const std::string& key, const std::string& value) {
    if (inMemory_) return inMemory_->setValue(key, value);
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    save();
}

void QtSettingsStore::remove(const std::string& key) {
    if (inMemory_) return inMemory_->remove(key);
    settings_->remove(QString::fromStdString(key));
    save();
}

// Written at once, so that a program that ends without its clean-up (a crash, a
// kill) still keeps what it learnt.
void QtSettingsStore::save() {
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError || saveFailureLogged_) return;
    saveFailureLogged_ = true;
    if (status == QSettings::AccessError) {
        logAs(LogDetail::Problem, "Settings file {} cannot be written; settings last until the program ends", path_);
    } else {
        // Another program changed the file into something that is not settings since
        // it was read; Qt has written the settings over it.
        logAs(LogDetail::Problem, "Settings file {} was changed by another program into text that is not settings; "
                                  "Kestrel's settings were written over it",
              path_);
    }
}

}  // namespace kestrel::platform
