// Termination signals arrive on the main thread through the event loop, one delivery
// per signal, and a signal ignored when the program started (nohup) stays ignored.

#include <signal.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/qt/qt_termination_signals.h"

namespace kestrel::widget_tests {
namespace {

TEST(TerminationSignals, ArriveThroughTheEventLoopAndAnIgnoredOneStaysIgnored) {
    // As a program starts from a terminal, but with SIGHUP ignored as under nohup.
    struct sigaction byDefault {}, ignore {}, before[3];
    byDefault.sa_handler = SIG_DFL;
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTERM, &byDefault, &before[0]);
    ::sigaction(SIGINT, &byDefault, &before[1]);
    ::sigaction(SIGHUP, &ignore, &before[2]);
    {
        platform::QtTerminationSignals termination;
        QSignalSpy received(&termination, &platform::QtTerminationSignals::received);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        EXPECT_TRUE(received.isEmpty()) << "delivered inside the handler, not by the event loop";
        ::raise(SIGHUP);  // ignored: the process goes on and nothing is delivered
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }));
        QTest::qWait(20);
        ASSERT_EQ(received.size(), 2);
        EXPECT_EQ(received[0][0].toInt(), SIGTERM);
        EXPECT_EQ(received[1][0].toInt(), SIGINT);
        EXPECT_EQ(platform::QtTerminationSignals::name(SIGHUP), "SIGHUP");
    }
    // Gone with the object: the earlier handling is back.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    ::sigaction(SIGTERM, &before[0], nullptr);
    ::sigaction(SIGINT, &before[1], nullptr);
    ::sigaction(SIGHUP, &before[2], nullptr);
}

}  // namespace
}  // namespace kestrel::widget_tests
