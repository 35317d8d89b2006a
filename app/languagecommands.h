#pragma once

#include "language.h"

#include <QObject>
#include <QStringList>

namespace mirelo {

class MainWindow;

// The View menu's "言語(&L)": remembers the language chosen for the next start and says when
// that changes what the window will speak; the running window keeps its language.
class LanguageCommands : public QObject
{
    Q_OBJECT
public:
    // `running` is the language of this run, `uiLanguages` the system's (QLocale's), by which
    // "システムに合わせる" is decided.
    LanguageCommands(MainWindow& main, Language running, const QStringList& uiLanguages,
                     QObject* parent = nullptr);

    void choose(LanguageChoice choice);

private:
    MainWindow& m_main;
    Language m_running;
    QStringList m_uiLanguages;
};

} // namespace mirelo
