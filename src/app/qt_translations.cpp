#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/text_format.h"

namespace kestrel::app {

namespace {

// The locale whose Qt translation stands for the strings table `language`; empty for
// English, whose texts are Qt's own. Qt's Traditional Chinese is the Taiwanese one.
std::string qtLocaleName(const std::string& language) { return language == "zh-Hant" ? "zh_TW" : ""; }

}  // namespace

bool installQtTranslations(const std::string& language, const std::string& translations) {
    const std::string locale = qtLocaleName(language);
    if (locale.empty()) return true;
    const QString folder = translations.empty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                                : QString::fromStdString(translations);
    // Owned by the application, which keeps it installed for as long as it runs.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QString::fromStdString(locale)), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        platform::logf("Qt's own texts stay in English: no Qt translation for {} in {}", locale, folder.toStdString());
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace kestrel::app
