#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace tavrendel {

// The one shape of a result that can fail, across the core: either a value
// or the Failure that says why there is none. The caller looks at the result
// and passes the failure on, and only the window (or, in the tool, cli/)
// turns it into a message box (or a line on stderr and an exit status).
//
//     Result<std::string> bytes = tavrendel::readFile(name);
//     if (!bytes)
//         return Failure{"Cannot open " + name + ": " + bytes.error()};
//     use(*bytes);
//
// The rule for exceptions: whatever the user or the system can cause (a
// file that is no archive, a file that cannot be read, a name too long) is
// a Result, and no exception crosses a function that returns one. Two kinds
// of exception remain, both written down where they are thrown:
//  - std::bad_alloc and its MemoryShortage (files/Memory.h), running out of
//    memory, which can come from any allocation; every read of an input
//    catches it at its edge and returns it as a Failure of kind system
//    ("Cannot allocate memory"), so that it never ends the program;
//  - std::logic_error and its kin (std::out_of_range from a list box given
//    an index of no entry, std::length_error from the store given more than
//    its callers check for): a broken precondition, a fault of the program
//    and not a failure, which nothing catches.
//
// C++23's std::expected has this shape, and GCC 12's library has it, but
// only for a compiler that implements C++20's concepts in full: clang 14,
// which builds the fuzz targets, does not, and that library then leaves
// <expected> empty. Result stays until every compiler of the project has it.

// What a function returns when it fails: the message, which converts to a
// Result of any type. A program may need more of some failures where it
// reports them: their kind, the line of a text the message is about, and
// (in the tool) the status to exit with.
struct Failure {
    // What failed, where a caller must tell failures apart: the input (bytes
    // that are no archive, a line of a text that cannot be read), or the
    // system (a file that cannot be opened, read or written, memory that
    // runs out), whose own reason is then the message.
    enum class Kind { input, system };

    std::string message;
    int status = 0; // 0: the caller chooses
    int line = 0;   // 0: no line
    Kind kind = Kind::input;

    // A failure of the system, with its own reason.
    static Failure ofSystem(std::string reason) { return Failure{std::move(reason), 0, 0, Kind::system}; }
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& operator*()
    {
        assert(ok());
        return *value_;
    }
    const T& operator*() const
    {
        assert(ok());
        return *value_;
    }
    T* operator->()
    {
        assert(ok());
        return &*value_;
    }
    const T* operator->() const
    {
        assert(ok());
        return &*value_;
    }

    // The message of a failed result; empty for one that holds a value.
    const std::string& error() const { return failure_.message; }
    // The whole failure, to pass on as it is.
    const Failure& failure() const { return failure_; }

private:
    std::optional<T> value_;
    Failure failure_;
};

// A result that has no value: done, or the message why not.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), failure_(std::move(failure)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_.message; }
    const Failure& failure() const { return failure_; }

private:
    bool failed_ = false;
    Failure failure_;
};

} // namespace tavrendel
