#include "dialog_settings.hpp"

#include <utility>

#include "charts/chart_files.hpp"

namespace {

bool portuguese(const std::string& lang) {
    return lang == "pt";
}

std::string fallbackName(const std::string& lang, const char* extension) {
    return std::string(portuguese(lang) ? "ponto_cruz" : "cross_stitch") + extension;
}

shell::DialogFilter chartFilter(const std::string& lang) {
    if (portuguese(lang))
        return {"Gráficos OXS (*.oxs)", "*.oxs"};
    return {"OXS charts (*.oxs)", "*.oxs"};
}

// The save dialogs of a photo's chart, in their fixed words whatever the page's language.
shell::DialogOptions photoSaveOptions(const char* name, shell::DialogFilter filter) {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = name;
    options.Filters = {std::move(filter)};
    return options;
}

}  // namespace

shell::DialogOptions openDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Selecione uma imagem";
    options.Filters = {{"Imagens (*.png;*.jpg;*.jpeg)", "*.png;*.jpg;*.jpeg"}};
    return options;
}

shell::DialogOptions saveDialogOptions() {
    return photoSaveOptions("ponto_cruz.jpg", {"Imagens JPG", "*.jpg"});
}

shell::DialogOptions patternDialogOptions() {
    return photoSaveOptions("ponto_cruz.pdf", {"Documentos PDF", "*.pdf"});
}

shell::DialogOptions chartPatternDialogOptions(const std::string& name, const std::string& lang) {
    shell::DialogOptions options;
    options.Title = portuguese(lang) ? "Salvar PDF" : "Save PDF";
    options.DefaultFilename = charts::fileNameFor(name, ".pdf", fallbackName(lang, ".pdf"));
    options.Filters = {portuguese(lang) ? shell::DialogFilter{"Documentos PDF (*.pdf)", "*.pdf"}
                                        : shell::DialogFilter{"PDF documents (*.pdf)", "*.pdf"}};
    return options;
}

shell::DialogOptions chartOpenDialogOptions(const std::string& lang) {
    shell::DialogOptions options;
    options.Title = portuguese(lang) ? "Abrir Gráfico" : "Open Chart";
    options.Filters = {chartFilter(lang)};
    return options;
}

shell::DialogOptions chartSaveDialogOptions(const std::string& title, const std::string& lang) {
    shell::DialogOptions options;
    options.Title = portuguese(lang) ? "Salvar Gráfico" : "Save Chart";
    options.DefaultFilename = charts::fileNameFor(title, ".oxs", fallbackName(lang, ".oxs"));
    options.Filters = {chartFilter(lang)};
    return options;
}

shell::DialogOptions chartSaveAsDialogOptions(const std::string& name, const std::string& title,
                                              const std::string& lang) {
    shell::DialogOptions options = chartSaveDialogOptions(title, lang);
    options.Title = portuguese(lang) ? "Salvar Gráfico Como…" : "Save Chart As…";
    if (!name.empty())
        options.DefaultFilename = name;
    return options;
}
