#include "app/saved_data.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/application_id.h"
#include "app/snapshot_context.h"
#include "app/snapshot_store_file.h"
#include "platform/alert.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::app {

namespace {

// The log lines name the operations as the application controller's.
constexpr const char* kControllerClass = "AppDelegate";

constexpr const char* kDefaultFailureReason = "There was an error creating or loading the application's saved data.";
constexpr const char* kFoundAFile = "Expected a folder to store application data, found a file ({}).";
constexpr const char* kInitDescription = "Failed to initialize the application's saved data";
constexpr const char* kInitDomain = "YOUR_ERROR_DOMAIN";
constexpr int kInitCode = 9999;

constexpr const char* kSaveDomain = "org.kestrel.Kestrel.SavedData";
constexpr int kSaveCode = 1;

}  // namespace

SavedData::SavedData(QObject* parent) : QObject(parent) {}
SavedData::~SavedData() = default;

std::string SavedData::applicationDocumentsDirectory() {
    // The generic data location is $XDG_DATA_HOME, or ~/.local/share without it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (std::filesystem::path(base.toStdString()) / kApplicationId).string();
}

std::optional<std::string> SavedData::prepareFolder(const std::string& folder, bool& failed, std::string& reason) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            reason = fmt::format(kFoundAFile, folder);
            failed = true;
        }
        return std::nullopt;
    }
    const int error = errno;
    if (error != ENOENT) return fmt::format("{} cannot be looked at: {}", folder, std::strerror(error));
    // The folder does not exist yet: make it, and the folders above it.
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created) return fmt::format("The folder {} cannot be created: {}", folder, created.message());
    return std::nullopt;
}

StoreCoordinator* SavedData::persistentStoreCoordinator() {
    if (coordinator_) return coordinator_.get();
    const std::string folder = applicationDocumentsDirectory();
    bool failed = false;
    std::string reason = kDefaultFailureReason;
    std::optional<std::string> error = prepareFolder(folder, failed, reason);

    if (!failed && !error) {
        const std::string storePath = (std::filesystem::path(folder) / kStoreFileName).string();
        StoreFileContents contents = readStoreFile(storePath);
        if (contents.error) {
            // The file stays exactly as it is, for the user to rescue.
            error = fmt::format("The store file cannot be read: {}\nIt has been left as it is.", *contents.error);
        } else if (!std::filesystem::exists(storePath)) {
            // A new store is an empty store file, so that one that cannot be written
            // is found when it is added, not at the first save.
            error = writeStoreFile(storePath, {});
        }
        if (!error) {
            coordinator_ = std::make_unique<StoreCoordinator>(StoreCoordinator{storePath, std::move(contents.snapshots)});
        }
    }
    if (failed || error) presentError({kInitDomain, kInitCode, kInitDescription, reason, error});
    return coordinator_.get();
}

SnapshotContext* SavedData::managedObjectContext() {
    if (context_) return context_.get();
    StoreCoordinator* coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    context_ = std::make_unique<SnapshotContext>(coordinator->saved);
    emit contextCreated(context_.get());
    return context_.get();
}

QUndoStack* SavedData::windowWillReturnUndoManager() {
    SnapshotContext* context = managedObjectContext();
    return context ? context->undoManager() : nullptr;
}

bool SavedData::save(std::optional<SavedDataError>& error) {
    const auto problem = writeStoreFile(coordinator_->storePath, context_->snapshots());
    if (problem) {
        error = SavedDataError{kSaveDomain, kSaveCode, platform::localized("save_failed"), *problem, std::nullopt};
        return false;
    }
    context_->markSaved();
    return true;
}

void SavedData::saveAction() {
    SnapshotContext* context = managedObjectContext();
    if (!context) return;
    if (!context->commitEditing()) {
        platform::logf("{}:{} unable to commit editing before saving", kControllerClass, "saveAction:");
    }
    if (!context->hasChanges()) return;
    std::optional<SavedDataError> error;
    if (!save(error)) presentError(*error);
}

SavedData::TerminateReply SavedData::applicationShouldTerminate() {
    if (!context_) return TerminateReply::TerminateNow;
    if (!context_->commitEditing()) {
        platform::logf("{}:{} unable to commit editing to terminate", kControllerClass, "applicationShouldTerminate:");
        context_->revealUncommittedEdits();
        return TerminateReply::TerminateCancel;
    }
    if (!context_->hasChanges()) return TerminateReply::TerminateNow;
    std::optional<SavedDataError> error;
    if (save(error)) return TerminateReply::TerminateNow;
    if (presentError(*error)) return TerminateReply::TerminateCancel;

    using platform::localized;
    const int answer = platform::services().alerts->runModal(
        {localized("Could not save changes while quitting. Quit anyway?"),
         localized("Quitting now will lose any changes you have made since the last successful save"),
         {localized("Quit anyway"), localized("Cancel")}});
    return answer == platform::kAlertFirstButton ? TerminateReply::TerminateNow : TerminateReply::TerminateCancel;
}

void SavedData::saveWithoutQuestion() {
    if (!context_) {
        platform::logLine("The saved data was not used: nothing to save");
        return;
    }
    if (!context_->commitEditing()) {
        platform::logf("{}:{} unable to commit editing to terminate", kControllerClass, "applicationShouldTerminate:");
    }
    if (!context_->hasChanges()) {
        platform::logLine("No unsaved snapshots: nothing to save");
        return;
    }
    std::optional<SavedDataError> error;
    if (save(error)) {
        platform::logf("Unsaved snapshots saved: {} holds {} now", coordinator_->storePath, context_->snapshots().size());
    } else {
        platform::logAs(platform::LogDetail::Problem, "The unsaved snapshots could not be saved and are lost: {}",
                        error->failureReason);
    }
}

bool SavedData::presentError(const SavedDataError& error) {
    lastPresented_ = error;
    std::string informative = error.failureReason;
    if (error.underlying) informative += "\n\n" + *error.underlying;
    platform::services().alerts->runModal({error.description, informative, {platform::localized("Confirm")}});
    return false;
}

}  // namespace kestrel::app
