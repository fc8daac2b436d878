/*
 * Converts between languages and their short codes, and picks a default from the environment.
 */
#include "pattern/language.hpp"

#include <cstdlib>
#include <string>

#include "core/excerpt.hpp"

namespace pattern {

backend::Result<Language> parseLanguage(std::string_view text) {
    if (text == "en")
        return Language::English;
    if (text == "pt")
        return Language::Portuguese;
    return backend::fail("unknown language \"" + backend::excerpt(text) + "\"");
}

std::string_view languageCode(Language language) {
    return language == Language::Portuguese ? "pt" : "en";
}

Language systemLanguage() {
    // The first variable that is set and not empty decides alone: with LC_ALL=C and
    // LANG=pt_BR.UTF-8 the answer is English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        return std::string_view(value).starts_with("pt") ? Language::Portuguese : Language::English;
    }
    return Language::English;
}

}  // namespace pattern
