// Fuzz target: any text as the chart document the page sends back to be saved. A document the
// check accepts is one the chart file's writer takes, whose file is no smaller than what the
// limits count of it, and which reads back as the same chart: its size, palette, stitches of
// every kind, texts and how it was made, and its kept sections with their elements; written and
// read once more, the chart read is read again exactly.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "export/document_json.hpp"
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
    const auto document = backend::ReadDocumentJSON(value);
    if (!document) {
        check(document.error().Message.starts_with("chart: "));
        return 0;
    }
    check(static_cast<bool>(backend::checkChartFile(*document)));
    const std::string file = backend::OXSText(*document, {});
    check(static_cast<std::int64_t>(file.size()) >= backend::chartFileBytesAtLeast(*document));
    const auto read = backend::ParseOXS(file);
    check(static_cast<bool>(read));

    const backend::ChartDocument& sent = *document;
    const backend::ChartDocument& got = *read;
    std::string photo = sent.Origin.Photo;
    if (!photo.empty()) {
        const auto slash = photo.rfind('/');
        photo = backend::nameAsText(photo.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    check(got.Width == sent.Width && got.Height == sent.Height && got.Cells == sent.Cells);
    check(got.Title == sent.Title && got.Designer == sent.Designer &&
          got.Copyright == sent.Copyright);
    check(got.Origin.Photo == photo && got.Origin.Width == sent.Origin.Width &&
          got.Origin.ColorLimit == sent.Origin.ColorLimit &&
          got.Origin.Options == sent.Origin.Options);
    check(got.Palette.size() == sent.Palette.size());
    for (std::size_t i = 0; i < sent.Palette.size(); ++i) {
        check(got.Palette[i].Floss == sent.Palette[i].Floss &&
              got.Palette[i].Blend == sent.Palette[i].Blend);
    }
    check(got.Parts.size() == sent.Parts.size() && got.Lines.size() == sent.Lines.size() &&
          got.Points.size() == sent.Points.size());
    check(got.Kept.size() == sent.Kept.size());
    for (std::size_t i = 0; i < sent.Kept.size(); ++i) {
        check(got.Kept[i].Name == sent.Kept[i].Name && got.Kept[i].Count == sent.Kept[i].Count);
    }
    const auto again = backend::ParseOXS(backend::OXSText(got, {}));
    check(again && *again == got);
    return 0;
}
