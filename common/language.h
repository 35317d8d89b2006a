#pragma once

#include <QString>
#include <QStringList>

namespace mirelo {

// The languages the program's windows speak. Japanese is the program's own (its texts are
// written in it); English comes from the translation built into the program.
enum class Language
{
    Japanese,
    English
};

// What the user chose in the View menu: a language, or whatever the desktop speaks.
enum class LanguageChoice
{
    System,
    Japanese,
    English
};

// English when the first of the user's languages (QLocale::uiLanguages(): LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) is English; Japanese for any other, the C and POSIX locales included, so
// that a machine without a locale keeps the program as it always was.
Language systemLanguage(const QStringList& uiLanguages);

// The language a run speaks: the choice, or the system's for LanguageChoice::System.
Language languageFor(LanguageChoice choice, const QStringList& uiLanguages);

// The choice as remembered in the settings (Settings/LANGUAGE: "ja", "en"; anything else, or
// nothing, is the system's language), and remembering a new one. It takes effect at the next
// start: a window in two languages would be worse than one in the old.
LanguageChoice rememberedLanguageChoice();
void rememberLanguageChoice(LanguageChoice choice);

// "ja" or "en", as the translation files and Qt's own are named.
QString languageCode(Language language);

} // namespace mirelo
