#include "language.h"

#include <QSettings>

namespace mirelo {

namespace {

const QString choiceKey = QStringLiteral("Settings/LANGUAGE");

} // namespace

Language systemLanguage(const QStringList& uiLanguages)
{
    // "en", "en-US", "en-Latn-GB", ...; the C locale's list is just "C".
    const QString first = uiLanguages.value(0);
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
    const QVariant stored = QSettings().value(choiceKey);
    const QString value = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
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
    QSettings settings;
    switch (choice) {
    case LanguageChoice::Japanese:
        settings.setValue(choiceKey, languageCode(Language::Japanese));
        return;
    case LanguageChoice::English:
        settings.setValue(choiceKey, languageCode(Language::English));
        return;
    case LanguageChoice::System:
        break;
    }
    settings.remove(choiceKey);
}

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

} // namespace mirelo
