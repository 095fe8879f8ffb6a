/*
 * Replaces the application's style and palette in one call: colours are first set for all widget
 * states, then three text roles are overridden for disabled widgets.
 */
#include "app/app_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace kestrel::app {

void applyDarkStyle(QApplication& application) {
    // The application takes ownership of the style object, so nothing here deletes it.
    application.setStyle(QStyleFactory::create("Fusion"));
    QPalette dark;
    const QColor window(0x23, 0x27, 0x2e), base(0x16, 0x19, 0x1e), text(0xe8, 0xeb, 0xf0);
    const QColor button(0x33, 0x39, 0x44), accent(0x2f, 0x6f, 0xd6), muted(0x7c, 0x84, 0x90);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, QColor(0x30, 0x35, 0x3f));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::PlaceholderText, muted);
    dark.setColor(QPalette::Button, button);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, accent);
    dark.setColor(QPalette::HighlightedText, Qt::white);
    // 130 % of the accent's strongest channel, 0xd6 (214), would pass 255, so Qt caps the
    // brightness and lowers the saturation instead: links come out paler.
    dark.setColor(QPalette::Link, accent.lighter(130));
    // This must follow the calls above: setColor without a group writes the disabled group too and
    // would undo the muting.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, muted);
    }
    application.setPalette(dark);
}

}  // namespace kestrel::app
