// The entry: describes the window to the shell and runs it until the stitcher closes it.
// `tramelia [FILE]`: FILE, a photo or a chart file, is opened as the window starts, as the
// file manager's "Open With" does.

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "core/atomic_file.hpp"
#include "shell/shell.hpp"

namespace {

constexpr const char* usage =
    "Usage: tramelia [FILE]\n"
    "Opens FILE, a PNG or JPEG photo or an OXS chart file, in the "
    "window; without it the window starts empty.\n";

}  // namespace

int main(int argc, char** argv) {
    App app;

    // "--" ends the options, so a file whose name starts with "-" can still be opened.
    std::string file;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(usage, stdout);
            return 0;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "tramelia: unknown option %s\n%s", arg, usage);
            return 2;
        } else if (!file.empty()) {
            std::fprintf(stderr, "tramelia: one file at a time\n%s", usage);
            return 2;
        } else {
            file = arg;
        }
    }
    if (!file.empty())
        app.openAtStart(file);

    shell::Settings settings;
    settings.Title = "tramelia";
    settings.FollowPageTitle = true;  // the page names the chart it shows
    settings.Width = 1280;
    settings.Height = 800;
    settings.StartState = shell::WindowState::Maximised;
    settings.BackgroundColour = {27, 38, 54, 1};  // all but transparent; the page paints its own
    settings.Pages = {"/frontend/dist", imageRequest};
    settings.OnStartup = [&app](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding()};
    settings.Closing = app.closeGuard();  // a chart with unsaved edits is not closed unasked

    auto ran = shell::run(settings);
    // The window is gone (closed, SIGINT or SIGTERM) and running calls are not waited for: a
    // save still writing leaves no temporary file behind and does not replace its target.
    backend::AtomicFile::removeUnfinished();
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().Message.c_str());
    }
    return 0;
}
