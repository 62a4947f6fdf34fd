#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrendel {

// The input of the `commandline` fuzz target, a command line, and how the
// seeds write one.
//
// The first byte chooses the program (the tool, or the editor's start when
// editorBit is set), standard input ((byte / inputUnit) % inputCount: 0
// nothing, 1 a text form, 2 a PO, 3 bytes that are neither) and whether
// TAVRENDEL_CODE_PAGE names a page (pageVariableBit). Then come up to
// maxArguments arguments: each a byte that picks an entry of `words`
// (modulo its size); the entry freeWord takes the argument's characters
// from the bytes that follow instead, a byte n and then n % (maxFreeLength
// + 1) bytes, with '/' and NUL left out, so that every path the script
// names lies in the target's folder or is one of the words.
namespace commandlinescript {

constexpr std::uint8_t editorBit = 1;
constexpr std::uint8_t inputUnit = 2;
constexpr int inputCount = 4;
constexpr std::uint8_t pageVariableBit = 8;
constexpr int maxArguments = 10;
constexpr int maxFreeLength = 23;

inline constexpr std::string_view words[] = {
    // Commands and options, right and wrong.
    "export", "import", "check", "gxt2po", "po2gxt", "--help", "-h", "--version", "--", "-", "--force", "--strict",
    "--fuzzy", "-P", "-t", "--language", "--language=de", "--code-page", "--code-page=KOI8-R", "--code-page=font.txt",
    "--code-page=", "windows-1251", "UTF-8", "no-such-page", "font.txt", "de", "-x", "--bogus", "--force=yes",
    "--source-code-page", "--translation-code-page=KOI8-R", "--translation-code-page=font.txt", "--previous-source",
    // The files of the folder, and names of none.
    "a.gxt", "copy.gxt", "broken.gxt", "empty.gxt", "notes.txt", "text.txt", "bad.txt", "de.po", "folder",
    "folder/inner.gxt", "out.gxt", "out.txt", "out.po", "missing/x.gxt", "./a.gxt", "folder/../out.gxt", "a.gxt/", ".",
    "..", "\"a.gxt\"",
    // Devices, and standard output by its names.
    "/dev/null", "/dev/full", "/dev/stdout", "/dev/fd/1",
    // Free characters.
    ""};
constexpr std::size_t wordCount = std::size(words);
constexpr std::size_t freeWord = wordCount - 1;

// A script of the words given (each must be one of `words`).
inline std::string script(std::uint8_t first, std::initializer_list<std::string_view> args)
{
    std::string bytes(1, char(first));
    for (const std::string_view arg : args) {
        std::size_t word = 0;
        while (word < freeWord && words[word] != arg)
            ++word;
        if (word == freeWord)
            throw std::invalid_argument("not a word of the command line script: " + std::string(arg));
        bytes.push_back(char(word));
    }
    return bytes;
}

} // namespace commandlinescript

} // namespace tavrendel
