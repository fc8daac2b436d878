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

TEST(ParseMessage, DeepNestingIsRefusedBeforeParsing) {
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string args;
        for (int i = 0; i < depth; ++i)
            args += open;
        for (int i = 0; i < depth; ++i)
            args += close;
        return R"({"token":"t1","object":"App","method":"PickFile","args":)" + args + "}";
    };
    struct row {
        std::string name;
        std::string text;
        bool accepted;
    };
    const row rows[] = {
        {"arrays at the limit", nested(shell::maxMessageDepth - 1, "[", "]"), true},
        {"arrays one deeper", nested(shell::maxMessageDepth, "[", "]"), false},
        {"100000 arrays", nested(100000, "[", "]"), false},
        {"100000 objects", nested(100000, "{\"a\":", "}"), false},
        {"100000 unclosed", std::string(100000, '['), false},
        // Brackets inside strings are text, not nesting.
        {"brackets in a string",
         R"({"token":"t1","object":"App","method":"GetImageBase64","args":[")" +
             std::string(100000, '[') + R"(\"]"]})",
         true},
    };
    for (const auto& r : rows) {
        auto message = shell::parseMessage(r.text, "t1");
        EXPECT_EQ(bool(message), r.accepted) << r.name;
        if (!r.accepted) {
            EXPECT_EQ(message.error().Message, "bridge: message nested deeper than 64 levels")
                << r.name;
        }
    }
}

// An error's reply carries its code's name before the message, which stays whole (colons too).
TEST(EncodeReply, MarksResultsAndErrorsWithTheirCodes) {
    EXPECT_EQ(shell::encodeReply(std::string("\"x\"")), "R\"x\"");
    struct Case {
        backend::ErrorCode Code;
        const char* Message;
        const char* Reply;
    };
    const Case cases[] = {
        {backend::ErrorCode::Failed, "image: x", "EFailed:image: x"},
        {backend::ErrorCode::NotAPicture, "image: unknown format",
         "ENotAPicture:image: unknown format"},
        {backend::ErrorCode::NotFound, "open /a:b: No such file or directory",
         "ENotFound:open /a:b: No such file or directory"},
        {backend::ErrorCode::NoSpace, "", "ENoSpace:"},
        {backend::ErrorCode::NoPermission, "p", "ENoPermission:p"},
        {backend::ErrorCode::Busy, "b", "EBusy:b"},
        {backend::ErrorCode::Damaged, "d", "EDamaged:d"},
        {backend::ErrorCode::NotAChart, "c", "ENotAChart:c"},
        {backend::ErrorCode::TooLarge, "t", "ETooLarge:t"},
        {backend::ErrorCode::Cancelled, "x", "ECancelled:x"},
        {backend::ErrorCode::BadArgument, "a", "EBadArgument:a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::encodeReply(backend::fail(std::string(c.Message), c.Code)), c.Reply);
    }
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
        // Hostile forms: user information that hides the real host, control characters the
        // browser's command line might act on, a NUL that would cut the address short.
        {"https://example.org@evil.test/", false},
        {"https://user:pass@example.org/", false},
        {"https://@example.org/", false},
        {"https://example.org/\x01", false},
        {"https://example.org/\x1b[2J", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\t", false},
        {"https://evil.test\\@example.org/", false},
        {"https://exampl\xC3\xA9.org/", false},
        {"https://example.org/%00", true},  // escaped, so it stays part of the address
        {"https://example.org/a%20b%FF?q=%C3%A9", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(shell::isWebAddress(r.address), r.web) << r.address;
    // Hosts on this machine or a private network, in every form a browser reads them.
    const row hosts[] = {
        {"http://localhost/", false},
        {"http://LOCALHOST:8080/", false},
        {"http://localhost./", false},
        {"http://app.localhost/", false},
        {"http://ip6-localhost/", false},
        {"http://127.0.0.1/", false},
        {"http://127.255.255.254:631/", false},
        {"http://127.1/", false},
        {"http://2130706433/", false},
        {"http://0x7f.0.0.1/", false},
        {"http://0177.0.0.1/", false},
        {"http://%31%32%37.0.0.1/", false},
        {"http://0.0.0.0/", false},
        {"http://[::1]/", false},
        {"http://[::]/", false},
        {"http://[::ffff:127.0.0.1]/", false},
        {"http://[::ffff:7f00:1]/", false},
        {"http://[0:0:0:0:0:0:0:1]/", false},
        {"http://10.0.0.1/", false},
        {"http://10.255.255.255/", false},
        {"http://172.16.0.1/", false},
        {"http://172.31.255.255/", false},
        {"http://192.168.1.1/", false},
        {"http://169.254.169.254/latest/meta-data/", false},
        {"http://[::ffff:192.168.0.1]/", false},
        {"http://[fc00::1]/", false},
        {"http://[fd12:3456::1]/", false},
        {"http://[fe80::1]/", false},
        {"http://[febf::1]/", false},
        // Public neighbours of the private ranges stay open.
        {"http://172.15.255.255/", true},
        {"http://172.32.0.1/", true},
        {"http://192.169.0.1/", true},
        {"http://169.255.0.1/", true},
        {"http://11.0.0.1/", true},
        {"http://128.0.0.1/", true},
        {"http://[2001:db8::1]/", true},
        {"http://[fb00::1]/", true},
        {"http://localhost.example.org/", true},
        {"http://mylocalhost/", true},
    };
    for (const auto& r : hosts)
        EXPECT_EQ(shell::isWebAddress(r.address), r.web) << r.address;
    using namespace std::string_literals;
    EXPECT_FALSE(shell::isWebAddress("https://example.org/\0.evil.test"s));
    EXPECT_FALSE(shell::isWebAddress("https://example.org\0"s));
}

}  // namespace
