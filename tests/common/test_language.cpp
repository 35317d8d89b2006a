/*
 * Checks how a run's language follows from the system's UI language list, from an explicit choice,
 * and from what is stored under Settings/LANGUAGE. The first two tests pass literal lists to
 * systemLanguage() and languageFor(), so the machine's own locale plays no part. The other two go
 * through QSettings: one stores a value and reads it back as a choice, the other lets the program
 * write and looks at the entry. They share that store, so it is emptied between runs.
 */
#include "language.h"
#include "testmain.h"

#include <QSettings>

using namespace mirelo;

// addColumn() and QFETCH carry these values by meta type. The macro specialises a global template,
// so it stands outside the namespace.
Q_DECLARE_METATYPE(mirelo::Language)
Q_DECLARE_METATYPE(mirelo::LanguageChoice)

// Which language a run speaks: the system's first UI language decides unless the user chose.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this after each data row as well, so a value stored for one row cannot decide
    // the next.
    void cleanup() { QSettings().clear(); }

    void systemLanguageIsEnglishOnlyWhenTheFirstIsEnglish_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        // Keeps the order of the words, which matters because the first entry decides: "ja en
        // en-US" becomes three entries with "ja" in front.
        const auto list = [](const char* text) {
            return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        QTest::newRow("en_US, as QLocale lists it")
            << list("en-US en-Latn-US en") << Language::English;
        QTest::newRow("plain en (LANGUAGE=en)") << list("en en-Latn-US en-US") << Language::English;
        QTest::newRow("en_GB") << list("en-GB en-Latn-GB en") << Language::English;
        QTest::newRow("an underscore form") << list("en_AU") << Language::English;
        QTest::newRow("ja_JP") << list("ja-JP ja-Jpan-JP ja") << Language::Japanese;
        // Japanese is the fallback, not only the match for "ja": "C", an empty list and German all
        // end there.
        QTest::newRow("the C locale") << list("C") << Language::Japanese;
        QTest::newRow("no list at all") << QStringList() << Language::Japanese;
        QTest::newRow("German, no translation")
            << list("de-DE de-Latn-DE de") << Language::Japanese;
        QTest::newRow("English second only") << list("ja en en-US") << Language::Japanese;
        // Shares only its first letter with "en", so comparing less than the whole language code
        // would fail here.
        QTest::newRow("another language beginning with en-like letters")
            << list("eo") << Language::Japanese;
    }
    void systemLanguageIsEnglishOnlyWhenTheFirstIsEnglish()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        QCOMPARE(systemLanguage(uiLanguages), expected);
        // With System chosen, the list alone decides, so both functions must agree on the same
        // expected value.
        QCOMPARE(languageFor(LanguageChoice::System, uiLanguages), expected);
    }

    void aChosenLanguageOverridesTheSystem_data()
    {
        QTest::addColumn<LanguageChoice>("choice");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        const QStringList english{QStringLiteral("en-US")};
        // Followed by itself, this list would give Japanese, so an English result can only come
        // from the choice.
        const QStringList c{QStringLiteral("C")};
        QTest::newRow("Japanese on an English desktop")
            << LanguageChoice::Japanese << english << Language::Japanese;
        QTest::newRow("English in the C locale")
            << LanguageChoice::English << c << Language::English;
        QTest::newRow("English on an English desktop")
            << LanguageChoice::English << english << Language::English;
    }
    void aChosenLanguageOverridesTheSystem()
    {
        QFETCH(LanguageChoice, choice);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        QCOMPARE(languageFor(choice, uiLanguages), expected);
    }

    void theChoiceIsReadFromTheSettings_data()
    {
        // A QVariant column lets a row hold no value, a string or a list.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<LanguageChoice>("expected");
        QTest::newRow("nothing stored") << QVariant() << LanguageChoice::System;
        QTest::newRow("ja") << QVariant(QStringLiteral("ja")) << LanguageChoice::Japanese;
        QTest::newRow("en") << QVariant(QStringLiteral("en")) << LanguageChoice::English;
        QTest::newRow("a language without a translation")
            << QVariant(QStringLiteral("fr")) << LanguageChoice::System;
        QTest::newRow("written by hand in capitals")
            << QVariant(QStringLiteral("EN")) << LanguageChoice::System;
        // QVariant::toString() turns a list of one string into that string, so a reader relying on
        // it alone would take this for a plain "en".
        QTest::newRow("a list") << QVariant(QStringList{QStringLiteral("en")})
                                << LanguageChoice::System;
    }
    void theChoiceIsReadFromTheSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(LanguageChoice, expected);
        // The invalid QVariant means that the key is absent, which is not the same as an empty
        // value stored under it.
        if (stored.isValid()) {
            QSettings().setValue(QStringLiteral("Settings/LANGUAGE"), stored);
        }
        QCOMPARE(rememberedLanguageChoice(), expected);
    }

    // The order counts: System comes last, when "ja" is stored, so there is an entry to remove.
    void aRememberedChoiceIsKeptInTheSettingsFile()
    {
        rememberLanguageChoice(LanguageChoice::English);
        QCOMPARE(QSettings().value(QStringLiteral("Settings/LANGUAGE")).toString(),
                 QStringLiteral("en"));
        QCOMPARE(rememberedLanguageChoice(), LanguageChoice::English);
        rememberLanguageChoice(LanguageChoice::Japanese);
        QCOMPARE(rememberedLanguageChoice(), LanguageChoice::Japanese);
        // Following the system is having no choice stored, so the file has nothing to go stale.
        rememberLanguageChoice(LanguageChoice::System);
        // Asks contains() because value().toString() gives an empty string both for a missing key
        // and for an empty one.
        QVERIFY(!QSettings().contains(QStringLiteral("Settings/LANGUAGE")));
        QCOMPARE(rememberedLanguageChoice(), LanguageChoice::System);
    }
};

MIRELO_TEST_MAIN_CORE(TestLanguage)
#include "test_language.moc"
