#pragma once
// SIGTERM, SIGINT and SIGHUP delivered through the event loop. The signal handler
// only writes the signal's number into a pipe (all a handler may safely do); a
// socket notifier on the pipe's other end reads it on the main thread, where the
// program can save and quit as it does for Kestrel › Quit.

#include <QObject>

#include <memory>
#include <string>

class QSocketNotifier;

namespace kestrel::platform {

class QtTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers, except for a signal that was ignored when the program
    // started (nohup); one instance per process.
    explicit QtTerminationSignals(QObject* parent = nullptr);
    // Puts the signals' earlier handlers back.
    ~QtTerminationSignals() override;

    // "SIGTERM", "SIGINT", "SIGHUP".
    static std::string name(int signal);

signals:
    // On the main thread, once for each signal that arrived.
    void received(int signal);

private:
    void readPipe();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrel::platform
