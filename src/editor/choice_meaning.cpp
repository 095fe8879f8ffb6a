/*
 * Lays a dimmed label over a combo box's edit field, just after the typed text, and recomputes it
 * whenever the text, size or font changes. The label is hidden when the text is not a bare value
 * in range or too little room is left.
 */
#include "editor/choice_meaning.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace kestrel::editor {
namespace {

constexpr int kGap = 6;  // between the value and its meaning

// The index a bare register value names, or -1 for any other text.
int bareValue(const QString& text, int count) {
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    // Comparing with the number written back refuses other spellings: "2" gives 2, but "02" and
    // "+2" give -1.
    return number && text.trimmed() == QString::number(value) && value >= 0 && value < count ? value : -1;
}

}  // namespace

ChoiceMeaning::ChoiceMeaning(QComboBox& box, QStringList shortForms)
    : QObject(&box), box_(box), shortForms_(std::move(shortForms)), hint_(nullptr) {
    QLineEdit* edit = box.lineEdit();
    // A box that cannot be edited has no line edit; the hint stays null and the other methods do
    // nothing.
    if (!edit) return;
    hint_ = new QLabel(edit);
    hint_->setObjectName(box.objectName() + "_meaning");
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::WindowText, edit->palette().color(QPalette::PlaceholderText));
    hint_->setPalette(palette);
    hint_->hide();
    connect(&box, &QComboBox::editTextChanged, this, [this] { update(); });
    edit->installEventFilter(this);
    update();
}

QString ChoiceMeaning::shownHint() const { return hint_ && !hint_->isHidden() ? hint_->text() : QString(); }

bool ChoiceMeaning::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_.lineEdit() && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        update();
    }
    // The event is only watched, so the field still handles it.
    return false;
}

void ChoiceMeaning::update() {
    QLineEdit* edit = box_.lineEdit();
    if (!hint_ || !edit) return;
    const int value = bareValue(edit->text(), static_cast<int>(shortForms_.size()));
    if (value < 0) {
        hint_->hide();
        return;
    }
    hint_->setFont(edit->font());
    const QFontMetrics metrics(edit->font());
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // With no margins and text 8 pixels wide, left is 2 + 8 + 6 = 16, and a field 100 wide leaves
    // 82 for the hint.
    const int left = margins.left() + 2 + metrics.horizontalAdvance(edit->text()) + kGap;
    const int room = edit->width() - left - margins.right() - 2;
    if (room < metrics.averageCharWidth() * 2) {
        hint_->hide();
        return;
    }
    hint_->setText(metrics.elidedText(shortForms_[value], Qt::ElideRight, room));
    hint_->setGeometry(left, 0, room, edit->height());
    hint_->show();
}

}  // namespace kestrel::editor
