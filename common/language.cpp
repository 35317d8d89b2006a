/*
 * Chooses between Japanese and English from the desktop's languages and the user's remembered
 * choice. A choice is kept as the code that languageCode() gives, and reading compares with the
 * same function, so both directions change together. languageFor() looks at the desktop's list
 * only when the choice is System.
 */
#include "language.h"

#include "settings.h"

namespace mirelo {

Language systemLanguage(const QStringList& uiLanguages)
{
    // "en", "en-US", "en-Latn-GB", ...; the C locale's list is just "C".
    const QString first = uiLanguages.value(0);
    // The separator is part of the prefix, so "en-US" and "en_GB" match but another code that
    // merely begins with "en" does not. An empty list gives an empty text and so Japanese.
    const bool english = first.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0 ||
                         first.startsWith(QLatin1String("en-"), Qt::CaseInsensitive) ||
                         first.startsWith(QLatin1String("en_"), Qt::CaseInsensitive);
    return english ? Language::English : Language::Japanese;
}

Language languageFor(LanguageChoice choice, const QStringList& uiLanguages)
{
    switch (choice) {
    case LanguageChoice::Japanese:
        return Language::Japanese;
    case LanguageChoice::English:
        return Language::English;
    case LanguageChoice::System:
        break;
    }
    return systemLanguage(uiLanguages);
}

LanguageChoice rememberedLanguageChoice()
{
    // Only a text counts; a list written by hand ("en, ja") is no choice.
    const QString value = Settings().languageCode();
    if (value == languageCode(Language::Japanese)) {
        return LanguageChoice::Japanese;
    }
    if (value == languageCode(Language::English)) {
        return LanguageChoice::English;
    }
    return LanguageChoice::System;
}

void rememberLanguageChoice(LanguageChoice choice)
{
    Settings settings;
    switch (choice) {
    case LanguageChoice::Japanese:
        settings.setLanguageCode(languageCode(Language::Japanese));
        return;
    case LanguageChoice::English:
        settings.setLanguageCode(languageCode(Language::English));
        return;
    case LanguageChoice::System:
        break;
    }
    // An empty code equals neither language's, which rememberedLanguageChoice() takes as System.
    settings.setLanguageCode({});
}

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

} // namespace mirelo
