/*
 * Brings up the saved-data store piece by piece and writes it back. The first use prepares the
 * folder, opens the store file through a coordinator and builds a context from the snapshots found
 * in it; coordinator and context are then kept. A save runs the other way: pending edits are
 * committed into the context, its list goes to the store, and work merged in from another running
 * copy comes back into the context. The menu action, the quit check and the silent save differ in
 * what they do when a step fails.
 */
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
#include "app/store_coordinator.h"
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
// Defined here and not in the header, because unique_ptr needs the full types of StoreCoordinator
// and SnapshotContext to delete them.
SavedData::~SavedData() = default;

std::string SavedData::applicationDocumentsDirectory() {
    // The generic data location is $XDG_DATA_HOME, or ~/.local/share without it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return (std::filesystem::path(base.toStdString()) / kApplicationId).string();
}

// Has three outcomes: a returned message is a system error, to be shown as the underlying one;
// `failed` with a new `reason` means that something other than a folder has its name; neither
// means the folder is ready. The caller has to look at both.
std::optional<platform::Message> SavedData::prepareFolder(const std::string& folder, bool& failed,
                                                          platform::Message& reason) {
    using platform::verbatim;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            reason = verbatim(fmt::format(kFoundAFile, folder));
            failed = true;
        }
        return std::nullopt;
    }
    // errno is copied before another call can overwrite it. Only ENOENT leads on to making the
    // folder; any other error (EACCES, say) leaves it unknown what is there.
    const int error = errno;
    if (error != ENOENT) {
        return platform::message("store_folder_cannot_be_looked_at", "%@ cannot be looked at: %@",
                                 {verbatim(folder), verbatim(std::strerror(error))});
    }
    // The folder does not exist yet: make it, and the folders above it.
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created) {
        return platform::message("store_folder_cannot_be_created", "The folder %@ cannot be created: %@",
                                 {verbatim(folder), verbatim(created.message())});
    }
    return std::nullopt;
}

StoreCoordinator* SavedData::persistentStoreCoordinator() {
    if (coordinator_) return coordinator_.get();
    const std::string folder = applicationDocumentsDirectory();
    bool failed = false;
    // The failure reasons and the description are the saved data's own texts, used as they stand.
    platform::Message reason = platform::verbatim(kDefaultFailureReason);
    std::optional<platform::Message> error = prepareFolder(folder, failed, reason);

    if (!failed && !error) {
        const std::string storePath = (std::filesystem::path(folder) / kStoreFileName).string();
        StoreOpening opening = openStore(storePath);
        if (opening.unreadable) opening = whenUnreadable(storePath, *opening.unreadable);
        error = std::move(opening.error);
        coordinator_ = std::move(opening.coordinator);
    }
    // With `failed` the alert shows the changed reason alone; with `error` it shows the default
    // reason and that error below it.
    if (failed || error) presentError({kInitDomain, kInitCode, kInitDescription, reason, error});
    return coordinator_.get();
}

StoreOpening SavedData::whenUnreadable(const std::string& storePath, const platform::Message& problem) {
    using platform::localized;
    // The file stays exactly as it is unless the user chooses to move it aside.
    const int answer = platform::services().alerts->runModal(
        {kInitDescription,
         fmt::format("{}\n\n{}\n\n{}", kDefaultFailureReason, problem.shown, localized("store_unreadable_choice")),
         {localized("store_move_aside"), localized("store_leave_alone")}});
    if (answer == platform::kAlertFirstButton) return moveStoreAsideAndOpen(storePath);
    platform::logAs(platform::LogDetail::Problem, "The store file cannot be read ({}); left as it is, working without saving",
                    problem.english);
    const platform::Message why =
        platform::message("store_not_saving",
                          "Kestrel is working without saving: the store file could not be read when Kestrel opened "
                          "it, and was left as it is.") +
        platform::verbatim("\n") + problem;
    // A coordinator without an error lets the program go on: no error alert follows, and a context
    // can be made from it.
    return {storeWithoutSaving(storePath, why), std::nullopt, std::nullopt};
}

SnapshotContext* SavedData::managedObjectContext() {
    if (context_) return context_.get();
    StoreCoordinator* coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    context_ = std::make_unique<SnapshotContext>(coordinator->saved);
    // Sent after context_ is set, so that a receiver that asks for the context gets this one and
    // does not start making a second.
    emit contextCreated(context_.get());
    return context_.get();
}

// Asking for the undo manager counts as a first use: it can create the folder, open the store and
// show an alert.
QUndoStack* SavedData::windowWillReturnUndoManager() {
    SnapshotContext* context = managedObjectContext();
    return context ? context->undoManager() : nullptr;
}

// Needs both the coordinator and the context, which it dereferences unchecked: its callers make
// sure of the context, and a context is only made from a coordinator. Fills `error` only when it
// returns false.
bool SavedData::save(std::optional<SavedDataError>& error) {
    StoreSave saved = saveStore(*coordinator_, context_->snapshots());
    if (saved.problem) {
        error = SavedDataError{kSaveDomain, kSaveCode, platform::localized("save_failed"), *saved.problem, std::nullopt};
        return false;
    }
    if (saved.merge) {
        // Another running Kestrel saved in between: what was written holds its work too.
        const std::string description = platform::substituteObjects(
            platform::localized("snapshot_merged"),
            {std::to_string(saved.merge->added), std::to_string(saved.merge->removed)});
        platform::logf("The store was saved by another Kestrel since this one read it: {} of its snapshots added, "
                       "{} it deleted removed ({})",
                       saved.merge->added, saved.merge->removed, coordinator_->storePath);
        // Comes before markSaved(): the merge goes onto the undo stack as a change of its own, and
        // marking first would leave that change behind the saved mark.
        context_->adoptMerge(std::move(saved.merge->snapshots), description);
    }
    context_->markSaved();
    return true;
}

void SavedData::saveAction() {
    SnapshotContext* context = managedObjectContext();
    if (!context) return;
    // An edit that cannot be applied is only logged here; the changes already in the context are
    // saved all the same.
    if (!context->commitEditing()) {
        platform::logf("{}:{} unable to commit editing before saving", kControllerClass, "saveAction:");
    }
    if (!context->hasChanges()) return;
    std::optional<SavedDataError> error;
    if (!save(error)) presentError(*error);
}

SavedData::TerminateReply SavedData::applicationShouldTerminate() {
    // Without a context there is no snapshot to lose, and asking managedObjectContext() for one
    // would open the store just to quit.
    if (!context_) return TerminateReply::TerminateNow;
    if (!context_->commitEditing()) {
        platform::logf("{}:{} unable to commit editing to terminate", kControllerClass, "applicationShouldTerminate:");
        context_->revealUncommittedEdits();
        return TerminateReply::TerminateCancel;
    }
    if (!context_->hasChanges()) return TerminateReply::TerminateNow;
    std::optional<SavedDataError> error;
    if (save(error)) return TerminateReply::TerminateNow;
    // As presentError() returns false, a failed save shows two alerts in a row: the error, then
    // the question whether to quit anyway.
    if (presentError(*error)) return TerminateReply::TerminateCancel;

    using platform::localized;
    const int answer = platform::services().alerts->runModal(
        {localized("Could not save changes while quitting. Quit anyway?"),
         localized("Quitting now will lose any changes you have made since the last successful save"),
         {localized("Quit anyway"), localized("Cancel")}});
    return answer == platform::kAlertFirstButton ? TerminateReply::TerminateNow : TerminateReply::TerminateCancel;
}

void SavedData::saveWithoutQuestion() {
    // Looks at context_ directly, because managedObjectContext() could open the store and raise an
    // alert that nobody answers.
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
                        error->failureReason.english);
    }
}

bool SavedData::presentError(const SavedDataError& error) {
    // Kept before the modal alert runs, so that the error can already be read while the alert is
    // open.
    lastPresented_ = error;
    std::string informative = error.failureReason.shown;
    if (error.underlying) informative += "\n\n" + error.underlying->shown;
    platform::services().alerts->runModal({error.description, informative, {platform::localized("Confirm")}});
    return false;
}

}  // namespace kestrel::app
