#pragma once
// The language a pattern is written in, and the one the window would choose. Any thread.

#include <string_view>

#include "core/error.hpp"

namespace pattern {

enum class Language { English, Portuguese };

// "en" or "pt"; anything else: `unknown language "<text>"`.
backend::Result<Language> parseLanguage(std::string_view text);

// "en" or "pt".
std::string_view languageCode(Language language);

// The language the window's page would choose: Portuguese when the process's message locale
// (the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty) starts with "pt",
// English otherwise. Reads the environment only.
Language systemLanguage();

}  // namespace pattern
