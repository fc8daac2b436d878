/*
 * Checks the pieces that carry an address into a request and a failure into a response. Splitting
 * and decoding are separate steps: requestFromAddress leaves path and query encoded, then
 * percentDecode serves paths and queryValue serves form-style queries. The two decoders differ
 * over "+", so they can't stand in for each other. No state is shared between the tests.
 */
#include "shell/http.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
    struct row {
        const char* in;
        std::optional<std::string> out;
    };
    const row rows[] = {
        {"/image", "/image"},
        {"/im%61ge", "/image"},
        {"/a%2Fb", "/a/b"},
        {"/a+b", "/a+b"},  // a path keeps its "+"
        {"%E2%9C%93", "\xE2\x9C\x93"},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
    };
    for (const auto& r : rows)
        EXPECT_EQ(shell::percentDecode(r.in), r.out) << r.in;
}

TEST(QueryValue, FirstValueWinsAndFormDecoding) {
    struct row {
        const char* query;
        std::optional<std::string> value;
    };
    // An empty string and no value are different answers: "path=" and "path" both name the key and
    // give "", while "" and "paths=/p" never name it and give nullopt.
    const row rows[] = {
        {"path=/tmp/a.png", "/tmp/a.png"},
        {"path=%2Ftmp%2Fmy%20photo.png", "/tmp/my photo.png"},
        {"path=/tmp/a+b.png", "/tmp/a b.png"},
        {"path=/first&path=/second", "/first"},
        {"x=1&path=/p", "/p"},
        {"path=", ""},
        {"path", ""},
        {"", std::nullopt},
        {"paths=/p", std::nullopt},
        {"path=%zz&path=/ok", "/ok"},  // an undecodable pair is skipped
    };
    for (const auto& r : rows)
        EXPECT_EQ(shell::queryValue(r.query, "path"), r.value) << r.query;
}

TEST(RequestFromAddress, KeepsPathAndQueryEncoded) {
    // Decoding here would be too early: an encoded "&" or "=" inside a value would then read as a
    // separator. The fragment is dropped, and an address that ends at its host gets the path "/".
    auto r = shell::requestFromAddress("POST", "tramelia://app/image?path=%2Fa%20b#frag");
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/image");
    EXPECT_EQ(r.Query, "path=%2Fa%20b");
    EXPECT_EQ(shell::requestFromAddress("GET", "tramelia://app").Path, "/");
    EXPECT_EQ(shell::requestFromAddress("GET", "tramelia://app?x=1").Query, "x=1");
    EXPECT_EQ(shell::requestFromAddress("GET", "tramelia://app/assets/a%20b.js").Path,
              "/assets/a%20b.js");
}

TEST(ErrorResponse, HasTheFailureForm) {
    auto r = shell::errorResponse(404, "File not found");
    EXPECT_EQ(r.Status, 404);
    // The message goes in without a line end and the body carries one.
    EXPECT_EQ(r.Body, "File not found\n");
    EXPECT_EQ(r.header("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_FALSE(r.header("Content-Length"));
}

}  // namespace
