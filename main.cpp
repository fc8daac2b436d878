// The entry: describes the window to the shell and runs it until the stitcher closes it.

#include <cstdio>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "core/atomic_file.hpp"
#include "shell/shell.hpp"

int main() {
    App app;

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
