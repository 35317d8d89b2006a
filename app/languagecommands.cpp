/*
 * Stores each language picked in the main window's menu, and tells the user only if the next start
 * would differ from this run.
 */
#include "languagecommands.h"

#include "mainwindow.h"
#include "messages.h"

namespace mirelo {

LanguageCommands::LanguageCommands(MainWindow& main, Language running,
                                   const QStringList& uiLanguages, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_running(running)
    , m_uiLanguages(uiLanguages)
{
    // Ticking the item emits no languageChosen, which comes from triggered alone.
    m_main.setLanguageChoice(rememberedLanguageChoice());
    connect(&m_main, &MainWindow::languageChosen, this, &LanguageCommands::choose);
}

void LanguageCommands::choose(LanguageChoice choice)
{
    rememberLanguageChoice(choice);
    const Language next = languageFor(choice, m_uiLanguages);
    // Compared with this run, not the last choice: in a Japanese run, English then Japanese shows
    // one message, yet both are stored.
    if (next == m_running) {
        return;
    }
    // The name as the language calls itself, as in the menu.
    const QString name =
        next == Language::English ? QStringLiteral("English") : QStringLiteral("日本語");
    showInfoMessage(&m_main, tr("次に Mirelo を起動したときから、表示が%1に変わります。").arg(name));
}

} // namespace mirelo
