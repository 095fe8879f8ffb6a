// A label that paints its own text colour must look exactly like a QLabel given that
// colour through its style sheet, and exactly like a QLabel when no colour is set.

#include <QLabel>
#include <QWidget>

#include <functional>

#include "platform/qt/text_color_label.h"

namespace kestrel::widget_tests {
namespace {

// A panel styled as the editor styles its command labels.
constexpr const char* kSheet =
    "QLabel { color: #ffffff; } QLabel:disabled { color: #6b717a; }"
    "QLabel[look=\"command\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fdc, stop:1 "
    "#2e63b6); border: 1px solid #4d89e6; border-radius: 6px; padding: 0 6px; }";

struct Setup {
    const char* name;
    std::function<void(QLabel&)> apply;
};

const Setup kSetups[] = {
    {"command label", [](QLabel& l) { l.setProperty("look", "command"); l.setAlignment(Qt::AlignCenter); }},
    {"left with indent", [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignVCenter); l.setIndent(9); }},
    {"right, margin", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); l.setMargin(3); }},
    {"disabled", [](QLabel& l) { l.setProperty("look", "command"); l.setEnabled(false); }},
};

// `setup` applied to a label of `kind` on a styled panel, painted.
template <typename Label>
QImage painted(const Setup& setup, const QString& ownSheet, std::function<void(Label&)> colour = {}) {
    QWidget panel;
    panel.setStyleSheet(kSheet);
    auto* label = new Label(&panel);
    label->setTextFormat(Qt::PlainText);
    label->setText("set position");
    label->setGeometry(0, 0, 120, 34);
    setup.apply(*label);
    label->setStyleSheet(ownSheet);
    if (colour) colour(*label);
    return label->grab().toImage();
}

TEST(TextColorLabel, PaintsAsAQLabelStyledWithThatColour) {
    using platform::TextColorLabel;
    for (const auto& setup : kSetups) {
        SCOPED_TRACE(setup.name);
        const QImage plain = painted<QLabel>(setup, "");
        EXPECT_TRUE(painted<TextColorLabel>(setup, "") == plain) << "no colour set";
        for (const QColor colour : {QColor(Qt::black), QColor(Qt::white), QColor("#30343c")}) {
            SCOPED_TRACE(colour.name().toStdString());
            const QImage bySheet = painted<QLabel>(setup, "color: " + colour.name() + ";");
            const QImage byLabel =
                painted<TextColorLabel>(setup, "", [&](TextColorLabel& l) { l.setTextColor(colour); });
            EXPECT_TRUE(byLabel == bySheet) << "painted unlike the sheet's colour";
        }
        const QImage takenBack = painted<TextColorLabel>(setup, "", [](TextColorLabel& l) {
            l.setTextColor(QColor(Qt::black));
            l.setTextColor(std::nullopt);
        });
        EXPECT_TRUE(takenBack == plain) << "the colour taken back";
    }
}

}  // namespace
}  // namespace kestrel::widget_tests
