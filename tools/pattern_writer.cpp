// The pattern writer: `tramelia-chart pattern`, which tramelia-chart hands over to this program
// with its own command line, so that only this program loads cairo and Pango. Reads the command
// line as tramelia-chart does and answers with the same texts and exit statuses.
#include "chart/processor.hpp"
#include "chart_command.hpp"
#include "pattern/pattern.hpp"

namespace {

int savePattern(const chartCommand& command, char**) {
    const auto chart =
        backend::ProcessImageWith(command.Files[0], command.Width, command.Colors, command.Chart);
    if (!chart) {
        return engineError(chart.error());
    }
    if (const auto empty = refuseEmptyChart(*chart); !empty) {
        return engineError(empty.error());
    }
    pattern::PatternOptions look;
    look.Title = pattern::patternTitle(command.Files[0]);
    look.Sheet = command.Sheet;
    look.Look = command.BlackWhite ? pattern::Style::BlackWhite : pattern::Style::Color;
    look.Lang = command.Lang;
    look.CreationDate = pattern::photoDate(command.Files[0]);
    if (const auto saved = pattern::SavePattern(command.Files[1], *chart, look); !saved) {
        return engineError(saved.error());
    }
    return 0;
}

}  // namespace

// Started by hand for another command, it does what tramelia-chart would.
int main(int argc, char** argv) {
    return runChartCommand(argc, argv, savePattern);
}
