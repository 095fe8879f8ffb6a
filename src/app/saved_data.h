#pragma once
// The application controller's saved-data store: the application data folder, the
// store coordinator (the store file attached), the context on the main thread, and
// the three ways they are reached: the Save action, the undo manager of a window
// whose delegate is the application controller, and the quit sequence. Nothing is
// made at launch: each piece comes the first time it is used, and while the store
// cannot be set up every use tries again and presents the error.

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message.h"

class QUndoStack;

namespace kestrel::app {

class SnapshotContext;
struct StoreCoordinator;
struct StoreOpening;

// An error as it is presented: one alert with the description, the failure reason
// and the underlying error (the log takes their English).
struct SavedDataError {
    std::string domain;
    int code = 0;
    std::string description;
    platform::Message failureReason;
    std::optional<platform::Message> underlying;
};

class SavedData : public QObject {
    Q_OBJECT
public:
    enum class TerminateReply { TerminateNow, TerminateCancel };

    explicit SavedData(QObject* parent = nullptr);
    ~SavedData() override;

    // $XDG_DATA_HOME/org.kestrel.Kestrel (~/.local/share/org.kestrel.Kestrel).
    static std::string applicationDocumentsDirectory();

    // The coordinator, made on first use; none while the store cannot be set up.
    StoreCoordinator* persistentStoreCoordinator();
    // The context, made on first use; none while there is no coordinator.
    SnapshotContext* managedObjectContext();
    // The context if it has been made, without making it.
    SnapshotContext* existingContext() const { return context_.get(); }

    // File > Save.
    void saveAction();
    // The undo manager of the windows the application controller is the delegate of.
    QUndoStack* windowWillReturnUndoManager();
    // The quit sequence's check: save pending changes, and ask when that fails. A
    // pending edit that cannot be applied cancels, and is shown to the user.
    TerminateReply applicationShouldTerminate();
    // Saving on the way out when nobody can answer (a termination signal, the session
    // ending): pending edits and changes are saved as far as they can be, and the log
    // says what was saved or why not. Nothing is asked, nothing cancels.
    void saveWithoutQuestion();

    // The last error presented (for the log and tests).
    const std::optional<SavedDataError>& lastPresentedError() const { return lastPresented_; }

signals:
    // The context exists now: windows attach to its undo manager and changes.
    void contextCreated(kestrel::app::SnapshotContext* context);

private:
    std::optional<platform::Message> prepareFolder(const std::string& folder, bool& failed, platform::Message& reason);
    // The store file cannot be read: asks whether to move it aside and start an empty
    // store, or to leave it and work without saving.
    StoreOpening whenUnreadable(const std::string& storePath, const platform::Message& problem);
    bool save(std::optional<SavedDataError>& error);
    // Presents the error; true when the presentation recovered from it (this alert
    // offers no recovery).
    bool presentError(const SavedDataError& error);

    std::unique_ptr<StoreCoordinator> coordinator_;
    std::unique_ptr<SnapshotContext> context_;
    std::optional<SavedDataError> lastPresented_;
};

}  // namespace kestrel::app
