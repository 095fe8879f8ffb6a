// The yardstick for Kestrel's start-up: the smallest Qt Widgets program with a window,
// a label in it, on the same Qt and platform plugin. bench/startup_gui.sh times both
// from process start to the first frame of their window.
// Usage: kestrel-plain-window

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Kestrel"));
    label.setWindowTitle(QStringLiteral("Plain window"));
    label.resize(320, 120);
    label.show();
    return application.exec();
}
