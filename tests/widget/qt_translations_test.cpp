// Qt's own dialogs speak the chosen language: the file dialog's labels and buttons,
// the buttons of a question, from Qt's translations.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/qt_translations.h"
#include "platform/fakes/fakes.h"

namespace kestrel::widget_tests {
namespace {

// Texts copied out of Qt's own dialogs, so that a sample taken before a translator is installed
// can be compared with one taken after.
struct QtTexts {
    QString saveButton, fileNameLabel, yesButton;
};

// Builds both dialogs anew on each call, so their texts come from the translators installed at
// that moment. Neither dialog is shown, so no event loop is needed.
QtTexts qtTexts() {
    QFileDialog files;
    // Qt's own dialog has the child widgets looked up below; a native one need not create them.
    files.setOption(QFileDialog::DontUseNativeDialog);
    // The button box holds a Save button only in this mode; when opening files it has Open
    // instead.
    files.setAcceptMode(QFileDialog::AcceptSave);
    QtTexts texts;
    texts.saveButton = files.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
    texts.fileNameLabel = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
    QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    texts.yesButton = question.button(QMessageBox::Yes)->text();
    return texts;
}

// Takes out the translations installed, so that the other tests see Qt's English.
void removeTranslations() {
    // findChildren returns a separate list, so deleting translators does not disturb the loop. It
    // finds only those parented to the application object.
    for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

TEST(QtTranslations, QtsOwnDialogsFollowTheChosenLanguage) {
    platform::fakes::FakeServices services;
    const QtTexts english = qtTexts();
    EXPECT_EQ(english.saveButton, "&Save");
    EXPECT_TRUE(app::installQtTranslations("en"));
    EXPECT_EQ(qtTexts().saveButton, english.saveButton) << "English is Qt's own";

    ASSERT_TRUE(app::installQtTranslations("zh-Hant")) << "Debian's qt6-translations-l10n is installed by ./test";
    const QtTexts chinese = qtTexts();
    // The texts are already copied, so the translators can go before the checks.
    removeTranslations();
    EXPECT_EQ(chinese.saveButton, QString::fromUtf8("儲存(&S)"));
    EXPECT_NE(chinese.fileNameLabel, english.fileNameLabel);
    EXPECT_NE(chinese.yesButton, english.yesButton);
    EXPECT_TRUE(services.log->lines.empty());
}

TEST(QtTranslations, AMissingTranslationIsLoggedAndQtStaysEnglish) {
    platform::fakes::FakeServices services;
    const QtTexts english = qtTexts();
    // A directory without files makes the lookup fail even where Qt's translations are installed.
    const QTemporaryDir empty;
    EXPECT_FALSE(app::installQtTranslations("zh-Hant", empty.path().toStdString()));
    EXPECT_EQ(qtTexts().saveButton, english.saveButton);
    ASSERT_EQ(services.log->lines.size(), 1u);
    EXPECT_NE(services.log->lines[0].find("no Qt translation for zh_TW"), std::string::npos) << services.log->lines[0];
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
}

}  // namespace
}  // namespace kestrel::widget_tests
