// SavePattern: the document's order of pages, written through cairo's PDF surface into a file
// that appears complete or not at all.
#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "core/atomic_file.hpp"
#include "core/chart_limits.hpp"
#include "core/chart_text.hpp"
#include "core/excerpt.hpp"
#include "core/fileio.hpp"
#include "draw.hpp"

namespace pattern {

namespace {

// cairo hands the file out in small pieces; they are gathered and written 64 KiB at a time.
struct sink {
    int Fd = -1;
    int Errno = 0;
    std::string Buffer;

    bool drain() {
        std::size_t done = 0;
        while (done < Buffer.size()) {
            const ssize_t n = ::write(Fd, Buffer.data() + done, Buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                Errno = errno;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        Buffer.clear();
        return true;
    }
};

cairo_status_t writePiece(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<sink*>(closure);
    if (out->Errno != 0)
        return CAIRO_STATUS_WRITE_ERROR;
    out->Buffer.append(reinterpret_cast<const char*>(data), length);
    if (out->Buffer.size() >= (1u << 16) && !out->drain())
        return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

// Symbols sit on the chart's 3 mm squares at 6.5 pt, no wider or taller than 2.3 mm of ink.
constexpr double gridSymbolSize = 6.5;
constexpr double gridSymbolInk = 2.3 * pointsPerMm;
constexpr double keySymbolScale = 4.4 / 3.0;

}  // namespace

backend::Result<Style> parseStyle(std::string_view text) {
    if (text == "color")
        return Style::Color;
    if (text == "bw")
        return Style::BlackWhite;
    return backend::fail("unknown style \"" + backend::excerpt(text) + "\"");
}

std::string patternTitle(const std::string& photoPath) {
    // A name the system gave may hold any byte; the PDF's texts are UTF-8.
    const auto slash = photoPath.rfind('/');
    return backend::nameAsText(slash == std::string::npos ? photoPath
                                                          : photoPath.substr(slash + 1));
}

std::string photoDate(const std::string& photoPath) {
    struct stat info {};
    if (::stat(photoPath.c_str(), &info) != 0)
        return PatternOptions{}.CreationDate;
    std::tm utc{};
    const std::time_t when = info.st_mtime;
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

backend::Status SavePattern(const std::string& path, const backend::ProcessedImage& chart,
                            const PatternOptions& options) {
    if (chart.Width < 1 || chart.Height < 1)
        return backend::fail("pattern: the chart is empty");
    if (chart.Pixels.size() < static_cast<std::size_t>(chart.Height))
        return backend::fail("pattern: the chart's rows do not match its size");
    for (std::int64_t r = 0; r < chart.Height; ++r) {
        if (chart.Pixels[static_cast<std::size_t>(r)].size() <
            static_cast<std::size_t>(chart.Width))
            return backend::fail("pattern: the chart's rows do not match its size");
    }
    return SaveDocumentPattern(path, printedDocument(chart), options);
}

namespace {

// The pattern of a whole chart (backend::checkChartForm).
backend::Status writePattern(const std::string& path, const backend::ChartDocument& document,
                             const PatternOptions& options) {
    const Key key = buildKey(document);
    const GridLayout layout = layoutGrid(options.Sheet, document.Width, document.Height);
    const PaperSize upright = paperSize(options.Sheet);
    // Never the output's own name: the chart's, its source's, or a plain word.
    const std::string title = !options.Title.empty() ? options.Title
                              : !options.Source.empty()
                                  ? patternTitle(options.Source)
                                  : std::string(wordsFor(options.Lang).Untitled);

    // Checked before the file is made: a pattern without its symbols' font must not be saved.
    if (!patternFontInstalled())
        return backend::fail(std::string("pdf: the symbol font ") + patternFont +
                             " is not installed");
    auto file = backend::AtomicFile::create(path);
    if (!file)
        return std::unexpected(file.error());
    sink out;
    out.Fd = file->fd();
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    {
        SurfacePtr surface(
            cairo_pdf_surface_create_for_stream(writePiece, &out, upright.Width, upright.Height));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
        if (!options.Designer.empty())
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR,
                                           options.Designer.c_str());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tramelia");
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                       options.CreationDate.c_str());
        CairoPtr cr(cairo_create(surface.get()));
        Typesetter text(cr.get());
        std::vector<std::string> symbols;
        for (const KeyThread& thread : key.Threads)
            symbols.push_back(thread.Symbol);
        // Smaller squares, smaller symbols, in the same proportion.
        const double gridScale = layout.Square / squareSize;
        SymbolGlyphs gridSymbols(text, symbols, gridSymbolSize * gridScale,
                                 gridSymbolInk * gridScale);
        SymbolGlyphs keySymbols(text, symbols, gridSymbolSize * keySymbolScale,
                                gridSymbolInk * keySymbolScale);
        // A part stitch's symbol fits the quarter or band it covers.
        constexpr double partScale = 0.55;
        SymbolGlyphs partSymbols(text, symbols, gridSymbolSize * gridScale * partScale,
                                 gridSymbolInk * gridScale * partScale);
        Document doc;
        doc.Cr = cr.get();
        doc.Text = &text;
        doc.GridSymbols = &gridSymbols;
        doc.KeySymbols = &keySymbols;
        doc.PartSymbols = &partSymbols;
        int patterns = 0;
        for (const KeyThread& thread : key.Threads)
            doc.LinePatterns.push_back(thread.Lines > 0 ? patterns++ : -1);
        doc.Threads = &key;
        doc.Layout = &layout;
        doc.Say = &wordsFor(options.Lang);
        doc.Look = options.Look;
        doc.Sheet = options.Sheet;
        doc.Upright = upright;
        doc.Title = title;
        doc.Designer = options.Designer;
        doc.Copyright = options.Copyright;
        // A drawing context that failed draws nothing more, silently: every page is checked, so
        // that a file with blank pages is never reported as saved.
        drawCoverAndKey(doc);
        status = cairo_status(cr.get());
        // The chart pages turn only when the layout turned them; the cover and key stay upright.
        if (status == CAIRO_STATUS_SUCCESS && layout.Landscape)
            cairo_pdf_surface_set_size(surface.get(), layout.Sheet.Width, layout.Sheet.Height);
        for (const GridPage& page : layout.Pages) {
            if (status != CAIRO_STATUS_SUCCESS)
                break;
            drawGridPage(doc, page);
            status = cairo_status(cr.get());
        }
        cairo_surface_finish(surface.get());
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface.get());
    }
    if (out.Errno == 0)
        out.drain();
    if (out.Errno != 0)
        return backend::failFile("write", path, out.Errno);
    if (status != CAIRO_STATUS_SUCCESS)
        return backend::fail(std::string("pdf: ") + cairo_status_to_string(status));
    return file->commit();
}

}  // namespace

backend::Status SaveDocumentPattern(const std::string& path, const backend::ChartDocument& document,
                                    const PatternOptions& options) {
    if (auto drawable = backend::checkChartForm(document); !drawable)
        return drawable;
    return writePattern(path, document, options);
}

backend::Status SaveDocumentPattern(const std::string& path, const backend::CheckedChart& chart,
                                    const PatternOptions& options) {
    return writePattern(path, *chart, options);
}

}  // namespace pattern
