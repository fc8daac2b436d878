#include "app/options_argument.hpp"

#include "core/excerpt.hpp"
#include "shell/bind.hpp"

backend::Result<chartOptionsArgument> chartOptionsArgument::readJSON(const nlohmann::json& value) {
    auto object = shell::detail::readArgument<shell::JsonObject>(value);
    if (!object)
        return backend::fail(object.error());
    chartOptionsArgument parsed;
    for (const auto& [key, v] : object->Value.items()) {
        // Clean-up is a JSON boolean, the others texts; all are read by the engine's one table.
        const bool isFlag = backend::chartOptionFlag(key);
        std::string text;
        if (isFlag && v.is_boolean())
            text = v.get<bool>() ? "true" : "false";
        else if (!isFlag && v.is_string())
            text = v.get<std::string>();
        switch (backend::setChartOption(parsed.Value, key, text)) {
            case backend::OptionReading::Set:
                break;
            case backend::OptionReading::UnknownName:
                return backend::fail("unknown option " +
                                     backend::excerpt(nlohmann::json(key).dump()));
            case backend::OptionReading::BadValue:
                return backend::fail(nlohmann::json(key).dump() + " must be " +
                                     backend::chartOptionChoices(key, isFlag ? "" : "\"") +
                                     ", got " + backend::excerpt(v.dump()));
        }
    }
    return parsed;
}
