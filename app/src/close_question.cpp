#include "app/close_question.hpp"

#include "core/excerpt.hpp"
#include "pattern/language.hpp"
#include "shell/bind.hpp"

backend::Result<editStateArgument> editStateArgument::readJSON(const nlohmann::json& value) {
    if (!value.is_object())
        return backend::fail("expected an object, got " + shell::detail::describe(value));
    for (const auto& [key, _] : value.items()) {
        if (key != "Unsaved" && key != "Lang")
            return backend::fail("unknown key " + nlohmann::json(backend::excerpt(key)).dump());
    }
    auto unsaved = value.find("Unsaved");
    if (unsaved == value.end() || !unsaved->is_boolean())
        return backend::fail("\"Unsaved\" must be true or false");
    auto lang = value.find("Lang");
    if (lang == value.end() || !lang->is_string())
        return backend::fail("\"Lang\" must be \"en\" or \"pt\"");
    auto language = pattern::parseLanguage(lang->get<std::string>());
    if (!language)
        return std::unexpected(language.error());
    return editStateArgument{unsaved->get<bool>(), lang->get<std::string>()};
}

std::optional<shell::CloseQuestion> closeQuestion(const editStateArgument& state) {
    if (!state.Unsaved)
        return std::nullopt;
    if (state.Lang == "pt") {
        return shell::CloseQuestion{"Salvar o gráfico editado antes de fechar?",
                                    "As edições que não forem salvas serão perdidas.", "Salvar",
                                    "Descartar", "Cancelar"};
    }
    return shell::CloseQuestion{"Save your edited chart before closing?",
                                "Edits that are not saved will be lost.", "Save", "Discard",
                                "Cancel"};
}
