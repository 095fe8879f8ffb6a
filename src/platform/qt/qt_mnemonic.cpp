#include "platform/qt/qt_mnemonic.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

namespace kestrel::platform {

namespace {

bool isMnemonicCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

QString withMnemonic(const QString& text, QString& taken, QChar fallback) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (c == u'&') {
            ++i;  // an escaped '&' is no candidate
            continue;
        }
        if (isMnemonicCharacter(c) && !taken.contains(c.toLower())) {
            taken += c.toLower();
            return escaped.left(i) + u'&' + escaped.mid(i);
        }
    }
    taken += fallback.toLower();
    return escaped + QStringLiteral("(&%1)").arg(fallback.toUpper());
}

QString withoutMnemonic(const QString& text) {
    // The form of texts without a Latin letter first: "(&X)" after the words.
    static const QRegularExpression appended(QStringLiteral("\\(&[A-Za-z0-9]\\)"));
    QString plain = text;
    plain.remove(appended);
    QString out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&' && i + 1 < plain.size()) ++i;  // "&&" keeps one '&', "&K" keeps the K
        out += plain[i];
    }
    return out;
}

void setButtonLabel(QLabel* label, QAbstractButton* button, const QString& text, QString& taken, QChar fallback) {
    // A label's mnemonic clicks a button buddy (QLabel animates the click).
    label->setBuddy(button);
    label->setText(withMnemonic(text, taken, fallback));
}

}  // namespace kestrel::platform
