#pragma once
// The App as the page calls it, on scripted dialogs: started, bound, with a 40 × 30 photo of a
// garden in a folder of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "backend/pictures.hpp"
#include "shell/bind.hpp"
#include "shell/scripted_dialogs.hpp"

class AppWithPhoto : public ::testing::Test {
  protected:
    void SetUp() override {
        app.startup(dialogs);
        photo = testpics::writeAsymmetricPNG(dir.file("garden.png"), 40, 30);
        objects.push_back(app.binding());
    }

    shell::CallResult call(const char* method, const nlohmann::json& arguments) {
        return shell::callBound(objects, "App", method, arguments);
    }

    // The document of the photo's chart, as the page holds it.
    nlohmann::json document(const nlohmann::json& options = nlohmann::json::object()) {
        return nlohmann::json::parse(
            call("ProcessChart", nlohmann::json::array({photo, 20, 8, options})).value());
    }

    std::shared_ptr<testing_dialogs::ScriptedDialogs> dialogs =
        std::make_shared<testing_dialogs::ScriptedDialogs>();
    App app;
    std::vector<shell::BoundObject> objects;
    testpics::TempDir dir;
    std::string photo;
};
