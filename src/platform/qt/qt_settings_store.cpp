#include "platform/qt/qt_settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/text_format.h"

namespace kestrel::platform {

namespace {

const char* statusText(QSettings::Status status) {
    return status == QSettings::AccessError ? "it cannot be opened" : "it is not a settings file";
}

std::unique_ptr<QSettings> openSettings(const std::string& path) {
    return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

}  // namespace

QtSettingsStore::QtSettingsStore(const std::string& path) : path_(path), settings_(openSettings(path)) {
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError) return;
    // Keep the unreadable file for whoever wants to look at it, and start afresh.
    const QString file = QString::fromStdString(path);
    const QString aside = file + QStringLiteral(".unreadable");
    QFile::remove(aside);
    const bool moved = QFile::rename(file, aside);
    logAs(LogDetail::Problem, "Settings file {} cannot be read ({}); {}, using defaults", path, statusText(status),
          moved ? "moved to " + aside.toStdString() : std::string("left as it is"));
    settings_ = openSettings(path);
    if (!moved) saveFailureLogged_ = true;  // that one line said it all
}

QtSettingsStore::~QtSettingsStore() = default;

std::string QtSettingsStore::defaultPath(const std::string& applicationId) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = QString::fromStdString(applicationId) + QStringLiteral("/settings.conf");
    return QDir(config).filePath(file).toStdString();
}

std::optional<std::string> QtSettingsStore::value(const std::string& key) const {
    const QVariant stored = settings_->value(QString::fromStdString(key));
    // Only plain texts count: a list or anything else a hand-edited file holds is no value.
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString().toStdString();
}

void QtSettingsStore::setValue(const std::string& key, const std::string& value) {
    settings_->setValue(QString::fromStdString(key), QString::fromStdString(value));
    save();
}

void QtSettingsStore::remove(const std::string& key) {
    settings_->remove(QString::fromStdString(key));
    save();
}

// Written at once, so that a program that ends with _exit (closing the main window)
// still keeps what it learnt.
void QtSettingsStore::save() {
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    settings_->sync();
    if (settings_->status() != QSettings::NoError && !saveFailureLogged_) {
        saveFailureLogged_ = true;
        logAs(LogDetail::Problem, "Settings file {} cannot be written; settings last until the program ends", path_);
    }
}

}  // namespace kestrel::platform
