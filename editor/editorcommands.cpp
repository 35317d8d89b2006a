/*
 * Turns menu, list, box and button events on the main window into edits of the grid model and the
 * pattern table. The constructor prepares the grid, attaches it to its view and connects the
 * controls. Each handler that edits the grid or the table asks the gate first and returns without
 * a message while it is busy. InitModeLists() is a separate step that sends its first choice
 * through the same handler as the user's.
 */
#include "editor/editorcommands.h"

#include "editor/columnfill.h"
#include "editor/gridmodel.h"
#include "editor/gridview.h"
#include "editor/ledmode.h"
#include "editor/patterntable.h"
#include "shell/appstate.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"
#include "shell/statussink.h"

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

EditorCommands::EditorCommands(frmMain& main, AppState& state, GridModel& grid, BusyGate& gate,
                               QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_state(state)
    , m_grid(grid)
    , m_gate(gate)
{
    // The grid part of the main window's load: headings first, then the view sized from them.
    LayOutGrid(m_grid);
    m_main.MSFlexGrid1->setGridModel(&m_grid);

    connect(m_main.mnuBufferClear, &QAction::triggered, this, &EditorCommands::BufferClear);

    for (int led = 1; led <= 4; ++led) {
        const auto i = static_cast<std::size_t>(led - 1);
        // `activated` is the user's choice only; the lists' own index changes are not.
        connect(m_main.Combo_led[i], &QComboBox::activated, this,
                [this, led](int entry) { modeChosen(led, entry); });
        // Also fires when the program empties the box after a fill.
        connect(m_main.Text_time[i], &QLineEdit::textChanged, this,
                &EditorCommands::timeBoxChanged);
        connect(m_main.Text_time[i], &QLineEdit::returnPressed, this,
                [this, led] { fillTimeFromBox(led); });
        connect(m_main.Command_led[i], &QPushButton::clicked, this,
                [this, led] { fillTimeFromBox(led); });
    }
    connect(m_main.Command_cp12, &QPushButton::clicked, this, [this] { copyLed(1, 2); });
    connect(m_main.Command_cp21, &QPushButton::clicked, this, [this] { copyLed(2, 1); });
}

bool EditorCommands::busy() const
{
    return m_gate.isBusy();
}

void EditorCommands::BufferClear()
{
    if (busy()) {
        return;
    }
    // The table is cleared first because the grid is then redrawn from it.
    ClearPatternTable(m_state.PatternTable, m_main);
    TableToGrid(m_state.PatternTable, m_grid);
}

void EditorCommands::InitModeLists()
{
    for (int led = 1; led <= 4; ++led) {
        QComboBox* list = m_main.Combo_led[static_cast<std::size_t>(led - 1)];
        // Emptying the list first keeps a second call from adding the entries twice.
        list->clear();
        for (int mode = 0; mode < namedModeCount; ++mode) {
            list->addItem(ledModeListText(mode));
        }
        list->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated, so the handler is called directly. If the
        // gate is busy, the lists are still filled but the columns keep their contents.
        modeChosen(led, 0);
    }
}

void EditorCommands::modeChosen(int led, int entry)
{
    if (busy()) {
        return;
    }
    // LED n has its modes in column 2n - 1 and its times in column 2n, so LED 3 uses columns 5 and
    // 6. The entry's index serves as the mode number because the list is filled in mode order from
    // 0.
    FillModeColumn(m_grid, 2 * led - 1, entry);
}

void EditorCommands::timeBoxChanged()
{
    m_main.SetStatusText(messagePanel, timeRangeText());
}

void EditorCommands::fillTimeFromBox(int led)
{
    if (busy()) {
        return;
    }
    QLineEdit* box = m_main.Text_time[static_cast<std::size_t>(led - 1)];
    // The text has to be used before the box is emptied below.
    FillTimeColumn(m_grid, 2 * led, box->text());
    if (box->text().isEmpty()) {
        // Emptying an empty box is still a change of its text for the message panel.
        timeBoxChanged();
    } else {
        // clear() emits textChanged, which runs timeBoxChanged() through the constructor's
        // connection, so both branches end with the range text in the message panel.
        box->clear();
    }
}

void EditorCommands::copyLed(int fromLed, int toLed)
{
    if (busy()) {
        return;
    }
    CopyLed(m_grid, m_state.PatternTable, fromLed, toLed);
}

} // namespace mirelo
