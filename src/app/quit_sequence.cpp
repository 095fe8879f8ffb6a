#include "app/quit_sequence.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSessionManager>

#include "app/saved_data.h"
#include "app/snapshot_context.h"
#include "platform/services.h"
#include "platform/text_format.h"

namespace kestrel::app {

QuitSequence::QuitSequence(SavedData& savedData, QObject* parent) : QObject(parent), savedData_(savedData) {
    if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

QuitSequence::~QuitSequence() {
    if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool QuitSequence::mayEnd() {
    if (ending_) return true;
    // A second way out while the first one's question is open (a menu and a key at
    // once) asks nothing more: the open question decides.
    if (checking_) return false;
    checking_ = true;
    const bool terminate = savedData_.applicationShouldTerminate() == SavedData::TerminateReply::TerminateNow;
    checking_ = false;
    return terminate || ending_;
}

void QuitSequence::quit() {
    if (mayEnd()) end();
}

void QuitSequence::quitWithoutQuestion(const std::string& reason) {
    if (ending_) return;
    platform::logf("{}: saving unsaved snapshots and quitting", reason);
    savedData_.saveWithoutQuestion();
    end();
}

void QuitSequence::commitSessionData(QSessionManager& manager) {
    if (ending_) return;
    if (!manager.allowsInteraction()) {
        platform::logLine("The session is ending: saving unsaved snapshots");
        savedData_.saveWithoutQuestion();
        return;
    }
    const bool terminate = mayEnd();
    manager.release();
    if (!terminate) {
        manager.cancel();
        return;
    }
    // Saved: Kestrel waits for the session to tell it to end (this may be a
    // checkpoint, not a logout), and that quit then has nothing to ask. Unsaved after
    // "Quit anyway": it ends now, so that the answer is not asked for a second time.
    const SnapshotContext* context = savedData_.existingContext();
    if (context && context->hasChanges()) end();
}

void QuitSequence::end() {
    ending_ = true;
    platform::services().log->flush();
    // exit(), not quit(): quit() would close every window in turn, and each close
    // could ask again. exit() stops every running event loop, an open alert's too.
    QCoreApplication::exit(0);
}

bool QuitSequence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !ending_) {
        // A quit from outside the menus (the session manager, QCoreApplication::quit):
        // the same check as Kestrel › Quit, once the event has been delivered.
        QMetaObject::invokeMethod(this, [this] { quit(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel::app
