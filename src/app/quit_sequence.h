#pragma once
// How Kestrel ends, whichever way it is asked to: Kestrel › Quit (Ctrl+Q), closing
// the main window, the system asking the application to quit (the session ending),
// or a termination signal. Each way runs the saved-data check once, before anything
// is closed: Cancel leaves every window as it was. Once the check lets the program
// end, the main event loop stops and the clean-up the program registered for the end
// of the loop runs (the simulator stops, the port manager shuts down); nothing asks
// again on the way out.

#include <QObject>

#include <string>

class QSessionManager;

namespace kestrel::app {

class SavedData;

class QuitSequence : public QObject {
    Q_OBJECT
public:
    // Watches the application's Quit events, so that a quit asked for by the system
    // goes the same way as Kestrel › Quit.
    explicit QuitSequence(SavedData& savedData, QObject* parent = nullptr);
    ~QuitSequence() override;

    // The saved-data check (saves pending changes, and asks when that fails): true
    // when the program may end. False while another check is still asking.
    bool mayEnd();
    // Kestrel › Quit: the check, then the end.
    void quit();
    // A termination signal: there is nobody to answer a question, so unsaved
    // snapshots are saved without one, the log says what was saved or why not, and
    // the program ends, even while a question of another quit is still open.
    void quitWithoutQuestion(const std::string& reason);
    // The session is ending and the session manager asks the program to save.
    void commitSessionData(QSessionManager& manager);

    // Stops the main event loop; the program's end-of-loop clean-up runs next.
    void end();
    bool ending() const { return ending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SavedData& savedData_;
    bool checking_ = false;
    bool ending_ = false;
};

}  // namespace kestrel::app
