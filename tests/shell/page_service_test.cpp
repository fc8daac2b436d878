// The page service with the host's image handler as its fallback, as the window serves them.
#include "shell/page_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"

namespace {

using namespace std::string_literals;

// Only the leading signature is real, so these bodies test typing and unchanged delivery, not
// decoding. The "s" suffix keeps the NUL bytes that a plain literal would end at.
const std::string pngBytes = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR-rest"s;
const std::string jpegBytes = "\xFF\xD8\xFF\xE0\0\x10JFIF\0-rest"s;

// Joins two sources: pictures are real files in a temporary folder, read by the image handler,
// while page files live in a map read through the lookup. GoogleTest builds a new fixture for each
// test, so a test may add or erase entries in the map without touching the next one.
class PageService : public ::testing::Test {
  protected:
    void SetUp() override {
        testpics::writeFile(dir.file("photo.png"), {pngBytes.begin(), pngBytes.end()});
        testpics::writeFile(dir.file("my photo+1.jpg"), {jpegBytes.begin(), jpegBytes.end()});
        // The empty file and the folder are there for the failing cases: one can be opened but
        // holds no picture, the other is no file at all.
        testpics::writeFile(dir.file("empty"), {});
        std::filesystem::create_directory(dir.file("folder"));
    }

    shell::Response get(const std::string& method, const std::string& address) {
        // Both halves in order, as the window's scheme service runs them.
        auto request = shell::requestFromAddress(method, address);
        auto read = [this](const std::string& path) { return shell::readPageFile(pages, path); };
        // An empty result means the page half does not answer this request, and only then does the
        // fallback run. Swapping the two would let the image handler take addresses that belong to
        // page files.
        if (auto page = shell::servePageFile(request, pages.Root, read))
            return std::move(*page);
        return shell::serveFallback(request, pages.Fallback);
    }

    std::string query(const std::string& name) {
        // Percent-encoded as the page would with encodeURIComponent.
        std::string out;
        // The bytes are unsigned because std::isalnum is undefined for negative values, and
        // because a negative char would print as more than two hex digits. Everything outside the
        // unreserved set is escaped, slashes too: "my photo+1.jpg" becomes "my%20photo%2B1.jpg". A
        // bare "+" would come back as a blank.
        for (unsigned char c : dir.file(name)) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                // Room for the percent sign, two hex digits and the closing NUL.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }

    testpics::TempDir dir;
    // Counts runs of the fallback, so a test can show that page files were answered without it.
    int fallbackCalls = 0;
    std::map<std::string, std::string> files{
        {"/frontend/dist/index.html", "<!doctype html><div id=root></div>"},
        {"/frontend/dist/assets/index-abc.js", "console.log(1)"},
        {"/frontend/dist/assets/index-abc.css", "body{}"},
    };
    // Reads the map at the time of each call, so a test's later changes take effect at once. Keys
    // are full paths that start with the page root, and nullopt means there is no such file, which
    // is not the same as an empty one.
    shell::FileLookup lookup = [this](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    };
    // The window's owner gives its own reader, as a bench serving a page of its making does.
    shell::PageFiles pages{"/frontend/dist",
                           [this](const shell::Request& r) {
                               ++fallbackCalls;
                               return imageRequest(r);
                           },
                           lookup};
};

TEST_F(PageService, PageFilesComeFirstForGet) {
    auto index = get("GET", "tramelia://app/");
    EXPECT_EQ(index.Status, 200);
    EXPECT_EQ(index.Body, files["/frontend/dist/index.html"]);
    EXPECT_EQ(index.header("Content-Type"), "text/html; charset=utf-8");
    // Only the header's presence is checked here; the image test compares its value with
    // pagePolicy.
    EXPECT_TRUE(index.header("Content-Security-Policy"));

    auto script = get("GET", "tramelia://app/assets/index-abc.js");
    EXPECT_EQ(script.Status, 200);
    EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(get("GET", "tramelia://app/assets/index-abc.css").header("Content-Type"),
              "text/css; charset=utf-8");
    // Still zero after three page requests: the page half answered them alone.
    EXPECT_EQ(fallbackCalls, 0);
}

TEST_F(PageService, ImageRequestAnswersPicturesTypedByTheirSignature) {
    auto png = get("GET", "tramelia://app/image?path=" + query("photo.png"));
    EXPECT_EQ(png.Status, 200);
    EXPECT_EQ(png.Body, pngBytes);
    EXPECT_EQ(png.header("Content-Type"), "image/png");
    EXPECT_EQ(png.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(png.header("Content-Security-Policy"), std::string(shell::pagePolicy));

    // A blank and a "+" in the name survive the encoding; the first "path" wins.
    auto jpeg = get("GET", "tramelia://app/image?path=" + query("my photo+1.jpg") +
                               "&path=" + query("photo.png"));
    EXPECT_EQ(jpeg.Body, jpegBytes);
    EXPECT_EQ(jpeg.header("Content-Type"), "image/jpeg");

    // An empty file is no picture.
    auto empty = get("GET", "tramelia://app/image?path=" + query("empty"));
    // 415 rather than 404, since the file was there but its bytes carry no accepted signature.
    EXPECT_EQ(empty.Status, 415);
    EXPECT_EQ(empty.Body, "Not a PNG or JPEG picture\n");

    // Any method on /image is answered as a GET.
    EXPECT_EQ(get("POST", "tramelia://app/image?path=" + query("photo.png")).Body, pngBytes);
}

TEST_F(PageService, FailuresTakeTheErrorForm) {
    struct row {
        std::string method;
        std::string address;
        std::string body;
    };
    // The body tells the two failures apart. "File not found" means the path was /image but the
    // query gave no readable file; "404 page not found" means the address named neither a page
    // file nor /image. That path is matched whole and with its case, so "/image/", "/Image" and
    // "/images" all miss. The ".." row is refused although resolving it would lead to index.html,
    // which exists.
    const row rows[] = {
        {"GET", "tramelia://app/image", "File not found\n"},
        {"GET", "tramelia://app/image?path=", "File not found\n"},
        {"GET", "tramelia://app/image?path=" + query("missing.png"), "File not found\n"},
        {"GET", "tramelia://app/image?path=" + query("folder"), "File not found\n"},
        {"GET", "tramelia://app/image/?path=" + query("photo.png"), "404 page not found\n"},
        {"GET", "tramelia://app/Image?path=" + query("photo.png"), "404 page not found\n"},
        {"GET", "tramelia://app/image.png", "404 page not found\n"},
        {"GET", "tramelia://app/images", "404 page not found\n"},
        {"GET", "tramelia://app/assets/nothing.js", "404 page not found\n"},
        {"GET", "tramelia://app/assets/../index.html", "404 page not found\n"},
        // Other methods never reach the page files.
        {"POST", "tramelia://app/index.html", "404 page not found\n"},
        {"POST", "tramelia://app/", "404 page not found\n"},
        {"PUT", "tramelia://app/image", "File not found\n"},
    };
    for (const auto& r : rows) {
        auto response = get(r.method, r.address);
        EXPECT_EQ(response.Status, 404) << r.method << " " << r.address;
        EXPECT_EQ(response.Body, r.body) << r.method << " " << r.address;
        EXPECT_EQ(response.header("Content-Type"), "text/plain; charset=utf-8") << r.address;
        EXPECT_EQ(response.header("X-Content-Type-Options"), "nosniff") << r.address;
        EXPECT_FALSE(response.header("Content-Length")) << r.address;
    }
}

TEST_F(PageService, ImagePathMatchesAfterPercentDecoding) {
    // "/im%61ge" is "/image" once decoded; a page file named "image" still wins for a GET.
    EXPECT_EQ(get("POST", "tramelia://app/im%61ge?path=" + query("photo.png")).Body, pngBytes);
    // The query still names a real picture, so the answer shows that the page half ran first and
    // never looked at it.
    files["/frontend/dist/image"] = "a page file named image";
    EXPECT_EQ(get("GET", "tramelia://app/image?path=" + query("photo.png")).Body,
              "a page file named image");
}

TEST_F(PageService, OnlyThePagesOwnFilesAreItsAddresses) {
    // Asked of the owner's reader, as the window's navigation policy and bridge ask.
    auto exists = [this](const std::string& path) { return shell::hasPageFile(pages, path); };
    const std::pair<std::string, bool> rows[] = {
        {"tramelia://app", true},
        {"tramelia://app/", true},
        {"tramelia://app/?lang=en#top", true},
        {"tramelia://app/index.html", true},
        {"tramelia://app/assets/index-abc.js", true},
        {"tramelia://app/image?path=" + query("photo.png"), false},
        {"tramelia://app/image", false},
        {"tramelia://app/im%61ge?path=/tmp/x.html", false},
        {"tramelia://app/missing.html", false},
        {"tramelia://app/assets/", false},
        {"tramelia://app/assets/../index.html", false},
        {"tramelia://app//index.html", false},
        {"tramelia://application/", false},
        {"tramelia://app.evil.test/", false},
        {"https://app/", false},
        {"file:///frontend/dist/index.html", false},
        {"", false},
    };
    for (const auto& [address, page] : rows) {
        EXPECT_EQ(shell::isPageAddress(address, "tramelia://app", "/frontend/dist", exists), page)
            << address;
    }
    // The reader decides: a file it adds is a page address, and the program's own embedded tree
    // does not stand in for a reader that lacks a file.
    files["/frontend/dist/missing.html"] = "<!doctype html>";
    EXPECT_TRUE(shell::isPageAddress("tramelia://app/missing.html", "tramelia://app",
                                     "/frontend/dist", exists));
    // The bare origin stands for index.html, so without that file it is no page address any more.
    files.erase("/frontend/dist/index.html");
    EXPECT_FALSE(
        shell::isPageAddress("tramelia://app/", "tramelia://app", "/frontend/dist", exists));
}

TEST(PageServiceFallback, UntypedBodiesAreSniffedAndGetStatus200) {
    // Sets neither status nor type, so both values checked below are filled in by serveFallback.
    auto handler = [](const shell::Request&) {
        shell::Response r;
        r.Body = std::string("plain words");
        return r;
    };
    auto response = shell::serveFallback({}, handler);
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.header("Content-Type"), "text/plain; charset=utf-8");

    auto typed = shell::serveFallback({}, [](const shell::Request&) {
        shell::Response r;
        r.Status = 201;
        r.setHeader("Content-Type", "application/json");
        // Sniffed, this byte would give application/octet-stream, so the JSON type below shows
        // that a type set by the handler is kept, as is its 201.
        r.Body.push_back('\x01');
        return r;
    });
    EXPECT_EQ(typed.Status, 201);
    EXPECT_EQ(typed.header("Content-Type"), "application/json");
}

}  // namespace
