#pragma once
// The file dialogs' titles, suggested names and filters, as the stitcher sees them.

#include <string>

#include "shell/dialogs.hpp"

shell::DialogOptions openDialogOptions();
shell::DialogOptions saveDialogOptions();
shell::DialogOptions patternDialogOptions();
// The chart file's dialogs: OXS files only; saving offers the title as the file's name.
shell::DialogOptions chartOpenDialogOptions();
shell::DialogOptions chartSaveDialogOptions(const std::string& title);
