/*
 * Reads and writes the store file and takes the stamps that tell whether it has changed. For
 * reading, StoreReader pulls XML tokens one at a time and throws StoreProblem at the first fault,
 * which readStoreFile turns into a message with the path and line. For writing, the whole document
 * is built in memory and then handed to the atomic writer. Reader and writer share the root name
 * and version constant, and the reader demands each setting that the writer puts out.
 */
#include "app/snapshot_store_file.h"

#include <sys/stat.h>

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "app/atomic_file.h"

namespace kestrel::app {

using platform::Message;
using platform::message;
using platform::verbatim;
using protocol::SettingsSnapshot;

namespace {

constexpr const char* kRoot = "kestrel-store";

// A problem found while reading: thrown, and caught once with the line it is on.
struct StoreProblem {
    Message problem;
};

// "expected <WANTED>, found <FOUND>".
Message unexpectedElement(const std::string& wanted, const std::string& found) {
    return message("store_expected_element", "expected <%@>, found <%@>", {verbatim(wanted), verbatim(found)});
}

// Walks the document once, forwards only. Each level is a loop over nextElement, so a reading
// method must consume its own element up to the end tag before it returns; otherwise the caller
// would take that end tag for its own.
class StoreReader {
public:
    explicit StoreReader(QIODevice& device) : xml_(&device) {}

    std::vector<SettingsSnapshot> read() {
        // The first start element is the root. Its name is checked before its version, so that
        // some other XML file is reported as the wrong element and not as a missing version.
        if (!nextElement()) fail(message("store_no_store", "the file holds no store"));
        if (xml_.name() != QLatin1String(kRoot)) fail(unexpectedElement(kRoot, name()));
        const int version = integerAttribute("version");
        if (version != kStoreFileVersion) {
            fail(message("store_unsupported_version", "store version %@ is not supported (this Kestrel reads version %@)",
                         {verbatim(std::to_string(version)), verbatim(std::to_string(kStoreFileVersion))}));
        }
        std::vector<SettingsSnapshot> snapshots;
        while (nextElement()) snapshots.push_back(readSnapshot());
        // Anything after the root element (or broken XML inside it) is an error.
        while (!xml_.atEnd()) xml_.readNext();
        // A reader error also makes atEnd() true, so the loop above stops for a fault as well as
        // for the end of the document; this tells the two apart.
        if (xml_.hasError()) fail(xmlError());
        return snapshots;
    }

    qint64 line() const { return xml_.lineNumber(); }

private:
    // Moves to the next start element inside the current one; false at its end.
    bool nextElement() {
        // The caller's position gives the result its meaning: directly after a start tag it finds
        // the first child, and after a child has been consumed it finds the next sibling. Comments
        // and processing instructions are passed over.
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                    return false;
                case QXmlStreamReader::Characters:
                    // The line breaks and indentation between elements arrive as characters too,
                    // so only text that is more than whitespace is refused.
                    if (!xml_.isWhitespace()) fail(message("store_unexpected_text", "unexpected text"));
                    break;
                default:
                    break;
            }
        }
        // Reached when the input ends or breaks before an end tag was found. Without this check a
        // truncated file would look like a shorter list.
        if (xml_.hasError()) fail(xmlError());
        return false;
    }

    SettingsSnapshot readSnapshot() {
        if (xml_.name() != QLatin1String("snapshot")) fail(unexpectedElement("snapshot", name()));
        SettingsSnapshot snapshot;
        // Attributes belong to the current start tag, so name, time and servo ID are all taken
        // before the loop below moves on to the settings.
        snapshot.name = attribute("name");
        const auto taken = protocol::parseTakenTime(attribute("taken"));
        if (!taken) {
            fail(message("store_taken_not_utc", "the time taken is not a UTC time such as %@",
                         {verbatim("2026-12-18T17:40:05Z")}));
        }
        snapshot.taken = *taken;
        snapshot.servoId = integerAttribute("servoId");
        // Settings may come in any order, but each item must appear exactly once. Item numbers
        // start at 1 and indexes at 0, so item 15 is marked at index 14.
        std::array<bool, protocol::kSnapshotSettingCount> seen{};
        while (nextElement()) {
            if (xml_.name() != QLatin1String("setting")) fail(unexpectedElement("setting", name()));
            const int item = integerAttribute("item");
            const Message number = verbatim(std::to_string(item));
            // Must come before the array accesses below, which use item - 1 as their index.
            if (item < 1 || item > protocol::kSnapshotSettingCount) {
                fail(message("store_no_setting_item", "no setting item %@", {number}));
            }
            if (seen[static_cast<std::size_t>(item - 1)]) {
                fail(message("store_setting_twice", "setting item %@ appears twice", {number}));
            }
            seen[static_cast<std::size_t>(item - 1)] = true;
            snapshot.settings[static_cast<std::size_t>(item - 1)] = integerAttribute("value");
            // Also consumes the setting's end tag. Left unread, that tag would end the loop above
            // after the first setting, as if the snapshot had closed.
            if (nextElement()) fail(message("store_setting_has_elements", "a setting holds no elements"));
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i]) {
                fail(message("store_snapshot_lacks_item", "snapshot \"%@\" has no setting item %@",
                             {verbatim(snapshot.name), verbatim(std::to_string(i + 1))}));
            }
        }
        // The check of the snapshot as a whole waits until every setting is filled in.
        if (auto problem = protocol::snapshotProblem(snapshot)) {
            fail(message("store_snapshot_problem", "snapshot \"%@\": %@", {verbatim(snapshot.name), *problem}));
        }
        return snapshot;
    }

    std::string name() const { return xml_.name().toString().toStdString(); }

    std::string attribute(const char* key) {
        const auto attributes = xml_.attributes();
        if (!attributes.hasAttribute(QLatin1String(key))) {
            // Present but empty counts as present here; only an attribute that is not there at all
            // is refused.
            fail(message("store_missing_attribute", "<%@> has no %@", {verbatim(name()), verbatim(key)}));
        }
        return attributes.value(QLatin1String(key)).toString().toStdString();
    }

    int integerAttribute(const char* key) {
        const std::string text = attribute(key);
        bool ok = false;
        // toInt clears ok for text that is not a number and for one outside the range of int, so
        // neither turns into a silent 0.
        const int value = QString::fromStdString(text).toInt(&ok);
        if (!ok) {
            fail(message("store_not_whole_number", "%@ \"%@\" is not a whole number", {verbatim(key), verbatim(text)}));
        }
        return value;
    }

    // Broken XML: Qt's own words for the window, in the language of Qt's
    // translations; the log has the kind of fault in English.
    Message xmlError() const {
        // The general wording stands for every kind of error not singled out below.
        const char* english = "the XML is not well-formed";
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) english = "the XML ends too early";
        if (xml_.error() == QXmlStreamReader::UnexpectedElementError) english = "unexpected XML";
        return {xml_.errorString().toStdString(), english};
    }

    // Leaves all the nested reading at once, so callers need no error returns. [[noreturn]] tells
    // the compiler that the code after a failed check does not run.
    [[noreturn]] void fail(const Message& problem) { throw StoreProblem{problem}; }

    QXmlStreamReader xml_;
};

}  // namespace

namespace {

// Joins seconds and nanoseconds into one count, so that two changes within the same second can
// still differ: 2 s and 5 ns become 2000000005.
StoreFileStamp stampFrom(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
            static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<long long>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

}  // namespace

std::optional<StoreFileStamp> stampOf(const std::string& path) {
    struct stat info {};
    // Any failure of stat gives no stamp, not only a missing file.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return stampFrom(info);
}

StoreFileContents readStoreFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A missing file is an empty store: no snapshots, no error and no stamp.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, message("store_cannot_open", "%@ cannot be opened: %@",
                            {verbatim(path), verbatim(file.errorString().toStdString())}),
                std::nullopt};
    }
    // The stamp of the file opened, not of whatever the path names a moment later.
    std::optional<StoreFileStamp> stamp;
    struct stat info {};
    // Taken before the reading starts. If fstat fails, the snapshots are still read and returned,
    // just without a stamp.
    if (::fstat(file.handle(), &info) == 0) stamp = stampFrom(info);
    // Declared outside the try block so that the handler can still ask it for the line where
    // reading stopped.
    StoreReader reader(file);
    try {
        // All or nothing: when read() throws, the snapshots gathered so far are dropped with its
        // local list, and the caller gets an empty list with the error.
        return {reader.read(), std::nullopt, stamp};
    } catch (const StoreProblem& failure) {
        return {{}, message("store_problem_on_line", "%@, line %@: %@",
                            {verbatim(path), verbatim(std::to_string(reader.line())), failure.problem}),
                stamp};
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
        // Writes every item, whatever its value, since readSnapshot refuses a snapshot that lacks
        // one.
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

std::optional<Message> writeStoreFile(const std::string& path, const std::vector<SettingsSnapshot>& snapshots) {
    // The document is complete before the writer is called, so building it does not touch the file
    // at the path.
    return writeFileAtomically(QString::fromStdString(path), storeDocument(snapshots));
}

}  // namespace kestrel::app
