#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace tavrendel {

// The one shape of a result that can fail, across the core: either a value
// or the Failure that says why there is none. The caller looks at the result
// and passes the failure on, and only the window (or, in the tool, cli/)
// turns it into a message box (or a line on stderr and an exit status that
// it chooses from the failure's kind).
//
//     Result<std::string> bytes = tavrendel::readFile(name);
//     if (!bytes)
//         return Failure::ofSystem("Cannot open " + name + ": " + bytes.error());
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
//    an index of no entry): a broken precondition, a fault of the program
//    and not a failure, which nothing catches.
// The store's own preconditions (a slot inside it, no more texts than it
// can hold) are asserts, as its callers' limits keep them.
//
// C++23's std::expected has this shape, and GCC 12's library has it, but
// only for a compiler that implements C++20's concepts in full: clang 14,
// which builds the fuzz targets, does not, and that library then leaves
// <expected> empty. Result stays until every compiler of the project has it.

// What a function returns when it fails: the message, which converts to a
// Result of any type, and what a caller must tell apart: its kind, and the
// line of a text the message is about. The exit status of the command-line
// tool is chosen from the kind, once, in cli/; nothing below it knows one.
struct Failure {
    // What failed: the input (bytes that are no archive, a line of a text
    // that cannot be read, a PO that cannot be used), the system (a file
    // that cannot be opened, read or written, memory that runs out), whose
    // own reason is then the message, or the request itself (an option, an
    // operand or a value that the command line gives wrongly).
    enum class Kind { input, system, usage };

    std::string message;
    Kind kind = Kind::input;
    int line = 0; // 0: no line

    // A failure of the system, with its own reason.
    static Failure ofSystem(std::string reason) { return Failure{std::move(reason), Kind::system}; }
    // A failure of the request, with what is wrong in it.
    static Failure ofUsage(std::string what) { return Failure{std::move(what), Kind::usage}; }
    // A failure of the input at a line of it.
    static Failure atLine(std::string message, int line) { return Failure{std::move(message), Kind::input, line}; }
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
