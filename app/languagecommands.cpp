#include "app/languagecommands.h"

#include "app/mainwindow.h"
#include "common/messages.h"

#include <QAction>

namespace mirelo {

LanguageCommands::LanguageCommands(MainWindow& main, Language running,
                                   const QStringList& uiLanguages, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_running(running)
    , m_uiLanguages(uiLanguages)
{
    const std::pair<QAction*, LanguageChoice> items[] = {
        {m_main.japaneseAction, LanguageChoice::Japanese},
        {m_main.englishAction, LanguageChoice::English},
        {m_main.systemLanguageAction, LanguageChoice::System},
    };
    const LanguageChoice remembered = rememberedLanguageChoice();
    for (const auto& [action, choice] : items) {
        action->setChecked(choice == remembered);
        connect(action, &QAction::triggered, this, [this, choice = choice] { choose(choice); });
    }
}

void LanguageCommands::choose(LanguageChoice choice)
{
    rememberLanguageChoice(choice);
    const Language next = languageFor(choice, m_uiLanguages);
    if (next == m_running) {
        return;
    }
    // The name as the language calls itself, as in the menu.
    const QString name =
        next == Language::English ? QStringLiteral("English") : QStringLiteral("日本語");
    showInfoMessage(&m_main, 0,
                    tr("次に Mirelo を起動したときから、表示が%1に変わります。").arg(name));
}

} // namespace mirelo
