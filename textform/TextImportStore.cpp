#include "archive/Utf8.h"
#include "textform/ExportFormat.h"
#include "textform/TextImporter.h"

#include <optional>

namespace tavrendel {

// What the import's byte machine makes of the archive: tables and keys by
// the names it read, texts of the code page's characters, and the length of
// the file that Save would write of it, which the limit of an archive bounds.
namespace textform::textimport {
namespace {

const NameField mainName = makeName("MAIN");

} // namespace

// A character written raw in a text, as its byte in the page. One that the
// page does not hold is composed (NFC) with the character before it, or
// else on its own, so that a text that arrives decomposed (e and U+0301) is
// stored as é where the page holds é.
bool Importer::addCharacter(char32_t ch)
{
    const auto composedOne = [&](std::u32string characters) -> std::optional<unsigned char> {
        const std::u32string composed = utf8::decode(utf8::composed(utf8::encode(characters)));
        const auto stored = composed.size() == 1 ? page_.byte(composed[0]) : std::nullopt;
        return stored && !page_.isControl(*stored) ? stored : std::nullopt;
    };
    if (const auto stored = page_.byte(ch)) {
        if (page_.isControl(*stored))
            return fault("control character " + codePoint(ch) + " must be written as an escape");
        return addTextByte(*stored);
    }
    char* last = scratchUsed_ > 0 ? scratch_.get() + scratchUsed_ - 1 : !keyText_.empty() ? &keyText_.back() : nullptr;
    if (last && !page_.isControl(static_cast<unsigned char>(*last))) {
        if (const auto both = composedOne({page_.character(static_cast<unsigned char>(*last)), ch})) {
            *last = char(*both);
            return true;
        }
    }
    if (const auto alone = composedOne({ch}))
        return addTextByte(*alone);
    return fault("character " + utf8::encode(std::u32string(1, ch)) + " (" + codePoint(ch)
                 + ") is not in the code page " + page_.name());
}

bool Importer::finishName()
{
    const NameField name = hexName_ ? name_ : makeName(std::string_view(name_.data(), std::size_t(nameLength_)));
    ArchiveStore& archive = *archive_;
    if (header_) {
        state_ = State::afterHeader;
        if (firstHeader_) {
            if (name != mainName)
                return fault("the first key table must be [MAIN]");
            archive.addTable(name);
            // The file header and table 1's directory entry, "TKEY", "TDAT"
            // and their sizes.
            length_ = 8;
        } else {
            if (archive.tableCount() == ArchiveStore::maxTables)
                return fault("more than 100 key tables");
            archive.addTable(name);
            // The block's name field, and the alignment of the block before.
            length_ += 8 + (lastTextLength_ % 4 == 2 ? 2 : 0);
        }
        lastTextLength_ = 0;
        return grow(12 + 16);
    }
    return startKey(name);
}

bool Importer::tooManyKeys()
{
    const ArchiveStore& archive = *archive_;
    return fault("more than 3000 keys in key table " + nameNotation(archive.tableName(archive.tableCount())));
}

bool Importer::finishKey()
{
    // A text read whole from one piece goes from the scratch straight into
    // the store.
    std::string_view text(scratch_.get(), scratchUsed_);
    if (!keyText_.empty()) {
        flushText();
        text = keyText_;
    }
    archive_->addKey(archive_->tableCount(), keyName_, text);
    scratchUsed_ = 0;
    keyAdded(text.size());
    return true;
}

} // namespace textform::textimport

} // namespace tavrendel
