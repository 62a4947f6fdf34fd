#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// The one shape of a result that can fail, across the core: either a value
// or the message that says why there is none. Nothing throws; the caller
// looks at the result and passes the message on, and only the window turns
// it into a message box.
//
//     Result<std::string> bytes = gxt::readFile(name);
//     if (!bytes)
//         return Failure{"Cannot open " + name + ": " + bytes.error()};
//     use(*bytes);

// What a function returns when it fails: the message, which converts to a
// Result of any type. A program may need more of some failures where it
// reports them: the status to exit with, and the line of a text the message
// is about.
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
