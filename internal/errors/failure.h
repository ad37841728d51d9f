// Failure: the error value of every fallible operation in the host, and Expected<T>, the
// result type that carries either a value or a Failure.
//
// A Failure is a text plus, optionally, one typed cause (for example a FlutterError or a
// MessageTypeError) that stays recognisable however often the failure is wrapped with
// context: Wrap("context", cause) has the text "context: " + cause.text() and the same
// typed cause as `cause`. Callers tell errors apart with As<T>(), never by parsing text.
//
// Thread safety: a Failure is an immutable value; copies may be used from any thread.
#pragma once

#include <any>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ferrowind::internal {

class Failure {
 public:
  // A failure with a plain text and no typed cause.
  explicit Failure(std::string text) : text_(std::move(text)) {}

  // A failure whose typed cause is `typed`; its text is `text`.
  template <class T>
  static Failure Typed(std::string text, T typed) {
    Failure f(std::move(text));
    f.typed_ = std::make_shared<const std::any>(std::move(typed));
    return f;
  }

  // The text "context: cause" keeping the cause's typed part.
  static Failure Wrap(std::string_view context, const Failure& cause) {
    Failure f(std::string(context) + ": " + cause.text_);
    f.typed_ = cause.typed_;
    return f;
  }

  const std::string& text() const { return text_; }

  // The typed cause when it is a T, else null. The pointer lives as long as this Failure
  // (or any copy of it).
  template <class T>
  const T* As() const {
    return typed_ ? std::any_cast<T>(typed_.get()) : nullptr;
  }

  friend bool operator==(const Failure& a, const Failure& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
  std::shared_ptr<const std::any> typed_;
};

template <class T>
using Expected = std::expected<T, Failure>;

// Shorthand for returning a failure from a function whose result is Expected<T>.
inline std::unexpected<Failure> Fail(std::string text) {
  return std::unexpected<Failure>(Failure(std::move(text)));
}
inline std::unexpected<Failure> Fail(Failure f) { return std::unexpected<Failure>(std::move(f)); }
inline std::unexpected<Failure> Wrapped(std::string_view context, const Failure& cause) {
  return std::unexpected<Failure>(Failure::Wrap(context, cause));
}

}  // namespace ferrowind::internal
