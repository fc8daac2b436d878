/*
 * Names JSON value kinds for refusal messages and runs a bound operation found by its object and
 * method names.
 */
#include "shell/bind.hpp"

namespace shell {

namespace detail {

// The default branch takes signed, unsigned and floating-point numbers alike, so 3 and 1.5 both
// read "a number".
std::string describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

}  // namespace detail

// Names must match exactly. An object without the method doesn't end the search, so a later entry
// of the same name can still supply it.
CallResult callBound(const std::vector<BoundObject>& objects, std::string_view object,
                     std::string_view method, const nlohmann::json& arguments) {
    for (const auto& bound : objects) {
        if (bound.Name != object)
            continue;
        for (const auto& m : bound.Methods) {
            if (m.Name == method)
                return m.Call(arguments);
        }
    }
    return std::unexpected("no bound operation " + std::string(object) + "." + std::string(method));
}

}  // namespace shell
