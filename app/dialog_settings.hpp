#pragma once
// The file dialogs' titles, suggested names and filters, as the stitcher sees them.

#include "shell/dialogs.hpp"

shell::DialogOptions openDialogOptions();
shell::DialogOptions saveDialogOptions();
shell::DialogOptions patternDialogOptions();
