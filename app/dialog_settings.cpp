/*
 * Builds the settings of the three file dialogs: opening a photo, saving the JPEG chart and saving
 * the PDF pattern. Each call returns a fresh value with Portuguese texts, so a caller may change
 * its copy without affecting later dialogs.
 */
#include "app/dialog_settings.hpp"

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
