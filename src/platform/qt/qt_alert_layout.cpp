/*
 * Sizes a message box's text column and shortens the words that would not fit in it. One width,
 * worked out from the box's font and screen, serves as the limit for both texts and as the least
 * width of the grid column that holds them. The uncut texts go into the box's details only when a
 * word was shortened.
 */
#include "platform/qt/qt_alert_layout.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace kestrel::platform {
namespace {

constexpr int kPathLineCharacters = 64;
constexpr int kIconAndMargins = 100;  // the icon's column and the box's margins

QRect screenRoom(const QWidget& box) {
    const QWidget* parent = box.parentWidget();
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, 1024 by 768 stands in, which caps the text at 1024 * 3 / 4 - 100 =
    // 668 pixels.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The width the texts get: a path line, less on a narrow screen.
int textWidth(const QMessageBox& box) {
    // With characters 8 pixels wide on average a path line is 512 pixels. A screen 1920 wide
    // allows 1340, so 512 stands; one 800 wide allows 500, which wins. The floor of 120 holds on
    // tiny screens.
    const int pathLine = kPathLineCharacters * QFontMetrics(box.font()).averageCharWidth();
    return std::max(120, std::min(pathLine, screenRoom(box).width() * 3 / 4 - kIconAndMargins));
}

// Keeps the grid column of `label` at least `width` wide.
void holdColumnWidth(QMessageBox& box, const QLabel* label, int width) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || !label) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // A spacer of no height in a new row below the others widens the column without moving
    // anything already in the grid. The layout owns it from here on.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), column);
}

// `text` with each run of non-space characters wider than `room` pixels elided in
// the middle to fit; `elided` tells whether any was.
QString withLongWordsElided(const QString& text, const QFontMetrics& metrics, int room, bool& elided) {
    static const QRegularExpression kWord(QStringLiteral("\\S+"));
    QString fitted;
    qsizetype done = 0;
    elided = false;
    for (auto match = kWord.globalMatch(text); match.hasNext();) {
        const auto word = match.next();
        // The gap before each word is copied as it stands, so line breaks and runs of spaces
        // survive; only the words themselves are measured and cut.
        fitted += text.mid(done, word.capturedStart() - done);
        const QString shown = metrics.horizontalAdvance(word.captured()) > room
                                  ? metrics.elidedText(word.captured(), Qt::ElideMiddle, room)
                                  : word.captured();
        elided = elided || shown != word.captured();
        fitted += shown;
        done = word.capturedEnd();
    }
    fitted += text.mid(done);
    return fitted;
}

}  // namespace

void fitAlertTexts(QMessageBox& box, const QString& message, const QString& informative) {
    const int width = textWidth(box);
    const QFontMetrics metrics(box.font());
    bool messageCut = false, informativeCut = false;
    box.setText(withLongWordsElided(message, metrics, width, messageCut));
    box.setInformativeText(withLongWordsElided(informative, metrics, width, informativeCut));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (messageCut || informativeCut) box.setDetailedText(informative.isEmpty() ? message : message + "\n\n" + informative);
    // This comes last because setting the texts may make the box rebuild its grid, and the spacer
    // would go with the old one. If no label has this name, the width is left alone.
    holdColumnWidth(box, box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")), width);
}

}  // namespace kestrel::platform
