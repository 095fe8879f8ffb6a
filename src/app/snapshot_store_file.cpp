#include "app/snapshot_store_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

#include "app/atomic_file.h"

namespace kestrel::app {

using protocol::SettingsSnapshot;

namespace {

constexpr const char* kRoot = "kestrel-store";

// A problem found while reading: thrown, and caught once with the line it is on.
struct StoreProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StoreReader {
public:
    explicit StoreReader(QIODevice& device) : xml_(&device) {}

    std::vector<SettingsSnapshot> read() {
        if (!nextElement()) fail("the file holds no store");
        if (xml_.name() != QLatin1String(kRoot)) fail(fmt::format("expected <{}>, found <{}>", kRoot, name()));
        const int version = integerAttribute("version");
        if (version != kStoreFileVersion) {
            fail(fmt::format("store version {} is not supported (this Kestrel reads version {})", version,
                             kStoreFileVersion));
        }
        std::vector<SettingsSnapshot> snapshots;
        while (nextElement()) snapshots.push_back(readSnapshot());
        // Anything after the root element (or broken XML inside it) is an error.
        while (!xml_.atEnd()) xml_.readNext();
        if (xml_.hasError()) fail(xml_.errorString().toStdString());
        return snapshots;
    }

    qint64 line() const { return xml_.lineNumber(); }

private:
    // Moves to the next start element inside the current one; false at its end.
    bool nextElement() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                    return false;
                case QXmlStreamReader::Characters:
                    if (!xml_.isWhitespace()) fail("unexpected text");
                    break;
                default:
                    break;
            }
        }
        if (xml_.hasError()) fail(xml_.errorString().toStdString());
        return false;
    }

    SettingsSnapshot readSnapshot() {
        if (xml_.name() != QLatin1String("snapshot")) fail(fmt::format("expected <snapshot>, found <{}>", name()));
        SettingsSnapshot snapshot;
        snapshot.name = attribute("name");
        const auto taken = protocol::parseTakenTime(attribute("taken"));
        if (!taken) fail("the time taken is not a UTC time such as 2026-12-18T17:40:05Z");
        snapshot.taken = *taken;
        snapshot.servoId = integerAttribute("servoId");
        std::array<bool, protocol::kSnapshotSettingCount> seen{};
        while (nextElement()) {
            if (xml_.name() != QLatin1String("setting")) fail(fmt::format("expected <setting>, found <{}>", name()));
            const int item = integerAttribute("item");
            if (item < 1 || item > protocol::kSnapshotSettingCount) fail(fmt::format("no setting item {}", item));
            if (seen[static_cast<std::size_t>(item - 1)]) fail(fmt::format("setting item {} appears twice", item));
            seen[static_cast<std::size_t>(item - 1)] = true;
            snapshot.settings[static_cast<std::size_t>(item - 1)] = integerAttribute("value");
            if (nextElement()) fail("a setting holds no elements");
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i]) fail(fmt::format("snapshot \"{}\" has no setting item {}", snapshot.name, i + 1));
        }
        if (auto problem = protocol::snapshotProblem(snapshot)) {
            fail(fmt::format("snapshot \"{}\": {}", snapshot.name, *problem));
        }
        return snapshot;
    }

    std::string name() const { return xml_.name().toString().toStdString(); }

    std::string attribute(const char* key) {
        const auto attributes = xml_.attributes();
        if (!attributes.hasAttribute(QLatin1String(key))) fail(fmt::format("<{}> has no {}", name(), key));
        return attributes.value(QLatin1String(key)).toString().toStdString();
    }

    int integerAttribute(const char* key) {
        const std::string text = attribute(key);
        bool ok = false;
        const int value = QString::fromStdString(text).toInt(&ok);
        if (!ok) fail(fmt::format("{} \"{}\" is not a whole number", key, text));
        return value;
    }

    [[noreturn]] void fail(const std::string& problem) { throw StoreProblem(problem); }

    QXmlStreamReader xml_;
};

}  // namespace

namespace {

StoreFileStamp stampFrom(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
            static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<long long>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

}  // namespace

std::optional<StoreFileStamp> stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return stampFrom(info);
}

StoreFileContents readStoreFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, fmt::format("{} cannot be opened: {}", path, file.errorString().toStdString()), std::nullopt};
    }
    // The stamp of the file opened, not of whatever the path names a moment later.
    std::optional<StoreFileStamp> stamp;
    struct stat info {};
    if (::fstat(file.handle(), &info) == 0) stamp = stampFrom(info);
    StoreReader reader(file);
    try {
        return {reader.read(), std::nullopt, stamp};
    } catch (const StoreProblem& problem) {
        return {{}, fmt::format("{}, line {}: {}", path, reader.line(), problem.what()), stamp};
    }
}

namespace {

QByteArray storeDocument(const std::vector<SettingsSnapshot>& snapshots) {
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeAttribute("version", QString::number(kStoreFileVersion));
    for (const auto& snapshot : snapshots) {
        xml.writeStartElement("snapshot");
        xml.writeAttribute("name", QString::fromStdString(snapshot.name));
        xml.writeAttribute("taken", QString::fromStdString(protocol::formatTakenTime(snapshot.taken)));
        xml.writeAttribute("servoId", QString::number(snapshot.servoId));
        for (int item = 1; item <= protocol::kSnapshotSettingCount; ++item) {
            xml.writeEmptyElement("setting");
            xml.writeAttribute("item", QString::number(item));
            xml.writeAttribute("value", QString::number(snapshot.setting(item)));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

}  // namespace

std::optional<std::string> writeStoreFile(const std::string& path, const std::vector<SettingsSnapshot>& snapshots) {
    return writeFileAtomically(QString::fromStdString(path), storeDocument(snapshots));
}

}  // namespace kestrel::app
