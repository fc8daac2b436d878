#pragma once
// Binding native operations to the page: each bound method takes its arguments as a JSON array
// and answers with a JSON text or an error message. The argument rules: texts are JSON strings,
// integers are JSON numbers holding a whole value within the signed 64-bit range, objects are
// JSON objects; anything else, or the wrong count, is refused before the operation runs. A type
// of the caller's own that has `static backend::Result<T> readJSON(const json&)` is
// read by that function, so a record is refused (or accepted) before the operation runs too. A
// text holding a NUL character is refused: every text an operation takes is a path or a name,
// which a NUL would cut short.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace shell {

// A JSON text on success, the error (its text is what the page receives) otherwise.
using CallResult = backend::Result<std::string>;

struct BoundMethod {
    std::string Name;
    // Runs on a worker of the bridge's pool; never throws.
    std::function<CallResult(const nlohmann::json& arguments)> Call;
};

struct BoundObject {
    std::string Name;
    std::vector<BoundMethod> Methods;
};

// A JSON object argument, kept as it came; what its keys mean is the operation's business.
struct JsonObject {
    nlohmann::json Value = nlohmann::json::object();
};

namespace detail {

std::string describe(const nlohmann::json& value);

template <class T>
concept readsItself = requires(const nlohmann::json& value) {
    { T::readJSON(value) } -> std::same_as<backend::Result<T>>;
};

template <class T>
backend::Result<T> readArgument(const nlohmann::json& value) {
    static_assert(readsItself<T>, "no rule reads this argument type from JSON");
    return T::readJSON(value);
}

template <>
inline backend::Result<JsonObject> readArgument<JsonObject>(const nlohmann::json& value) {
    if (!value.is_object())
        return backend::fail("expected an object, got " + describe(value));
    return JsonObject{value};
}

template <>
inline backend::Result<std::string> readArgument<std::string>(const nlohmann::json& value) {
    if (!value.is_string())
        return backend::fail("expected a string, got " + describe(value));
    auto text = value.get<std::string>();
    if (text.find('\0') != std::string::npos)
        return backend::fail("the text holds a NUL character");
    return text;
}

template <>
inline backend::Result<std::int64_t> readArgument<std::int64_t>(const nlohmann::json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) {
            return backend::fail(value.dump() + " is outside the signed 64-bit range");
        }
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            return backend::fail(value.dump() + " is outside the signed 64-bit range");
        }
        if (std::trunc(d) != d)
            return backend::fail(value.dump() + " is not a whole number");
        return static_cast<std::int64_t>(d);
    }
    return backend::fail("expected an integer, got " + describe(value));
}

}  // namespace detail

// Decodes `arguments` (a JSON array) into the parameter types; the error is the reason alone,
// e.g. "expected 3 arguments, got 2" or "argument 2: 1.5 is not a whole number".
template <class... Args>
backend::Result<std::tuple<Args...>> parseArguments(const nlohmann::json& arguments) {
    if (!arguments.is_array())
        return backend::fail("arguments are not a list");
    if (arguments.size() != sizeof...(Args)) {
        return backend::fail("expected " + std::to_string(sizeof...(Args)) + " argument" +
                             (sizeof...(Args) == 1 ? "" : "s") + ", got " +
                             std::to_string(arguments.size()));
    }
    std::tuple<Args...> out;
    std::string error;
    auto readAll = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ([&] {
            auto value = detail::readArgument<Args>(arguments[I]);
            if (!value) {
                error = "argument " + std::to_string(I + 1) + ": " + value.error().Message;
                return false;
            }
            std::get<I>(out) = std::move(*value);
            return true;
        }() && ...);
    };
    if (!readAll(std::index_sequence_for<Args...>{}))
        return backend::fail(error, backend::ErrorCode::BadArgument);
    return out;
}

inline constexpr std::string_view argumentErrorPrefix = "error parsing arguments: ";

// Wraps `operation(Args...) -> CallResult` so that bad arguments are refused with
// "error parsing arguments: <reason>" and the operation does not run.
template <class... Args, class F>
BoundMethod bindMethod(std::string name, F operation) {
    return BoundMethod{
        std::move(name),
        [operation = std::move(operation)](const nlohmann::json& arguments) -> CallResult {
            auto parsed = parseArguments<Args...>(arguments);
            if (!parsed) {
                return backend::fail(std::string(argumentErrorPrefix) + parsed.error().Message,
                                     backend::ErrorCode::BadArgument);
            }
            return std::apply(operation, std::move(*parsed));
        }};
}

// `text` as a JSON string. Texts that need no escaping (a data URL, most paths) are copied
// straight through; bytes that are not UTF-8 become U+FFFD rather than failing the call.
std::string jsonString(std::string_view text);

// Whether `text` is valid UTF-8, the only text JSON and the page can carry unchanged.
bool isUTF8(std::string_view text);

// The bound method `object.method`; null when there is none.
const BoundMethod* findBound(const std::vector<BoundObject>& objects, std::string_view object,
                             std::string_view method);

// Finds and runs `object.method`; an unknown name is an error message, not a crash.
CallResult callBound(const std::vector<BoundObject>& objects, std::string_view object,
                     std::string_view method, const nlohmann::json& arguments);

}  // namespace shell
