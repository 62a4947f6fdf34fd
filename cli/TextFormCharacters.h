#pragma once

// Character classes of the text form (ExportFormat.h), shared by its export
// and its import.
namespace exportformat {

// What a name may hold when written as itself.
inline bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ';
}

// Characters that a line must not hold raw: C0, DEL and the C1 controls that
// the page's five undefined bytes stand for.
inline bool isControl(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

} // namespace exportformat
