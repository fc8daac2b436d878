// Bridge transports in the real window: call -> resolved promise for a 20 MB data URL, a 200x300
// chart and a 1x1 chart, as a reply to the script message and as a fetch through our scheme.
// Run under a display: xvfb-run -a bench/window/bridge_bench

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/window.hpp"

// Writes the fixtures, runs the window until the page hands in its timings through Probe.Report,
// then prints them as a table.
int main() {
    using nlohmann::json;
    testpics::TempDir dir;
    std::string big = dir.file("big.jpg");
    {
        // 20 << 20 is 20,971,520 bytes.
        std::vector<std::uint8_t> bytes(20u << 20);
        // The state must not start at zero, because xorshift would then yield nothing but zeros.
        std::uint32_t x = 2463534242u;
        for (auto& b : bytes) {  // xorshift: incompressible, like a photo's entropy-coded data
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<std::uint8_t>(x);
        }
        testpics::writeFile(big, bytes);
    }
    auto picture = [&](const std::string& name, std::uint32_t w, std::uint32_t h) {
        return testpics::writeAsymmetricPNG(dir.file(name), w, h);
    };
    std::string tall = picture("tall.png", 400, 600);
    std::string tiny = picture("tiny.png", 1, 1);

    App app;
    // The callbacks hold this by reference, so it is declared before the window runs and read
    // after runWindow returns.
    std::string report;
    // The scheme handler looks methods up in this list, while the script-message route uses
    // settings.Bind; both carry the App binding, so the two transports are timed on the same
    // calls.
    std::vector<shell::BoundObject> objects{app.binding()};
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return json{{"big", big}, {"tall", tall}, {"tiny", tiny}}.dump();
                             }),
         shell::bindMethod<std::string>("Report", [&](std::string text) -> shell::CallResult {
             // Stores the text before asking the window to quit, since main reads it once
             // runWindow is over.
             report = std::move(text);
             shell::quitWindow();
             return std::string("null");
         })}};

    shell::Settings settings;
    settings.Title = "bridge bench";
    settings.Width = 1280;
    settings.Height = 800;
    settings.Pages = {"/bench/window/page", [&](const shell::Request& r) {
                          // The other transport: the same call answered through the scheme.
                          if (shell::percentDecode(r.Path) != "/call")
                              return imageRequest(r);
                          auto method = shell::queryValue(r.Query, "method").value_or("");
                          // Parsing without exceptions turns missing or malformed args into a
                          // discarded JSON value, so a bad query does not throw inside the
                          // handler.
                          auto args = json::parse(shell::queryValue(r.Query, "args").value_or(""),
                                                  nullptr, false);
                          shell::Response response;
                          response.setHeader("Content-Type", "text/plain; charset=utf-8");
                          response.Body =
                              shell::encodeReply(shell::callBound(objects, "App", method, args));
                          return response;
                      }};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    auto ran = shell::runWindow(settings, {});
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().Message.c_str());
        return 1;
    }
    // A window closed before the page reported, or a page that sent an error text, leaves no JSON
    // array here and ends with exit code 1.
    auto rows = json::parse(report, nullptr, false);
    if (!rows.is_array()) {
        std::fprintf(stderr, "bench page failed: %s\n", report.c_str());
        std::_Exit(1);
    }
    std::printf("%-26s %-26s %10s %10s %16s\n", "result", "transport", "median ms", "min ms",
                "page stall ms");
    for (const auto& r : rows) {
        std::printf("%-26s %-26s %10.1f %10.1f %16.1f\n", r["name"].get<std::string>().c_str(),
                    r["transport"].get<std::string>().c_str(), r["median"].get<double>(),
                    r["min"].get<double>(), r["stall"].get<double>());
    }
    // _Exit neither flushes streams nor runs destructors, so the table has to be flushed by hand
    // or it could be lost when piped.
    std::fflush(stdout);
    std::_Exit(0);
}
