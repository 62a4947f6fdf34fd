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
// Result of any type.
struct Failure {
    std::string message;
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.message)) {}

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
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// A result that has no value: done, or the message why not.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};
