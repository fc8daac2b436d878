#pragma once
// The file dialogs' titles, suggested names and filters, as the stitcher sees them. The photo's
// open dialog and the JPEG's save dialog keep their Portuguese words whatever the page speaks;
// the chart file's dialogs and the PDF's speak the page's language (`lang`: "en" or "pt";
// anything else reads as English).

#include <string>

#include "shell/dialogs.hpp"

shell::DialogOptions openDialogOptions();
shell::DialogOptions saveDialogOptions();
// The PDF of the older photo operations (SavePattern, SavePatternWith), beside the JPEG's.
shell::DialogOptions patternDialogOptions();

// The PDF of a chart: offers `name` (the chart's title, or its source's file name) as the PDF's
// name, "ponto_cruz.pdf" / "cross_stitch.pdf" when nothing of it is left.
shell::DialogOptions chartPatternDialogOptions(const std::string& name, const std::string& lang);

// The chart file's dialogs: OXS files only.
shell::DialogOptions chartOpenDialogOptions(const std::string& lang);
// Saving offers the title as the file's name ("ponto_cruz.oxs" / "cross_stitch.oxs" without one).
shell::DialogOptions chartSaveDialogOptions(const std::string& title, const std::string& lang);
// Save As: always asked; offers `name` as it is, or as chartSaveDialogOptions without one.
shell::DialogOptions chartSaveAsDialogOptions(const std::string& name, const std::string& title,
                                              const std::string& lang);
