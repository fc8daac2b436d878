#pragma once
// What the window asks before it closes on a chart with unsaved edits, in the page's language,
// and the page's edit state as SetEditState receives it: {"Unsaved": true|false, "Lang": "en"|
// "pt"}. Both keys are required; anything else is refused with the reason, e.g. `"Unsaved" must
// be true or false`, `unknown language "fr"`, `unknown key "Saved"`.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "shell/close_guard.hpp"

struct editStateArgument {
    bool Unsaved = false;
    std::string Lang;  // "en" or "pt"
    static backend::Result<editStateArgument> readJSON(const nlohmann::json& value);
};

// The question for an edit state: none while nothing is unsaved.
std::optional<shell::CloseQuestion> closeQuestion(const editStateArgument& state);
