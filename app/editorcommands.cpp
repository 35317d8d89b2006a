#include "app/editorcommands.h"

#include "app/mainwindow.h"
#include "common/appstate.h"
#include "common/busygate.h"
#include "common/statussink.h"
#include "editor/columnfill.h"
#include "editor/gridmodel.h"
#include "editor/gridpattern.h"
#include "editor/ledmode.h"
#include "editor/patterngridview.h"
#include "editor/patterntable.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace mirelo {

namespace {

QString timeRangeText()
{
    return QStringLiteral("設定範囲は、1≦n≦31です。");
}

} // namespace

EditorCommands::EditorCommands(MainWindow& main, AppState& state, GridModel& grid, BusyGate& gate,
                               QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
    , m_history(grid)
{
    // The grid part of the main window's load: headings first, then the view sized from them.
    layOutGrid(m_grid);
    m_main.patternGrid->setGridModel(&m_grid);

    connect(m_main.clearBufferAction, &QAction::triggered, this, &EditorCommands::clearBuffer);

    for (int led = 1; led <= 4; ++led) {
        const auto i = static_cast<std::size_t>(led - 1);
        // `activated` is the user's choice only; the lists' own index changes are not.
        connect(m_main.modeLists[i], &QComboBox::activated, this,
                [this, led](int entry) { modeChosen(led, entry); });
        // Also fires when the program empties the box after a fill.
        connect(m_main.timeBoxes[i], &QLineEdit::textChanged, this,
                &EditorCommands::timeBoxChanged);
        connect(m_main.timeBoxes[i], &QLineEdit::returnPressed, this,
                [this, led] { fillTimeFromBox(led); });
        connect(m_main.timeFillButtons[i], &QPushButton::clicked, this,
                [this, led] { fillTimeFromBox(led); });
    }
    connect(m_main.copyLed1To2Button, &QPushButton::clicked, this, [this] { copyLed(1, 2); });
    connect(m_main.copyLed2To1Button, &QPushButton::clicked, this, [this] { copyLed(2, 1); });

    connect(m_main.generateAction, &QAction::triggered, this, &EditorCommands::generatePattern);
    connect(m_main.undoAction, &QAction::triggered, this, &EditorCommands::undo);
    connect(m_main.redoAction, &QAction::triggered, this, &EditorCommands::redo);
    connect(&m_history, &GridHistory::canUndoChanged, this, &EditorCommands::updateHistoryActions);
    connect(&m_history, &GridHistory::canRedoChanged, this, &EditorCommands::updateHistoryActions);
    connect(&m_gate, &BusyGate::busyChanged, this, &EditorCommands::updateHistoryActions);
    updateHistoryActions();
}

bool EditorCommands::busy() const
{
    return m_gate.isBusy();
}

void EditorCommands::clearBuffer()
{
    if (busy()) {
        return;
    }
    clearPatternTable(m_state.patternTable, m_main);
    tableToGrid(m_state.patternTable, m_grid);
}

void EditorCommands::initModeLists()
{
    for (int led = 1; led <= 4; ++led) {
        QComboBox* list = m_main.modeLists[static_cast<std::size_t>(led - 1)];
        list->clear();
        for (int mode = 0; mode < namedModeCount; ++mode) {
            list->addItem(ledModeListText(mode));
        }
        list->setCurrentIndex(0);
        modeChosen(led, 0);
    }
    // The grid as start-up leaves it is where the user's history begins.
    m_history.clear();
}

void EditorCommands::modeChosen(int led, int entry)
{
    if (busy()) {
        return;
    }
    fillModeColumn(m_grid, 2 * led - 1, entry);
}

void EditorCommands::timeBoxChanged()
{
    m_main.setStatusText(messagePanel, timeRangeText());
}

void EditorCommands::fillTimeFromBox(int led)
{
    if (busy()) {
        return;
    }
    QLineEdit* box = m_main.timeBoxes[static_cast<std::size_t>(led - 1)];
    fillTimeColumn(m_grid, 2 * led, box->text());
    if (box->text().isEmpty()) {
        // Emptying an empty box is still a change of its text for the message panel.
        timeBoxChanged();
    } else {
        box->clear();
    }
}

void EditorCommands::copyLed(int fromLed, int toLed)
{
    if (busy()) {
        return;
    }
    copyLedSteps(m_grid, m_state.patternTable, fromLed, toLed);
}

void EditorCommands::generatePattern()
{
    if (busy() || m_generatorDialog) {
        return;
    }
    // The selected steps and the LEDs whose columns the selection touches; with one cell
    // selected, every step, and the LEDs chosen last time.
    GeneratorTarget steps;
    GeneratorChoices choices = m_generatorChoices;
    if (const GridRange selected = m_grid.selection(); selected.cellCount() > 1) {
        steps.firstStep = selected.firstRow - 1;
        steps.lastStep = selected.lastRow - 1;
        for (int led = 1; led <= 4; ++led) {
            choices.leds[static_cast<std::size_t>(led - 1)] =
                led >= selected.firstLed() && led <= selected.lastLed();
        }
    }
    GeneratorDialog dialog(patternFromGridTexts(m_grid), steps, choices, &m_main);
    m_generatorDialog = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_generatorDialog = nullptr;
    m_generatorChoices = dialog.choices();
    // An exchange cannot start while the dialog is up, but the dialog's answer may come late.
    if (!accepted || busy()) {
        return;
    }
    m_grid.setCellTexts(cellTextsOf(dialog.cells()));
}

void EditorCommands::undo()
{
    if (busy()) {
        return;
    }
    m_history.undo();
}

void EditorCommands::redo()
{
    if (busy()) {
        return;
    }
    m_history.redo();
}

void EditorCommands::updateHistoryActions()
{
    m_main.undoAction->setEnabled(!busy() && m_history.canUndo());
    m_main.redoAction->setEnabled(!busy() && m_history.canRedo());
}

} // namespace mirelo
