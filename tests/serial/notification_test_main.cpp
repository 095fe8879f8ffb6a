// The notification tests talk to a service of their own on a private session bus:
// the program starts itself again under dbus-run-session (with a bus configuration
// that has no activatable services), so no test ever reaches the user's desktop.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    if (!std::getenv("KESTREL_TEST_PRIVATE_BUS")) {
        ::setenv("KESTREL_TEST_PRIVATE_BUS", "1", 1);
        std::string config = std::string("--config-file=") + KESTREL_TEST_BUS_CONFIG;
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), config.data(), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("dbus-run-session", args.data());
        std::perror("kestrel_notification_tests: cannot run dbus-run-session (package dbus-daemon)");
        // Never fall back on the user's own bus: the tests find no private bus and fail.
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("KESTREL_TEST_PRIVATE_BUS", "missing", 1);
    }
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
