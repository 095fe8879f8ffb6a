#include "dialogs/about.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QShortcut>

#include "platform/text_format.h"
#include "ui_about.h"

namespace kestrel::dialogs {

using platform::localized;

About::About(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::About>()) {
    ui_->setupUi(this);
    // Escape closes the panel, as it closes any dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    viewDidLoad();
}

About::~About() = default;

void About::viewDidLoad() {
    const QString title = QString::fromStdString(localized("about"));
    setWindowTitle(title);
    ui_->abouttitle->setText(title);
    // The version is the build's project version, which the entry point gives the
    // application; the format is fixed, not looked up.
    ui_->versionlab->setText(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()));
    ui_->aboutContent->setPlainText(QString::fromStdString(localized("about_content")));
}

void About::viewWillLayout() {
    QWidget* holder = window();
    QPalette palette = holder->palette();
    palette.setColor(QPalette::Window, Qt::black);
    holder->setPalette(palette);
    holder->setAutoFillBackground(true);
}

bool About::event(QEvent* event) {
    // The layout passes of the panel: its first Show, every Resize and LayoutRequest.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            viewWillLayout();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void showAboutPanel(QWidget* parent) {
    static QPointer<About> panel;
    if (!panel) {
        panel = new About(parent);
        panel->setWindowFlag(Qt::Window);
        panel->setAttribute(Qt::WA_DeleteOnClose);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

}  // namespace kestrel::dialogs
