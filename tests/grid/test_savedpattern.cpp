#include "pattern.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "savedpattern.h"
#include "startedgrid.h"
#include "testmain.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using mirelo::GridHistory;
using mirelo::GridModel;
using mirelo::PatternBytes;
using mirelo::SavedPattern;

namespace {

using Editor = mirelo::test::StartedGrid;

using Action = std::function<void(Editor&)>;

PatternBytes withByte(int index, quint8 value)
{
    PatternBytes pattern = mirelo::filledPattern(mirelo::clearedPatternByte);
    pattern[std::size_t(index)] = value;
    return pattern;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestSavedPattern : public QObject
{
    Q_OBJECT
private slots:
    void followsTheGrid_data();
    void followsTheGrid();
    void reportsEachChangeOfStateOnce();
};

void TestSavedPattern::followsTheGrid_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("modified");

    QTest::newRow("nothing done") << Action([](Editor&) {}) << false;
    QTest::newRow("a mode typed") << Action([](Editor& e) { e.type(3, 1, "4"); }) << true;
    QTest::newRow("a time typed, not yet left")
        << Action([](Editor& e) { e.type(3, 2, "20"); }) << true;
    QTest::newRow("the same value typed again")
        << Action([](Editor& e) { e.type(3, 2, "1"); }) << false;
    QTest::newRow("the same value with leading zeros")
        << Action([](Editor& e) { e.type(3, 2, "001"); }) << false;
    QTest::newRow("a cell emptied and typed back")
        << Action([](Editor& e) {
               e.type(3, 2, "\b");
               e.type(3, 2, "1");
           })
        << false;
    QTest::newRow("an emptied time cell (reads as time 32)")
        << Action([](Editor& e) { e.type(3, 2, "\b"); }) << true;
    QTest::newRow("an edit undone") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
    }) << false;
    QTest::newRow("an edit undone and redone") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
        e.history->redo();
    }) << true;
    QTest::newRow("two edits, one undone") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.type(7, 1, "2");
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
    }) << true;
    QTest::newRow("a pattern brought in") << Action([](Editor& e) {
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
    }) << true;
    QTest::newRow("a pattern brought in, then saved") << Action([](Editor& e) {
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
        e.saved->setSavedPattern(SavedPattern::Place::File, withByte(9, 0x8C));
    }) << false;
    QTest::newRow("saved, then the saved pattern's own texts rewritten") << Action([](Editor& e) {
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
        e.saved->setSavedPattern(SavedPattern::Place::File, withByte(9, 0x8C));
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
    }) << false;
    // Opened X, edited to Y and saved: X is in no file any more.
    QTest::newRow("an edit made safe, then undone") << Action([](Editor& e) {
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
        e.saved->setSavedPattern(SavedPattern::Place::File, withByte(9, 0x8C));
        e.type(3, 1, "4");
        e.saved->markGridSaved(SavedPattern::Place::File);
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
    }) << true;
    // The cleared pattern of start-up counts as safe: nothing is lost by closing on it.
    QTest::newRow("back to the cleared pattern after a save") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.saved->markGridSaved(SavedPattern::Place::File);
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
    }) << false;
    // Time 32 (stored time 0) shows as "32" in the last cell a conversion wrote; the grid cuts
    // it to 31 once left, and gridToTable reads it so: the same pattern as one with time 31.
    QTest::newRow("a kit's time 32 against its saved time 31") << Action([](Editor& e) {
        PatternBytes pattern = mirelo::filledPattern(mirelo::patternByte(0, 31));
        e.saved->setSavedPattern(SavedPattern::Place::Kit, pattern);
        pattern[255] = mirelo::patternByte(0, 32);
        mirelo::tableToGrid(pattern, e.grid);
    }) << false;
    // A pattern in its file and written to the kit, then the kit's default restored: the file
    // still holds it.
    QTest::newRow("opened, written, the kit restored") << Action([](Editor& e) {
        mirelo::tableToGrid(withByte(9, 0x8C), e.grid);
        e.saved->setSavedPattern(SavedPattern::Place::File, withByte(9, 0x8C));
        e.saved->setSavedPattern(SavedPattern::Place::Kit, withByte(9, 0x8C));
        e.saved->setSavedPattern(SavedPattern::Place::Kit,
                                 mirelo::filledPattern(mirelo::kitDefaultPatternByte));
    }) << false;
    // Only in the kit, then the kit's default restored: nowhere now.
    QTest::newRow("edited, written, the kit restored") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.saved->markGridSaved(SavedPattern::Place::Kit);
        e.saved->setSavedPattern(SavedPattern::Place::Kit,
                                 mirelo::filledPattern(mirelo::kitDefaultPatternByte));
    }) << true;
    // Opened A, written B to the kit, undone back to A: A is still in its file.
    QTest::newRow("back to the file's pattern after a write of another") << Action([](Editor& e) {
        e.type(3, 1, "4");
        e.saved->markGridSaved(SavedPattern::Place::Kit);
        e.grid.setCurrentCell(5, 5);
        e.history->undo();
    }) << false;
    QTest::newRow("a time above 31 typed into a cell that holds 31") << Action([](Editor& e) {
        e.type(3, 2, "31");
        e.saved->markGridSaved(SavedPattern::Place::File);
        e.type(3, 2, "45");
    }) << false;
}

void TestSavedPattern::followsTheGrid()
{
    QFETCH(Action, action);
    QFETCH(bool, modified);
    Editor editor;
    QVERIFY(!editor.saved->isModified());
    action(editor);
    QCOMPARE(editor.saved->isModified(), modified);
}

void TestSavedPattern::reportsEachChangeOfStateOnce()
{
    Editor editor;
    QSignalSpy changes(editor.saved.get(), &SavedPattern::modifiedChanged);

    // A bulk operation rewrites 512 cells: one report, when the grid shows again.
    mirelo::tableToGrid(withByte(0, 0x8C), editor.grid);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toBool(), true);

    // Further changes that keep it unsaved say nothing.
    editor.type(10, 1, "3");
    editor.type(11, 1, "2");
    QCOMPARE(changes.count(), 0);

    editor.saved->markGridSaved(SavedPattern::Place::Kit);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.takeFirst().at(0).toBool(), false);

    // Made safe again with the same pattern: no change, no report.
    editor.saved->markGridSaved(SavedPattern::Place::Kit);
    QCOMPARE(changes.count(), 0);
}

MIRELO_TEST_MAIN_CORE(TestSavedPattern)
#include "test_savedpattern.moc"
