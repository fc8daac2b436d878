// Fuzz target: any text as the chart document the page sends back to be saved. A document the
// check accepts is one the chart file's writer takes, whose file is no larger than the writer's
// bound, and which reads back as the same chart: its size, palette, stitches, texts and how it
// was made, and its kept sections with their elements (their text as the reader writes it,
// which a second round trip leaves as it is).

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "document_argument.hpp"
#include "export/oxs.hpp"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    const auto document = readChartDocument(value);
    if (!document) {
        check(document.error().Message.starts_with("chart: "));
        return 0;
    }
    check(static_cast<bool>(backend::checkChartFile(*document)));
    const std::string file = backend::OXSText(*document, {});
    check(static_cast<std::int64_t>(file.size()) <= backend::chartFileBytesAtMost(*document));
    const auto read = backend::ParseOXS(file);
    check(static_cast<bool>(read));

    backend::ChartDocument expected = *document;
    if (!expected.Origin.Photo.empty()) {
        const auto slash = expected.Origin.Photo.rfind('/');
        expected.Origin.Photo = backend::nameAsText(
            expected.Origin.Photo.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    check(read->Kept.size() == expected.Kept.size());
    for (std::size_t i = 0; i < expected.Kept.size(); ++i) {
        check(read->Kept[i].Name == expected.Kept[i].Name);
        check(read->Kept[i].Count == expected.Kept[i].Count);
        expected.Kept[i].XML = read->Kept[i].XML;
    }
    check(*read == expected);
    const auto again = backend::ParseOXS(backend::OXSText(*read, {}));
    check(again && *again == *read);
    return 0;
}
