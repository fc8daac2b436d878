// The entry: describes the window to the shell and runs it until the stitcher closes it.

#include <cstdio>

#include "app.hpp"
#include "shell/shell.hpp"

int main() {
    App app;

    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.StartState = shell::WindowState::Maximised;
    settings.BackgroundColour = {27, 38, 54, 1};  // all but transparent; the page paints its own
    settings.Pages = {"/frontend/dist", imageRequest};
    settings.OnStartup = [&app](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding()};

    if (auto ran = shell::run(settings); !ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().c_str());
    }
    return 0;
}
