/*
 * Collects the controls of four windows (main window, port dialog, mode window, About box) into
 * plain structs of pointers for tests to use. Each struct does its lookups in its constructor
 * through part(), which searches the window's object tree by type and object name, and a small
 * function per window returns the filled struct. The window keeps ownership of the objects, so the
 * pointers are valid only while those objects live. A struct is a snapshot: it does not follow
 * controls that are created or deleted later. A renamed object still compiles but leaves a null
 * pointer, which a test meets at run time.
 */
#pragma once

#include "mainwindow.h"
#include "statusbar.h"
#include "patterngridview.h"
#include "timelegend.h"
#include "ledsample.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <vector>

namespace mirelo::test {

// A window's part by its object name: the tests reach the controls a user sees the way the
// accessibility tree does, by name, never through the window's own members. Null when there is
// none of that name and kind.
template <typename T = QWidget> T* part(const QObject& window, const QString& name)
{
    // findChild searches all descendants, not just direct children, so moving a control into
    // another layout or frame does not break the lookup. The type must fit as well as the name: an
    // object of the right name but another class is passed over, while one of a class derived from
    // T is accepted. QAction and QTimer are not widgets, so for them T must be given. The result
    // is not const even though the window is, which lets a test click or edit through it.
    return window.findChild<T*>(name);
}

// The main window's controls, menus and items, by their object names.
struct MainWindowParts
{
    explicit MainWindowParts(const MainWindow& main)
    {
        clientFrame = part<QLabel>(main, QStringLiteral("clientFrame"));
        openButton = part<QToolButton>(main, QStringLiteral("openButton"));
        saveButton = part<QToolButton>(main, QStringLiteral("saveButton"));
        readButton = part<QToolButton>(main, QStringLiteral("readButton"));
        writeButton = part<QToolButton>(main, QStringLiteral("writeButton"));
        instructionsLabel = part<QLabel>(main, QStringLiteral("instructionsLabel"));
        copyLed1To2Button = part<QPushButton>(main, QStringLiteral("copyLed1To2Button"));
        copyLed2To1Button = part<QPushButton>(main, QStringLiteral("copyLed2To1Button"));
        // These two names count from 0, like the array: rowCaption0 and rowCaption1.
        for (std::size_t i = 0; i < 2; ++i) {
            rowCaptions[i] = part<QLabel>(main, QStringLiteral("rowCaption%1").arg(i));
        }
        // Here the names count from 1 and the arrays from 0: i = 2 looks up modeList3,
        // timeFillButton3 and timeBox3 and stores them at index 2.
        for (std::size_t i = 0; i < 4; ++i) {
            modeLists[i] = part<QComboBox>(main, QStringLiteral("modeList%1").arg(i + 1));
            timeFillButtons[i] =
                part<QPushButton>(main, QStringLiteral("timeFillButton%1").arg(i + 1));
            timeBoxes[i] = part<QLineEdit>(main, QStringLiteral("timeBox%1").arg(i + 1));
        }
        // The next three are the program's own widget classes. The lookup compares meta-objects,
        // so each needs Q_OBJECT to be told apart from its base class.
        patternGrid = part<PatternGridView>(main, QStringLiteral("patternGrid"));
        timeLegend = part<TimeLegend>(main, QStringLiteral("timeLegend"));
        statusPanels = part<StatusBar>(main, QStringLiteral("statusPanels"));

        // Both helpers hold the window by reference, which is enough because they are used only
        // inside this constructor. An action or menu is found only if the window is among its
        // QObject ancestors; being shown in a menu is not enough.
        const auto menu = [&main](const char* name) {
            return part<QMenu>(main, QString::fromLatin1(name));
        };
        const auto action = [&main](const char* name) {
            return part<QAction>(main, QString::fromLatin1(name));
        };
        fileMenu = menu("fileMenu");
        openAction = action("openAction");
        examplesMenu = menu("examplesMenu");
        // Must come after the examplesMenu lookup. Without that menu the list stays empty instead
        // of the loop dereferencing null.
        if (examplesMenu) {
            // The items are taken in menu order and not by name, so a separator or submenu entry
            // would be listed too.
            for (QAction* a : examplesMenu->actions()) {
                exampleActions.push_back(a);
            }
        }
        // Only the menu is kept, not its entries as for the examples; a test reads them from
        // recentMenu->actions() when it needs them.
        recentMenu = menu("recentMenu");
        clearRecentAction = action("clearRecentAction");
        saveAction = action("saveAction");
        saveAsAction = action("saveAsAction");
        exitAction = action("exitAction");
        editMenu = menu("editMenu");
        undoAction = action("undoAction");
        redoAction = action("redoAction");
        cutAction = action("cutAction");
        copyAction = action("copyAction");
        pasteAction = action("pasteAction");
        deleteAction = action("deleteAction");
        selectAllAction = action("selectAllAction");
        insertStepsAction = action("insertStepsAction");
        removeStepsAction = action("removeStepsAction");
        generateAction = action("generateAction");
        viewMenu = menu("viewMenu");
        statusBarAction = action("statusBarAction");
        previewAction = action("previewAction");
        languageMenu = menu("languageMenu");
        japaneseAction = action("japaneseAction");
        englishAction = action("englishAction");
        systemLanguageAction = action("systemLanguageAction");
        toolsMenu = menu("toolsMenu");
        clearBufferAction = action("clearBufferAction");
        restoreDefaultAction = action("restoreDefaultAction");
        verifyAfterWriteAction = action("verifyAfterWriteAction");
        portCheckAction = action("portCheckAction");
        helpMenu = menu("helpMenu");
        modeWindowAction = action("modeWindowAction");
        helpAction = action("helpAction");
        aboutAction = action("aboutAction");
    }

    QLabel* clientFrame = nullptr;
    QToolButton* openButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* readButton = nullptr;
    QToolButton* writeButton = nullptr;
    QLabel* instructionsLabel = nullptr;
    QPushButton* copyLed1To2Button = nullptr;
    QPushButton* copyLed2To1Button = nullptr;
    std::array<QLabel*, 2> rowCaptions{};
    std::array<QComboBox*, 4> modeLists{};
    std::array<QPushButton*, 4> timeFillButtons{};
    std::array<QLineEdit*, 4> timeBoxes{};
    PatternGridView* patternGrid = nullptr;
    TimeLegend* timeLegend = nullptr;
    StatusBar* statusPanels = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QMenu* examplesMenu = nullptr;
    // Empty both when the menu is missing and when it has no items; examplesMenu tells the two
    // apart.
    std::vector<QAction*> exampleActions;
    QMenu* recentMenu = nullptr;
    QAction* clearRecentAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* editMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* insertStepsAction = nullptr;
    QAction* removeStepsAction = nullptr;
    QAction* generateAction = nullptr;
    QMenu* viewMenu = nullptr;
    QAction* statusBarAction = nullptr;
    QAction* previewAction = nullptr;
    QMenu* languageMenu = nullptr;
    QAction* japaneseAction = nullptr;
    QAction* englishAction = nullptr;
    QAction* systemLanguageAction = nullptr;
    QMenu* toolsMenu = nullptr;
    QAction* clearBufferAction = nullptr;
    QAction* restoreDefaultAction = nullptr;
    QAction* verifyAfterWriteAction = nullptr;
    QAction* portCheckAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* modeWindowAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
};

// Each call repeats all the lookups, so calling it again picks up controls created since.
inline MainWindowParts parts(const MainWindow& main)
{
    return MainWindowParts(main);
}

// The port dialog's controls.
struct PortDialogParts
{
    // Takes any QWidget, so the wrong window compiles too. A non-null okButton does not prove the
    // right one was passed, since the About box is searched for that same name.
    explicit PortDialogParts(const QWidget& dialog)
    {
        frameLabel = part<QLabel>(dialog, QStringLiteral("frameLabel"));
        portGroup = part<QGroupBox>(dialog, QStringLiteral("portGroup"));
        for (std::size_t i = 0; i < 4; ++i) {
            options[i] = part<QRadioButton>(dialog, QStringLiteral("portOption%1").arg(i + 1));
        }
        // Second names for the same four pointers, so they must be copied after the loop; before
        // it they would all be null.
        com1Option = options[0];
        com2Option = options[1];
        com3Option = options[2];
        com4Option = options[3];
        okButton = part<QPushButton>(dialog, QStringLiteral("okButton"));
        cancelButton = part<QPushButton>(dialog, QStringLiteral("cancelButton"));
        infoLabel = part<QLabel>(dialog, QStringLiteral("infoLabel"));
    }
    // The option button for port n (1 to 4).
    QRadioButton* option(int port) const
    {
        // The range is checked before the subtraction: port 0 would otherwise become -1 and, as an
        // unsigned index, a huge one. option(3) gives options[2], the button named portOption3;
        // option(0) and option(5) give null.
        return port >= 1 && port <= 4 ? options[static_cast<std::size_t>(port - 1)] : nullptr;
    }

    QLabel* frameLabel = nullptr;
    QGroupBox* portGroup = nullptr;
    std::array<QRadioButton*, 4> options{};
    QRadioButton* com1Option = nullptr;
    QRadioButton* com2Option = nullptr;
    QRadioButton* com3Option = nullptr;
    QRadioButton* com4Option = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* infoLabel = nullptr;
};

inline PortDialogParts portParts(const QWidget& dialog)
{
    return PortDialogParts(dialog);
}

// The mode window's table, button and timer.
struct ModeWindowParts
{
    explicit ModeWindowParts(const QWidget& window)
    {
        // Names and indexes both count from 0 here, so modeLabels[5] is modeLabel5.
        for (std::size_t i = 0; i < 6; ++i) {
            modeLabels[i] = part<QLabel>(window, QStringLiteral("modeLabel%1").arg(i));
            descriptionLabels[i] =
                part<QLabel>(window, QStringLiteral("descriptionLabel%1").arg(i));
        }
        // One sample fewer than there are labels, so a mode number works as an index only up to 4;
        // samples[5] would be past the end.
        for (std::size_t i = 0; i < 5; ++i) {
            samples[i] = part<LedSample>(window, QStringLiteral("sample%1").arg(i));
        }
        closeButton = part<QPushButton>(window, QStringLiteral("closeButton"));
        // Found only if the timer has the window as an ancestor and carries this object name; a
        // timer held as a plain member without a parent would give null.
        animationTimer = part<QTimer>(window, QStringLiteral("animationTimer"));
    }

    std::array<QLabel*, 6> modeLabels{};
    std::array<LedSample*, 5> samples{}; // samples[4] serves modes 4 and 5
    std::array<QLabel*, 6> descriptionLabels{};
    QPushButton* closeButton = nullptr;
    QTimer* animationTimer = nullptr;
};

// The struct may be a temporary, as in modeParts(window).closeButton: the pointer outlives it
// because the struct owns nothing.
inline ModeWindowParts modeParts(const QWidget& window)
{
    return ModeWindowParts(window);
}

// The About box's labels, separator and buttons.
struct AboutBoxParts
{
    explicit AboutBoxParts(const QWidget& box)
    {
        iconLabel = part<QLabel>(box, QStringLiteral("iconLabel"));
        titleLabel = part<QLabel>(box, QStringLiteral("titleLabel"));
        versionLabel = part<QLabel>(box, QStringLiteral("versionLabel"));
        descriptionLabel = part<QLabel>(box, QStringLiteral("descriptionLabel"));
        // QLabel derives from QFrame, so a label of this name would be accepted as well.
        separatorDark = part<QFrame>(box, QStringLiteral("separatorDark"));
        separatorLight = part<QFrame>(box, QStringLiteral("separatorLight"));
        disclaimerLabel = part<QLabel>(box, QStringLiteral("disclaimerLabel"));
        supportButton = part<QPushButton>(box, QStringLiteral("supportButton"));
        okButton = part<QPushButton>(box, QStringLiteral("okButton"));
    }

    QLabel* iconLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QFrame* separatorDark = nullptr;
    QFrame* separatorLight = nullptr;
    QLabel* disclaimerLabel = nullptr;
    QPushButton* supportButton = nullptr;
    QPushButton* okButton = nullptr;
};

inline AboutBoxParts aboutParts(const QWidget& box)
{
    return AboutBoxParts(box);
}

} // namespace mirelo::test
