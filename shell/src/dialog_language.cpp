#include "dialog_language.hpp"

#include <glib.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

// gettext's catalogue counter: raising it makes the next look-up read LANGUAGE again instead of
// answering from the translations it cached (the documented way to switch at run time).
extern "C" int _nl_msg_cat_cntr;

namespace shell {

namespace {

// The toolkit's gettext domain for GTK 3.
constexpr const char* toolkitDomain = "gtk30";

bool plainC(const char* locale) {
    return !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

}  // namespace

void prepareDialogLanguage() {
    // Once the toolkit runs (a test program may start it first) it has set the locale already.
    if (!gdk_display_get_default()) {
        std::setlocale(LC_ALL, "");
        gtk_disable_setlocale();
    }
    if (plainC(std::setlocale(LC_MESSAGES, nullptr)))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    if (!std::getenv("LANGUAGE"))
        setenv("LANGUAGE", "", 0);
}

void useDialogLanguage(const std::string& lang) {
    const char* wanted = nullptr;
    if (lang == "pt")
        wanted = "pt_BR:pt";
    else if (lang == "en")
        wanted = "en";
    if (!wanted)
        return;
    const char* now = std::getenv("LANGUAGE");
    if (now && std::strcmp(now, wanted) == 0)
        return;
    setenv("LANGUAGE", wanted, 1);
    ++_nl_msg_cat_cntr;
}

std::string toolkitText(const char* text) {
    return g_dgettext(toolkitDomain, text);
}

}  // namespace shell
