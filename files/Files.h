#pragma once

#include "archive/Result.h"
#include "files/ByteSink.h"
#include "files/Memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Everything the program does with files, and the one place that speaks to
// the system about them: opening and reading a file, looking at what a name
// stands for, writing to a stream, and replacing a file whole. One
// implementation for each system sits beside this header (posix/, and
// windows/ where one is built); what they promise is said here once, and
// the contract tests hold each of them to it.
//
// Every failure here is the system's (Failure::Kind::system), and its
// message is the system's own reason ("No such file or directory"), which
// the caller puts after the file's name. Nothing throws: running out of
// memory is a failure like any other ("Cannot allocate memory"). The memory
// the process may still take is asked in Memory.h, and a whole file is read
// into memory only once that allows it.
namespace tavrendel {

// Running out of memory, as the system words it.
Failure outOfMemory();

// An open file of the system (a descriptor, or a handle), closed when its
// owner ends. It moves but is never copied, so that each is closed exactly
// once.
class FileHandle {
public:
    using Native = std::intptr_t;

    FileHandle() = default;
    explicit FileHandle(Native native) : native_(native) {}
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();

    bool isOpen() const { return native_ != none; }
    Native native() const { return native_; }
    // Gives the handle up, unclosed, to the caller.
    Native release();
    // Closes it now, and fails with the reason close gave: a late write
    // error shows up only there. It is closed either way.
    Result<void> close();

    static constexpr Native none = -1;

private:
    Native native_ = none;
};

// One state of a file: the file itself (device and number), its size, and
// the times it was last changed, in nanoseconds. Every write to a file moves
// its status change time, which no program can set, so a name whose stamp
// is the same at two moments held the same bytes at both, as far as the
// file system's clock can tell: a write that keeps the size, within the
// same tick of that clock (a few milliseconds), goes unseen.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// What stands at a name, through its links.
enum class FileKind {
    regular,
    folder,
    stream, // a character device or a pipe: written as it is, never replaced
    other,
};
struct FileStatus {
    FileKind kind = FileKind::other;
    FileStamp stamp;
};

// The status of what the name stands for, or nothing when nothing does.
// Fails with the system's reason when it cannot be looked at.
Result<std::optional<FileStatus>> statusOf(const std::string& fileName);

// The stamp of the file that the name stands for, or nothing when there is
// none or it cannot be looked at.
std::optional<FileStamp> stampOf(const std::string& fileName);

// The bytes of a whole file mapped into memory, read where they are and not
// copied, for as long as the object lives.
class MappedBytes {
public:
    MappedBytes() = default;
    MappedBytes(MappedBytes&& other) noexcept;
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    ~MappedBytes();

    std::string_view bytes() const { return {static_cast<const char*>(at_), size_}; }

private:
    friend class InputFile;
    MappedBytes(void* at, std::size_t size) : at_(at), size_(size) {}
    // Unmaps the bytes, if any: the one part that each system does its way.
    void release() noexcept;
    void* at_ = nullptr;
    std::size_t size_ = 0;
};

// A file opened for reading: read-only, never created, and only when it is
// a regular file ("Is a directory", "Not a regular file"), since reading a
// device or a pipe might never end and opening one can have effects.
class InputFile {
public:
    static Result<InputFile> open(const std::string& fileName);
    // Standard input, when it comes from a regular file and stands at its
    // start, so that it can be read as that file; nothing for a pipe or a
    // terminal, which are read as they come (readStandardInput).
    static std::optional<InputFile> standardInput();

    // A name under which the open file opens again, from its start, for a
    // library that opens only named files; it holds while this is open.
    std::string name() const;
    // The first size() bytes of the file, mapped into memory.
    Result<MappedBytes> map() const;

    // The file's size when it was opened: a hint, since it may still grow.
    std::size_t size() const { return size_; }
    // The file's state when it was opened, before anything was read.
    const FileStamp& stamp() const { return stamp_; }

    // Up to room bytes from where the last read ended: how many, 0 at the
    // end of the file.
    Result<std::size_t> read(char* into, std::size_t room);
    // Up to room bytes from the place pos, leaving the place of read alone:
    // how many, 0 at or past the end of the file.
    Result<std::size_t> readAt(std::int64_t pos, char* into, std::size_t room);
    // Reads until `into` is full or the file ends: how many.
    Result<std::size_t> readFull(char* into, std::size_t count);
    // Appends the rest of the file to bytes, or as much of it as takes bytes
    // past limit. The size is taken as a hint, so that a file read whole
    // takes one read into memory of its size; reading goes on to the end of
    // the file, in case it grew meanwhile.
    Result<void> readRest(std::string& bytes, std::size_t limit = std::string::npos);

private:
    InputFile(FileHandle handle, std::size_t size, const FileStamp& stamp);
    FileHandle handle_;
    std::size_t size_ = 0;
    FileStamp stamp_;
};

// Reads a whole file, opened as InputFile opens it.
Result<std::string> readFile(const std::string& fileName);

// Reads standard input as it comes: up to room bytes, and how many, 0 at
// its end. A pipe hands over what its writer has written so far.
Result<std::size_t> readStandardInput(char* into, std::size_t room);

// An input named as a command line names it, where "-" stands for standard
// input. Messages show it as "<stdin>", as compilers name it, and any other
// name as it was given.
std::string shownName(const std::string& fileName);
// Why a file cannot be opened or read, the system's reason after the name
// that messages show: "Cannot open NAME: reason".
Failure cannotOpen(const std::string& shownName, const std::string& reason);
// Why such an input cannot be read: as cannotOpen, or "Cannot read standard
// input: reason" for "-".
Failure cannotRead(const std::string& fileName, const std::string& reason);

// The user's home folder, as a shell takes it; "" when the system knows
// none.
std::string homeFolder();

// Where output goes when a name stands for no file to replace: a stream
// that the process already has open (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N: perhaps one that the shell opened to append to), written
// through as it is, or a character device or a pipe (/dev/null, a named
// pipe), opened to write without creating or truncating anything. Renaming
// a file over either would replace it instead of writing to it.
class OutputStream {
public:
    // The stream that the name stands for, or nothing when it stands for a
    // file to replace (or for nothing yet); fails when the device or the
    // pipe cannot be opened.
    static Result<std::optional<OutputStream>> open(const std::string& name);

    // Standard output, which the program writes through its own stream.
    bool isStandardOutput() const;
    // Writes all of the bytes.
    Result<void> write(std::string_view bytes);
    // Closes what open opened, and fails with the reason close gave; a
    // stream of the process stays open.
    Result<void> close();

private:
    OutputStream(FileHandle::Native stream, FileHandle opened) : stream_(stream), opened_(std::move(opened)) {}
    FileHandle::Native stream_;
    FileHandle opened_; // what open opened; none for a stream of the process
};

// A file held in memory, under a name that opens it, for a library that
// reads and writes only named files; gone when the object ends.
class MemoryFile {
public:
    static Result<MemoryFile> create();
    ~MemoryFile();
    MemoryFile(MemoryFile&& other) noexcept = default;
    // The file this object held before is gone, as when it ends.
    MemoryFile& operator=(MemoryFile&& other) noexcept;

    // A name under which the file opens, for as long as the object lives.
    const std::string& name() const { return name_; }
    // Appends bytes to the file.
    Result<void> write(std::string_view bytes);
    // The file's bytes, all of them, as written under its name.
    Result<std::string> readAll();

private:
    MemoryFile(FileHandle handle, std::string name) : handle_(std::move(handle)), name_(std::move(name)) {}
    FileHandle handle_;
    std::string name_;
};

// Replaces a file with the bytes that produce hands to the sink it is given,
// so that no copy of them all is held in memory. What it promises:
//  - whole or nothing: the name holds either the whole new file or the whole
//    old one, whatever fails or however the program ends (the new file is
//    written aside in the same folder, flushed to disk and put in the old
//    one's place in one step);
//  - links followed: a name that is a symbolic link replaces the file the
//    link points to, and the link stays;
//  - owner and mode kept: the new file has the old one's permissions, and
//    its owner and group where the system allows it; a new file has the
//    permissions that the user's default leaves of read and write for all;
//  - nothing else touched: a file that the user may not write is refused
//    with the system's reason ("Permission denied"), as cp refuses it,
//    although the folder would allow the replacement; a folder, a device or
//    a pipe is refused, and so is a name of a stream that the process has
//    open (see OutputStream): it names no file of its own;
//  - nothing left behind: the files that replacements killed part of the
//    way left in the folder are cleared away, and only those.
// When produce returns false, it stopped early and the replacement fails
// with the sink's reason. When `written` is given, it is set to the stamp
// of the new file once it has taken the name.
Result<void> replaceFile(const std::string& fileName, const std::function<bool(const ByteSink&)>& produce,
                         FileStamp* written = nullptr);
Result<void> replaceFile(const std::string& fileName, std::string_view bytes);

} // namespace tavrendel
