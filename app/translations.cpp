#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace mirelo {

Translations::Translations(Language language)
    : m_language(language)
{
    const auto install = [this](const QString& name, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(name, folder) &&
            QCoreApplication::installTranslator(translator.get())) {
            m_installed.push_back(std::move(translator));
        }
    };
    switch (language) {
    case Language::Japanese:
        // The program's texts are Japanese already; Qt's own are English until translated.
        install(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        break;
    case Language::English:
        // Qt's own texts are English as they are.
        install(QStringLiteral("mirelo_en"), QStringLiteral(":/i18n"));
        break;
    }
}

Translations::~Translations()
{
    for (const auto& translator : m_installed) {
        QCoreApplication::removeTranslator(translator.get());
    }
}

} // namespace mirelo
