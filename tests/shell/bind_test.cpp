/*
 * Tests how a list of JSON arguments becomes a typed tuple, how that step guards a call to a bound
 * operation, and how a string is written back as JSON. Argument lists start as JSON text, go
 * through json::parse, and are then read against the template's type list, giving either values
 * taken out with std::get or an error whose Message is compared word for word. The binding test
 * goes one layer up and looks the operation up by object and method name. The tests share no
 * state, so they can run in any order.
 */
#include "shell/bind.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(ParseArguments, IntegersMustBeWholeAndFitInt64) {
    struct row {
        const char* args;  // JSON text as the page's script sends it
        // Empty means the row must be refused; the refused rows check only that parsing fails, not
        // the wording.
        std::optional<std::int64_t> value;
    };
    // The JSON library stores 1e2 and 80.0 as floating point, so a check on the stored type alone
    // would refuse them. The bounds are exact: 9223372036854775807 passes, while one more fits
    // only an unsigned 64-bit number and is refused. -9.3e18 lies just below the minimum of about
    // -9.22e18.
    const row rows[] = {
        {"[80]", 80},
        {"[-5]", -5},
        {"[0]", 0},
        {"[9223372036854775807]", INT64_MAX},
        {"[-9223372036854775808]", INT64_MIN},
        {"[1e2]", 100},  // a whole number, however it is written
        {"[80.0]", 80},
        {"[9223372036854775808]", std::nullopt},
        {"[-9.3e18]", std::nullopt},
        {"[1e300]", std::nullopt},
        {"[9.3e18]", std::nullopt},
        {"[1.5]", std::nullopt},
        {"[-0.5]", std::nullopt},
        {"[\"80\"]", std::nullopt},
        {"[true]", std::nullopt},
        {"[null]", std::nullopt},
        {"[[80]]", std::nullopt},
    };
    for (const auto& r : rows) {
        auto parsed = shell::parseArguments<std::int64_t>(json::parse(r.args));
        if (r.value) {
            // ASSERT rather than EXPECT, because the next line dereferences the result and must
            // not run on an error. A failure here ends the whole test, so later rows go unchecked.
            ASSERT_TRUE(parsed) << r.args << ": " << parsed.error().Message;
            EXPECT_EQ(std::get<0>(*parsed), *r.value) << r.args;
        } else {
            EXPECT_FALSE(parsed) << r.args;
        }
    }
}

TEST(ParseArguments, ReasonsNameTheArgument) {
    // Wrapping the call keeps the commas of the template list out of the EXPECT_EQ macro, which
    // would split on them. The text must be valid JSON, since json::parse throws otherwise.
    auto parse = [](const char* text) {
        return shell::parseArguments<std::string, std::int64_t, std::int64_t>(json::parse(text));
    };
    // Positions in messages count from 1, so 1.5 at index 1 is argument 2.
    EXPECT_EQ(parse("[\"/p\", 1.5, 2]").error().Message, "argument 2: 1.5 is not a whole number");
    EXPECT_EQ(parse("[\"/p\", 10, 1e300]").error().Message,
              "argument 3: 1e+300 is outside the signed 64-bit range");
    EXPECT_EQ(parse("[80, 10, 2]").error().Message, "argument 1: expected a string, got a number");
    EXPECT_EQ(parse("[\"/p\", \"80\", 2]").error().Message,
              "argument 2: expected an integer, got a string");
    // A NUL would cut a path short where the system reads it: the photo instead of photo\0.txt.
    EXPECT_EQ(parse("[\"/photo.png\\u0000.txt\", 80, 2]").error().Message,
              "argument 1: the text holds a NUL character");
    // A NUL as the very first character is refused too, not taken for an empty string.
    EXPECT_EQ(parse("[\"\\u0000\", 80, 2]").error().Message,
              "argument 1: the text holds a NUL character");
    EXPECT_EQ(parse("[\"/p\", 80]").error().Message, "expected 3 arguments, got 2");
    EXPECT_EQ(parse("[\"/p\", 80, 2, 4]").error().Message, "expected 3 arguments, got 4");
    EXPECT_EQ(parse("{}").error().Message, "arguments are not a list");
    // An empty type list accepts only an empty list of arguments.
    EXPECT_EQ(shell::parseArguments<>(json::parse("[1]")).error().Message,
              "expected 0 arguments, got 1");
    // The noun follows the expected count: "1 argument" here, "0 arguments" and "3 arguments"
    // above.
    EXPECT_EQ(shell::parseArguments<std::string>(json::parse("[]")).error().Message,
              "expected 1 argument, got 0");
}

TEST(BindMethod, BadArgumentsNeverReachTheOperation) {
    // Counts entries into the operation. The lambda captures it by reference, so it has to outlive
    // the bound objects.
    int runs = 0;
    std::vector<shell::BoundObject> objects{
        {"App",
         {shell::bindMethod<std::string, std::int64_t>(
             "Op", [&](std::string s, std::int64_t n) -> shell::CallResult {
                 ++runs;
                 if (n < 0)
                     return backend::fail("negative: " + s);
                 // The operation returns JSON text, not a bare string: "x" and 7 give x7, which
                 // dump() wraps in quotes.
                 return json(s + std::to_string(n)).dump();
             })}}};
    auto call = [&](const char* args) {
        return shell::callBound(objects, "App", "Op", json::parse(args));
    };

    // The prefix marks a failure in reading the arguments; an error from the operation itself
    // comes back without it.
    EXPECT_EQ(call("[\"x\", 1.5]").error().Message,
              "error parsing arguments: argument 2: 1.5 is not a whole number");
    EXPECT_EQ(call("[\"x\"]").error().Message,
              "error parsing arguments: expected 2 arguments, got 1");
    // Must come before the valid calls below, which raise the counter.
    EXPECT_EQ(runs, 0);

    EXPECT_EQ(call("[\"x\", 7]").value(), "\"x7\"");
    EXPECT_EQ(call("[\"x\", -1]").error().Message,
              "negative: x");  // the operation's text, unchanged
    // The failing call with -1 counts as well: its arguments were readable, so the operation ran
    // and refused them itself.
    EXPECT_EQ(runs, 2);

    // An unknown method or object name gives a failed result.
    EXPECT_FALSE(shell::callBound(objects, "App", "Nope", json::array()));
    EXPECT_FALSE(shell::callBound(objects, "Other", "Op", json::array()));
}

// A record of the caller's own, read by its readJSON: the bridge stays ignorant of what it means.
struct evenNumber {
    std::int64_t Value = 0;
    static backend::Result<evenNumber> readJSON(const json& value) {
        // The type check has to come first, because get throws on a value such as a string.
        // Comparing with 0 also catches negative odd numbers: -3 % 2 is -1, not 1.
        if (!value.is_number_integer() || value.get<std::int64_t>() % 2 != 0)
            return backend::fail("not even: " + value.dump());
        return evenNumber{value.get<std::int64_t>()};
    }
};

TEST(ParseArguments, ObjectsAndRecordsThatReadThemselves) {
    auto object = shell::parseArguments<shell::JsonObject>(json::parse(R"([{"a": [1, 2]}])"));
    ASSERT_TRUE(object) << object.error().Message;
    // Compares parsed values, so spacing in the text plays no part.
    EXPECT_EQ(std::get<0>(*object).Value, json::parse(R"({"a": [1, 2]})"));
    // A string that happens to contain JSON, such as "{}", is still a string and is not parsed a
    // second time.
    const std::pair<const char*, const char*> refused[] = {
        {"[[1]]", "argument 1: expected an object, got a list"},
        {"[\"{}\"]", "argument 1: expected an object, got a string"},
        {"[null]", "argument 1: expected an object, got null"},
    };
    for (const auto& [args, reason] : refused) {
        EXPECT_EQ(shell::parseArguments<shell::JsonObject>(json::parse(args)).error().Message,
                  reason);
    }

    auto record = shell::parseArguments<std::string, evenNumber>(json::parse(R"(["x", 4])"));
    ASSERT_TRUE(record) << record.error().Message;
    EXPECT_EQ(std::get<1>(*record).Value, 4);
    // The reader's own text, "not even: 3", comes back behind the argument's position. The extra
    // parentheses keep the template's comma from splitting the macro's arguments.
    EXPECT_EQ((shell::parseArguments<std::string, evenNumber>(json::parse(R"(["x", 3])"))
                   .error()
                   .Message),
              "argument 2: not even: 3");
}

TEST(JsonString, EscapesOnlyWhatJSONNeeds) {
    // Slashes and valid UTF-8 pass through as they are. The last two expected values are ordinary
    // literals because a raw string would not turn \xC3 into a byte.
    const std::pair<std::string, std::string> rows[] = {
        {"data:image/png;base64,iVBO+/==", R"("data:image/png;base64,iVBO+/==")"},
        {"", R"("")"},
        {"/tmp/a \"b\"\\c", R"("/tmp/a \"b\"\\c")"},
        {"line\nbreak\x01", R"("line\nbreak\u0001")"},
        {"/tmp/caf\xC3\xA9.png", "\"/tmp/caf\xC3\xA9.png\""},
        {"/tmp/\xFF.png", "\"/tmp/\xEF\xBF\xBD.png\""},  // not UTF-8: U+FFFD
    };
    for (const auto& [in, out] : rows) {
        EXPECT_EQ(shell::jsonString(in), out) << in;
        // Checks separately that the output parses as JSON, whatever the expected text says;
        // accept reports bad input as false instead of throwing.
        EXPECT_TRUE(json::accept(shell::jsonString(in))) << in;
    }
}

}  // namespace
