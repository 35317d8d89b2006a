#pragma once

#include "kitbatchwriter.h"
#include "pattern.h"

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace mirelo {

class BusyGate;
class GridModel;
class SerialLine;

// "キット一括書込み": the window that writes the editor's pattern into every kit found (the port
// dialog's search), each verified, the failed ones again on request, and with automatic writing
// on, each kit as it is plugged in, with a sound and a colour that can be seen across a room.
// Modeless: the grid stays in view. The pattern is the grid's when the window opens, and again
// when the user takes it anew. Kits are looked for only while the window is open. It keeps a
// record of every kit's attempts, which the user can save as CSV.
class KitBatchWindow : public QWidget
{
    Q_OBJECT
public:
    // `fileName` says which file the grid came from (empty for none). Everything passed in must
    // outlive the window; `editorLine` and `gate` are the main window's connection and gate.
    KitBatchWindow(QWidget* owner, const GridModel& grid, SerialLine* editorLine, BusyGate* gate,
                   std::function<QString()> fileName);
    ~KitBatchWindow() override;

    KitBatchWriter& writer() { return m_writer; }

    // Shows the window (taking the grid's pattern when it was closed) and brings it forward.
    void open();
    // "パターンを取り直す(&P)": the grid's pattern as it is now, for the kits written from now on.
    void takePattern();
    // "記録を保存(&L)...": asks for a name, then saveRecord().
    void askAndSaveRecord();
    // The record as CSV into `fileName`; a failure is told in a box. True when saved.
    bool saveRecord(const QString& fileName);

    // Where a test finds the parts.
    QTableWidget* table() const { return m_table; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* bannerLabel() const { return m_banner; }

    // The columns of the table.
    enum Column
    {
        DeviceColumn,
        PortColumn,
        FirmwareColumn,
        StateColumn,
        TimeColumn,
        ColumnCount,
    };

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addRow(int index);
    void rowChanged(int index);
    void refreshRows();
    void showRow(int index);
    void kitFinished(int index, const KitWriteAttempt& attempt);
    void runFinished(int done, int failed, qint64 elapsedMs);
    void updateButtons();
    void updateCounts();
    void updateSource();

    const GridModel& m_grid;
    std::function<QString()> m_fileName;
    KitBatchWriter m_writer;
    QString m_source;
    QDateTime m_takenAt;

    QLabel* m_banner = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QPushButton* m_takeButton = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_nonKits = nullptr;
    QLabel* m_searching = nullptr;
    QCheckBox* m_autoBox = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_session = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_rewriteButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // Rows are shown again about 30 times a second at most, however fast kits report.
    QSet<int> m_dirty;
    QTimer m_refresh;
    bool m_placed = false;
};

} // namespace mirelo
