// The pattern writer: `tramelia-chart pattern`, which tramelia-chart hands over to this program
// with its own command line, so that only this program loads cairo and Pango. Reads the command
// line as tramelia-chart does and answers with the same texts and exit statuses.
#include "chart_command.hpp"
#include "charts/chart_pattern.hpp"

namespace {

int savePattern(const chartCommand& command, char**) {
    const auto document = chartOfCommand(command);
    if (!document) {
        return engineError(document.error());
    }
    if (const auto empty = refuseEmptyChart(*document); !empty) {
        return engineError(empty.error());
    }
    pattern::PatternOptions look;
    look.Sheet = command.Sheet;
    look.Look = command.BlackWhite ? pattern::Style::BlackWhite : pattern::Style::Color;
    look.Lang = command.Lang;
    look.Source = command.Files[0];  // titles a chart file without a title
    if (const auto saved = charts::saveChartPattern(command.Files[1], *document, look); !saved) {
        return engineError(saved.error());
    }
    return 0;
}

}  // namespace

// Started by hand for another command, it does what tramelia-chart would.
int main(int argc, char** argv) {
    return runChartCommand(argc, argv, savePattern);
}
