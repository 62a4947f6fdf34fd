#pragma once

#include <string>
#include <string_view>

namespace tavrendel {

// The form in which a text is shown to people: in the editor's text box and
// in the msgstr of a PO file. It shows what a text box cannot show faithfully
// and gives back exactly the text it was made from:
// - CR LF is a line break (LF), TAB a tab;
// - every other control character that the code page holds (C0, DEL and
//   C1), a lone CR or LF included, and the character of each byte that the
//   page leaves undefined, is its byte in hex between white square
//   brackets, U+27E6 and U+27E7: ⟦0D⟧ for a lone CR, ⟦81⟧ for the undefined
//   byte 0x81 of windows-1252. The brackets are outside the code page, so no
//   stored text shows the same way, and an escape that is broken stays as its
//   brackets, which the code page refuses, rather than becoming something
//   else.
// Both directions work on UTF-8: the code page's characters on one side, the
// shown form on the other.
namespace textescapes {

constexpr char32_t escapeOpen = 0x27E6;
constexpr char32_t escapeClose = 0x27E7;
constexpr int escapeLength = 4; // ⟦, two hex digits, ⟧

// Whether a character of the code page is shown as an escape when it
// stands alone: the controls and undefined bytes above, TAB and LF among
// them.
bool isEscaped(char32_t ch);

// The character that the escape `open high low close` stands for (that of
// the byte it names), or -1 when those four characters are no escape. Hex
// digits may be of either case.
int escapedCharacter(char32_t open, char32_t high, char32_t low, char32_t close);

// A text (UTF-8 of code page characters) in its shown form.
std::string toShown(std::string_view text);

// The text a shown form stands for: each LF becomes CR LF and each escape its
// character. Everything else is kept as it is, so a character that the code
// page cannot hold (a broken escape's bracket among them) is left for the
// code page to refuse.
std::string fromShown(std::string_view shown);

// The text that typed or pasted input stands for, read as fromShown reads
// it once each line break has become LF: whatever form a line break comes
// in from the keyboard or another program (CR LF, a lone CR, LF, or the
// Unicode line and paragraph separators), it is one line break, CR LF in the
// text. A lone CR is typed as `⟦0D⟧`.
std::string fromTyped(std::string_view typed);

} // namespace textescapes

} // namespace tavrendel
