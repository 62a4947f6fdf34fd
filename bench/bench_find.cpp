// Figure 8: Find next with an answer that no key holds, on the largest
// archive loaded as Load loads it: every name and every text, about 13 MB,
// is looked at before "Not found" is shown. Goal: within one frame. The
// search is the editor's own, driven through the doubles of its controls;
// the window adds only the message box.
#include "bench/BenchData.h"
#include "bench/Figure.h"

#include "support/FakeControls.h"

namespace tavrendel {

namespace {

// Starts with a letter that the texts hold, in both cases, every 255
// characters, so that the search compares more than first bytes.
const std::string absent = "Tavrendel found nothing";

void FindNoMatch(benchmark::State& state)
{
    Session session;
    session.gxtFilename.value = bench::largestFile();
    session.editor.Loadgxt_Click();
    if (!session.dialogs.messages.empty() || session.store().tableCount() != ArchiveStore::maxTables) {
        state.SkipWithError("the largest archive did not load");
        return;
    }
    session.dialogs.answers = {absent};
    session.editor.findKey_Click();
    const std::vector<ScriptedDialogs::Shown> notFound = {{"Not found: " + absent, "Error", ""}};
    for (auto _ : state) {
        session.dialogs.messages.clear();
        session.editor.findNext_Click();
    }
    if (session.dialogs.messages != notFound || session.Keytables.selectedIndex() != 0
        || session.Keys.selectedIndex() != -1)
        state.SkipWithError("the search did not end with Not found and nothing changed");
}

BENCHMARK(FindNoMatch)->Apply(bench::figure);

} // namespace

} // namespace tavrendel
