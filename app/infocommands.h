#pragma once

#include "language.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace mirelo {

class HelpViewer;
class AboutBox;
class MainWindow;

// The Help menu: the mode demonstration window, the help file and the About box.
class InfoCommands : public QObject
{
    Q_OBJECT
public:
    // `appFolder` is the program's folder with a separator at its end, where the help file is.
    // `about` is the box that start-up loaded and filled; it is shown first, and each later
    // showing replaces it with a newly made one once it has been closed. The help file is the
    // one in the run's `language`.
    InfoCommands(MainWindow& main, const QString& appFolder, QPointer<AboutBox>& about,
                 Language language = Language::Japanese, QObject* parent = nullptr);
    ~InfoCommands() override;

    // "LEDモードについて": a new mode window, modal over the main window, until it is closed.
    void showModeWindow();
    // "ヘルプ(&H)": the help file beside the program, at its contents page.
    void showHelp();
    // "バージョン情報(&A)": the About box, modal over the main window, until it is closed.
    void showAboutBox();

    HelpViewer* helpViewer() const;
    QString helpFileName() const;

private:
    MainWindow& m_main;
    QString m_appFolder;
    Language m_language;
    QPointer<AboutBox>& m_about;
    QPointer<HelpViewer> m_help;
};

} // namespace mirelo
