#include "support/FakeControls.h"
#include "support/TextBoxContract.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrendel {

// The TextBox contract (support/TextBoxContract.h) against the double that
// stands for both text boxes in the core's tests: what those tests prove of
// the editor holds in a window while the window's boxes keep it too.
namespace {

struct DoubleText {
    static constexpr bool holdsEveryCharacter = true;
    static constexpr std::size_t longest = 100'000;

    void userTypes(const std::string& text) { box.value += text; }

    FakeTextBox box;
};

struct BoxName {
    template<typename>
    static std::string GetName(int)
    {
        return "FakeTextBox";
    }
};

} // namespace

namespace textboxcontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Core, TextBoxContract, ::testing::Types<DoubleText>, BoxName);
} // namespace textboxcontract

} // namespace tavrendel
