/*
 * Turns the page's JSON options into the engine's chart options. The argument is first read as an
 * object, then each key is matched by name and its value checked; the first wrong one ends the
 * reading with an error, so a half-filled result is never returned.
 */
#include "app/options_argument.hpp"

#include "core/excerpt.hpp"
#include "shell/bind.hpp"

backend::Result<chartOptionsArgument> chartOptionsArgument::readJSON(const nlohmann::json& value) {
    auto object = shell::detail::readArgument<shell::JsonObject>(value);
    if (!object)
        return backend::fail(object.error());
    chartOptionsArgument parsed;
    backend::ChartOptions& options = parsed.Value;
    for (const auto& [key, v] : object->Value.items()) {
        if (key == "threads") {
            // A JSON value that is not a string compares unequal to both names, so a number or
            // null ends in the refusal below without a type check of its own.
            if (v == "basic")
                options.Threads = backend::ThreadRange::Basic;
            else if (v == "full")
                options.Threads = backend::ThreadRange::Full;
            else
                return backend::fail("\"threads\" must be \"basic\" or \"full\", got " +
                                     backend::excerpt(v.dump()));
        } else if (key == "match") {
            if (v == "rgb")
                options.Match = backend::Matching::RGB;
            else if (v == "perceptual")
                options.Match = backend::Matching::Perceptual;
            else
                return backend::fail("\"match\" must be \"rgb\" or \"perceptual\", got " +
                                     backend::excerpt(v.dump()));
        } else if (key == "cleanup") {
            // Tested first because get<bool> throws on any other type, and this method reports
            // errors as results.
            if (!v.is_boolean())
                return backend::fail("\"cleanup\" must be true or false, got " +
                                     backend::excerpt(v.dump()));
            options.Cleanup = v.get<bool>();
        } else {
            // Wrapping the key as JSON gives it quotes and escapes in the message.
            return backend::fail("unknown option " + backend::excerpt(nlohmann::json(key).dump()));
        }
    }
    return parsed;
}
