/*
 * Pins down the exact text ChartJSON makes of a processed image, so key order, number form and
 * escaping all count. One test runs a table of charts from empty to two rows, the other puts
 * awkward characters into stitches and thread fields. Reordered keys fail here even though the
 * JSON would mean the same.
 */
#include <gtest/gtest.h>

#include "export/chart_json.hpp"
#include "export/text_chart.hpp"

namespace {

using backend::ChartJSON;
using backend::ProcessedImage;

TEST(ChartJSON, KeysInOrderAndEmptyListsAsArrays) {
    struct Case {
        const char* Name;
        ProcessedImage Chart;
        std::string Json;
    };
    // The expected texts depend on these positions: entry 2 must be 310 Black and entry 0 BLANC.
    const auto& black = backend::dmcPalette[2];
    const auto& white = backend::dmcPalette[0];
    const Case cases[] = {
        {"width 0", {0, 0, {}, {}}, R"({"width":0,"height":0,"pixels":[],"dmcList":[]})"},
        {"no rows", {10, 0, {}, {}}, R"({"width":10,"height":0,"pixels":[],"dmcList":[]})"},
        {"one black stitch",
         {1, 1, {{"#000000"}}, {black}},
         R"({"width":1,"height":1,"pixels":[["#000000"]],"dmcList":[)"
         R"({"ID":"310","Name":"Black","Hex":"#000000","R":0,"G":0,"B":0}]})"},
        {"two rows",
         {2, 2, {{"#ffffff", "#000000"}, {"#000000", "#000000"}}, {white, black}},
         R"({"width":2,"height":2,"pixels":[["#ffffff","#000000"],["#000000","#000000"]],)"
         R"("dmcList":[{"ID":"BLANC","Name":"White","Hex":"#ffffff","R":255,"G":255,"B":255},)"
         R"({"ID":"310","Name":"Black","Hex":"#000000","R":0,"G":0,"B":0}]})"},
        {"big numbers",
         {-3, 9000000000, {}, {}},
         R"({"width":-3,"height":9000000000,"pixels":[],"dmcList":[]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChartJSON(c.Chart), c.Json) << c.Name;
    }
}

TEST(ChartJSON, EscapesStrings) {
    const backend::DMCColor odd{"a\"b\\c", "tab\there\nnl\x01\x1f", "caf\xc3\xa9/", 1, 2, 3};
    ProcessedImage chart{1, 1, {{std::string("\b\f\r\x7f")}}, {odd}};
    EXPECT_EQ(ChartJSON(chart),
              R"({"width":1,"height":1,"pixels":[["\b\f\r)"
              "\x7f"
              R"("]],"dmcList":[{"ID":"a\"b\\c","Name":"tab\there\nnl\u0001\u001f",)"
              "\"Hex\":\"caf\xc3\xa9/\",\"R\":1,\"G\":2,\"B\":3}]}");
}

}  // namespace
