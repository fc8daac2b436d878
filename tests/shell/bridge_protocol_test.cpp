#include "shell/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ParseMessage, AcceptsOnlyMessagesCarryingTheToken) {
    auto call = shell::parseMessage(
        R"({"token":"t1","object":"App","method":"ProcessImage","args":["/p",80,24]})", "t1");
    ASSERT_TRUE(call);
    auto& c = std::get<shell::BridgeCall>(*call);
    EXPECT_EQ(c.Object, "App");
    EXPECT_EQ(c.Method, "ProcessImage");
    EXPECT_EQ(c.Arguments.dump(), R"(["/p",80,24])");

    auto open = shell::parseMessage(R"({"token":"t1","openURL":"https://x.org/"})", "t1");
    ASSERT_TRUE(open);
    EXPECT_EQ(std::get<shell::OpenAddress>(*open).Address, "https://x.org/");

    const char* refused[] = {
        R"({"object":"App","method":"PickFile","args":[]})",
        R"({"token":"t2","object":"App","method":"PickFile","args":[]})",
        R"({"token":1,"object":"App","method":"PickFile","args":[]})",
        R"({"token":"t1","object":"App","args":[]})",
        R"({"token":"t1","openURL":42})",
        R"(["t1"])",
        "not json",
    };
    for (const char* text : refused)
        EXPECT_FALSE(shell::parseMessage(text, "t1")) << text;
}

TEST(EncodeReply, MarksResultsAndErrors) {
    EXPECT_EQ(shell::encodeReply(std::string("\"x\"")), "R\"x\"");
    EXPECT_EQ(shell::encodeReply(std::unexpected(std::string("image: unknown format"))),
              "Eimage: unknown format");
}

TEST(BridgeScript, PublishesEveryBoundMethodAndOpenURL) {
    std::vector<shell::BoundObject> objects{{"App", {{"PickFile", {}}, {"SaveImage", {}}}}};
    auto script = shell::bridgeScript("tramelia", "tramelia", "secret", objects);
    for (const char* part :
         {"\"App\": Object.freeze", "\"PickFile\": (...args) =>", "\"SaveImage\": (...args) =>",
          "openURL: (address) =>", "const token = \"secret\"",
          "Object.defineProperty(window, \"tramelia\""}) {
        EXPECT_NE(script.find(part), std::string::npos) << part;
    }
    EXPECT_NE(shell::newToken(), shell::newToken());
    EXPECT_EQ(shell::newToken().size(), 32u);
}

TEST(IsWebAddress, OnlyWellFormedHttpAndHttps) {
    struct row {
        const char* address;
        bool web;
    };
    const row rows[] = {
        {"https://example.org/", true},
        {"http://example.org", true},
        {"HTTPS://example.org/path?q=1#x", true},
        {"https://example.org:8443/a", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.org", false},
        {"tramelia://app/", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"https:///path", false},
        {"example.org", false},
        {"//example.org", false},
        {"", false},
        {"https://exa mple.org/", false},
        {"https://example.org/\n", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(shell::isWebAddress(r.address), r.web) << r.address;
}

}  // namespace
