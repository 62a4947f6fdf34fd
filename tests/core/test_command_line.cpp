/*
 * Checks that commandLineText joins the arguments after the program name with single spaces, so an
 * empty argument leaves two spaces. It strips one pair of quotes only when the joined text both
 * starts and ends with one. A lone quote, an unclosed quote or an inner quote stays as it is.
 */
#include "editor/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrendel {

TEST(CommandLine, JoinsTheArgumentsAndStripsOnePairOfQuotes)
{
    const struct {
        std::vector<const char*> arguments; // after the program's name
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"texts.gxt"}, "texts.gxt"},
        {{"my", "texts.gxt"}, "my texts.gxt"},
        {{"a", "", "b"}, "a  b"},
        {{"\"my texts.gxt\""}, "my texts.gxt"},
        {{"\"my", "texts.gxt\""}, "my texts.gxt"},
        {{"\"\"x\"\""}, "\"x\""},
        {{"\"\""}, ""},
        {{"\""}, "\""},
        {{"\"open"}, "\"open"},
        {{"in\"side"}, "in\"side"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"tavrendel"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // The pointer difference gives the index of the failing case.
        EXPECT_EQ(commandLineText(int(argv.size()), argv.data()), c.text) << "case " << &c - cases;
    }
}

} // namespace tavrendel
