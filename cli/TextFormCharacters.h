#pragma once

// Character classes of the text form (ExportFormat.h), shared by its export
// and its import.
namespace exportformat {

// What a name may hold when written as itself.
inline bool isNameCharacter(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == ' ';
}

} // namespace exportformat
