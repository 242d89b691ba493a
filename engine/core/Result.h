#pragma once
// The one shape of an expected failure (a missing or damaged file, input that does not parse, a
// build that finds nothing to work with): a value, or a Failure saying what went wrong and with
// what. Callers decide what to do and log it once, where they decide. Programmer errors are
// assertions instead (engine/core/Assert.h).
//
//     Result<NavMesh> mesh = NavMesh::Build(inputs);
//     if (!mesh) { log::Error("[Nav] " + name + ": " + mesh.Error()); return; }
//     Use(*mesh);

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Assert.h"

namespace engine {

// Why a Result holds no value: `return Failure{"the file is empty"};` converts to any Result.
struct Failure {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : stored(std::move(value)) {}  // NOLINT: a value converts implicitly
    Result(Failure failure) : message(std::move(failure.message)) {}  // NOLINT: so does a failure

    bool Ok() const { return stored.has_value(); }
    explicit operator bool() const { return Ok(); }
    // What went wrong; empty when the result holds its value.
    const std::string& Error() const { return message; }

    // The value; reading it from a failed result is asserted.
    T& operator*() & { return Checked(); }
    const T& operator*() const& { return Checked(); }
    T&& operator*() && { return std::move(Checked()); }
    T* operator->() { return &Checked(); }
    const T* operator->() const { return &Checked(); }

  private:
    T& Checked() {
        VANTREL_ASSERT(stored.has_value(), "read the value of a failed result: " + message);
        return *stored;
    }
    const T& Checked() const {
        VANTREL_ASSERT(stored.has_value(), "read the value of a failed result: " + message);
        return *stored;
    }

    std::optional<T> stored;
    std::string message;
};

// An operation that gives nothing back but may fail: `return {};` is success.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failed(true), message(std::move(failure.message)) {}  // NOLINT

    bool Ok() const { return !failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return message; }

  private:
    bool failed = false;
    std::string message;
};

}  // namespace engine
