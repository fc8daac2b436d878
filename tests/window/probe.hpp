#pragma once
// The bound methods a real-window test page calls on its probe: the files made for it, and its
// report, which ends the run.

#include <string>
#include <utility>

#include "shell/bind.hpp"
#include "shell/window.hpp"

namespace windowtest {

// "Fixtures": answers `json`, the JSON text of what the test made for the page.
inline shell::BoundMethod fixturesAnswer(std::string json) {
    return shell::bindMethod<>("Fixtures",
                               [json = std::move(json)]() -> shell::CallResult { return json; });
}

// "Report(text)": keeps `text` in `report` and closes the window.
inline shell::BoundMethod reportInto(std::string& report) {
    return shell::bindMethod<std::string>("Report",
                                          [&report](std::string text) -> shell::CallResult {
                                              report = std::move(text);
                                              shell::quitWindow();
                                              return std::string("null");
                                          });
}

}  // namespace windowtest
