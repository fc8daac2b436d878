#include "dialog_settings.hpp"

#include "charts/chart_files.hpp"

shell::DialogOptions openDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Selecione uma imagem";
    options.Filters = {{"Imagens (*.png;*.jpg;*.jpeg)", "*.png;*.jpg;*.jpeg"}};
    return options;
}

shell::DialogOptions saveDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.jpg";
    options.Filters = {{"Imagens JPG", "*.jpg"}};
    return options;
}

shell::DialogOptions patternDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico de Ponto Cruz";
    options.DefaultFilename = "ponto_cruz.pdf";
    options.Filters = {{"Documentos PDF", "*.pdf"}};
    return options;
}

shell::DialogOptions chartOpenDialogOptions() {
    shell::DialogOptions options;
    options.Title = "Abrir Gráfico";
    options.Filters = {{"Gráficos OXS (*.oxs)", "*.oxs"}};
    return options;
}

shell::DialogOptions chartSaveDialogOptions(const std::string& title) {
    shell::DialogOptions options;
    options.Title = "Salvar Gráfico";
    options.DefaultFilename = charts::fileNameFor(title, ".oxs", "ponto_cruz.oxs");
    options.Filters = {{"Gráficos OXS (*.oxs)", "*.oxs"}};
    return options;
}
