#pragma once
// The language of the toolkit's own words in the window's dialogs (their buttons, the places
// sidebar, the column heads), switched at run time to the page's. The toolkit's translations
// come from its gettext catalogue; gettext reads LANGUAGE on every look-up once its cache is
// told the catalogues changed, but ignores it while the message locale is plain "C".

#include <string>

namespace shell {

// Once, on the main thread before the toolkit starts and before any other thread does (it sets
// the locale and writes the environment): the locale is the environment's, as the toolkit would
// set it, except that a plain "C" or "POSIX" message locale becomes "C.UTF-8", which reads the
// same but lets LANGUAGE choose the translations; LANGUAGE is made to exist, so that later
// switches replace its value in place instead of growing the environment under other threads.
void prepareDialogLanguage();

// GUI thread only: the toolkit's words follow `lang` ("pt": Brazilian Portuguese, then
// Portuguese; "en": the toolkit's own English) from the next look-up on. Any other text leaves
// them as they are.
void useDialogLanguage(const std::string& lang);

// The toolkit's translation of one of its own texts ("_Save", "_Cancel") in the language in use.
std::string toolkitText(const char* text);

}  // namespace shell
