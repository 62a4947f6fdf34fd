// Figure 4: commands in the real window, from the user's action to the
// painted frame, on the largest archive. Goal: each within one frame.
#include "bench/BenchWindow.h"
#include "bench/Figure.h"

#include <QListView>

namespace tavrendel {

namespace {

using bench::BenchWindow;

bool visibleNameIs(const NameField& field, const char* name)
{
    return cString(field) == name;
}

// A click on another table of 3000 keys: Keys is refilled.
void SelectTable(benchmark::State& state)
{
    BenchWindow& w = bench::benchWindow();
    w.loadLargest();
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        BenchWindow::click(w.keytables, row);
        BenchWindow::settle();
    }
    if (w.window.editor().store().keyCount(row + 1) != 3000 || w.keys->model()->rowCount() != 3000)
        state.SkipWithError("the table's keys are not listed");
}

// A click on another key: its text is shown.
void SelectKey(benchmark::State& state)
{
    BenchWindow& w = bench::benchWindow();
    w.loadLargest();
    BenchWindow::click(w.keytables, 0);
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        BenchWindow::click(w.keys, row);
        BenchWindow::settle();
    }
}

// The longest table move: the table in slot 2 of a full archive renamed to
// a name that sorts last travels 98 places to slot 100; renamed back, it
// travels the same way up. Each iteration is one such move.
void MoveTable(benchmark::State& state)
{
    BenchWindow& w = bench::benchWindow();
    w.loadLargest();
    BenchWindow::click(w.keytables, 1);
    bool down = true;
    for (auto _ : state) {
        w.press("renameKeytable", down ? "ZZZ" : "T001");
        BenchWindow::settle();
        down = !down;
    }
    const ArchiveStore& store = w.window.editor().store();
    if (!visibleNameIs(store.tableName(down ? 2 : 100), down ? "T001" : "ZZZ"))
        state.SkipWithError("the table did not move to its place");
}

// The longest key move: AAA added to a table of 2999 keys travels from slot
// 3000 to slot 1. Removing it again is not timed.
void MoveKey(benchmark::State& state)
{
    BenchWindow& w = bench::benchWindow();
    w.loadLargest();
    BenchWindow::click(w.keytables, 2);
    BenchWindow::click(w.keys, 0);
    w.press("removeKey");
    BenchWindow::settle();
    const ArchiveStore& store = w.window.editor().store();
    for (auto _ : state) {
        w.press("addKey", "AAA");
        BenchWindow::settle();
        state.PauseTiming();
        const bool placed = store.keyCount(3) == 3000 && visibleNameIs(store.keyName(3, 1), "AAA");
        w.press("removeKey");
        BenchWindow::settle();
        state.ResumeTiming();
        if (!placed) {
            state.SkipWithError("the key did not move to its place");
            break;
        }
    }
}

BENCHMARK(SelectTable)->Apply(bench::figure);
BENCHMARK(SelectKey)->Apply(bench::figure);
BENCHMARK(MoveTable)->Apply(bench::figure);
BENCHMARK(MoveKey)->Apply(bench::figure);

} // namespace

} // namespace tavrendel
