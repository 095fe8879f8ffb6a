#pragma once
// A freshly built editor on the platform doubles, with the shared state as the
// program has it at start, and helpers that press, drag and release the mouse at
// window coordinates (origin bottom left, y up).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

#include "app/app_delegate.h"
#include "app/startup_tables.h"
#include "editor/view_controller.h"
#include "platform/fakes/fakes.h"
#include "platform/qt/qt_text_pacer.h"
#include "state/shared_state.h"

namespace kestrel::widget_tests {

class EditorTest : public ::testing::Test {
public:  // open to the table-driven cases
    void SetUp() override {
        app::resetProgramState();
        app::buildStartupTables();
        services.log->lines.clear();
        editor = std::make_unique<editor::ViewController>();
    }

    void TearDown() override {
        editor.reset();
        app::resetProgramState();
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        T* widget = editor->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // What the widget shows once the paced texts are handed over.
    QString text(const char* name) const {
        platform::TextPacer::instance().flush();
        if (auto* edit = editor->findChild<QLineEdit*>(name)) return edit->text();
        return {};
    }

    // Sends a mouse event to the editor at a window point (y up).
    void mouse(QEvent::Type type, double x, double yUp, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(x, 768 - yUp);
        QMouseEvent event(type, local, editor->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &event);
    }
    void press(double x, double y) { mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton); }
    void drag(double x, double y) { mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    void release(double x, double y) { mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }

    // An open fake port behind the controller that writes every frame.
    std::shared_ptr<platform::fakes::FakeSerialPort> attachPort() {
        auto port = std::make_shared<platform::fakes::FakeSerialPort>("usb-test", "/dev/null");
        port->reportOpen = false;  // no open notice: the status line stays as it is
        app::appdelegate->setSerialPort(port);
        port->open();
        return port;
    }

    platform::fakes::FakeServices services;
    std::unique_ptr<editor::ViewController> editor;
};

}  // namespace kestrel::widget_tests
