// Writes the fuzz targets' seed corpora, made by code: small pictures of every kind the
// decoders read (each behind the two bytes that choose the chart), EXIF blocks of every
// orientation and byte order, bridge messages of every shape the page posts, chart files and the
// chart documents the page sends back. Usage: fuzz_seeds <folder>; writes <folder>/picture,
// <folder>/exif, <folder>/bridge, <folder>/chart_file and <folder>/document.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testpics;
using bytes = std::vector<std::uint8_t>;

// Creates the folder on demand, with its parents, so the generators below can name a folder that
// does not exist yet. An existing folder is no error, which lets every call repeat the step.
void put(const fs::path& folder, const std::string& name, const bytes& data) {
    fs::create_directories(folder);
    writeFile((folder / name).string(), data);
}

// A picture seed: width byte, colour-limit byte, then the file.
bytes seed(std::uint8_t width, std::uint8_t limit, const bytes& file) {
    // These two bytes must match what picture_target.cpp strips off. It takes the width as 1 +
    // byte % 64, so 12 asks for 13 stitches, and splits the second byte into colour limit, options
    // and the stream bit.
    bytes out(file.size() + 2);
    out[0] = width;
    out[1] = limit;
    std::copy(file.begin(), file.end(), out.begin() + 2);
    return out;
}

// The PNG writer works on a path, so the picture goes through a temporary folder. The file is read
// into the returned bytes before dir is destroyed.
bytes pngOf(const PngImage& pic) {
    TempDir dir;
    writePNG(dir.file("seed.png"), pic);
    return readFile(dir.file("seed.png"));
}

// Gives w * h * channels values that depend only on the arguments, so each run writes the same
// corpus.
std::vector<std::uint16_t> samples(std::uint32_t w, std::uint32_t h, int channels, int depth) {
    std::vector<std::uint16_t> out;
    // The largest value a sample of this depth holds: 1 for depth 1, 255 for 8, 65535 for 16.
    const std::uint32_t top = (1u << depth) - 1;
    for (std::uint32_t i = 0; i < w * h * static_cast<std::uint32_t>(channels); ++i) {
        // The product wraps at 32 bits by design, scattering neighbouring values; the remainder
        // keeps them within the depth. At depth 8 the first three are 0, 243 and 230.
        out.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) % (top + 1)));
    }
    return out;
}

void pictures(const fs::path& folder) {
    struct pngSeed {
        const char* name;
        PngKind kind;
        int depth;
        bool interlaced;
    } pngs[] = {
        {"grey1", PngKind::Grey, 1, false},
        {"grey4-interlaced", PngKind::Grey, 4, true},
        {"grey16", PngKind::Grey, 16, false},
        {"grey-alpha8", PngKind::GreyAlpha, 8, false},
        {"rgb8", PngKind::RGB, 8, false},
        {"rgb16-interlaced", PngKind::RGB, 16, true},
        {"rgba8", PngKind::RGBA, 8, true},
        {"rgba16", PngKind::RGBA, 16, false},
        {"palette2", PngKind::Palette, 2, false},
        {"palette8-interlaced", PngKind::Palette, 8, true},
    };
    for (const pngSeed& s : pngs) {
        // Thirteen pixels do not fill whole bytes at low depths: a 1-bit row needs two bytes and
        // leaves three bits over.
        PngImage pic{.Width = 13,
                     .Height = 9,
                     .Kind = s.kind,
                     .BitDepth = s.depth,
                     .Interlaced = s.interlaced};
        pic.Samples = samples(13, 9, channels(s.kind), s.depth);
        if (s.kind == PngKind::Palette) {
            // One entry for each value the depth can express, 4 or 256, so no sample from
            // samples() points past the palette.
            for (int i = 0; i < (1 << s.depth); ++i) {
                // The casts wrap the colours modulo 256: entry 7 starts with 280 - 256 = 24. Entry
                // 1 alone gets 0 as its fourth value.
                pic.Palette.push_back({static_cast<std::uint8_t>(i * 40),
                                       static_cast<std::uint8_t>(255 - i * 20), 90,
                                       static_cast<std::uint8_t>(i == 1 ? 0 : 255)});
            }
        }
        // The key is taken from the picture's own first three samples, so it matches something in
        // the picture.
        if (s.kind == PngKind::RGB && s.depth == 8) {
            pic.TransparentKey = {pic.Samples[0], pic.Samples[1], pic.Samples[2]};
        }
        // Width byte 12 gives a chart as wide as the picture, 13. A second byte of 0 means colour
        // limit 0, basic threads, RGB matching, no clean-up and a regular file.
        put(folder, std::string("png-") + s.name, seed(12, 0, pngOf(pic)));
    }
    // Each entry sets just what sets it apart; size and samples are filled in by the loop.
    // Designated initialisers must keep the order in which JpegSpec declares its fields.
    struct jpegSeed {
        const char* name;
        JpegSpec pic;
    } jpegs[] = {
        {"baseline-420", {.Chroma = Subsampling::S420}},
        {"baseline-444-restarts", {.Chroma = Subsampling::S444, .RestartInterval = 2}},
        {"baseline-411", {.Chroma = Subsampling::S411}},
        {"progressive", {.Progressive = true}},
        {"grey", {.Kind = JpegKind::Grey}},
        {"grey-progressive", {.Kind = JpegKind::Grey, .Progressive = true}},
        {"cmyk-adobe", {.Kind = JpegKind::CMYK}},
        {"ycck", {.Kind = JpegKind::CMYK, .Ycck = true}},
        {"cmyk-plain", {.Kind = JpegKind::CMYK, .AdobeMarker = false}},
        {"turned", {.Orientation = 6, .BigEndianExif = true}},
    };
    for (jpegSeed& s : jpegs) {
        JpegSpec& pic = s.pic;
        // Neither 21 nor 17 is a multiple of 8, so the blocks at the right and bottom edges are
        // only partly covered by the picture.
        pic.Width = 21;
        pic.Height = 17;
        // The sample count must fit the kind: one per pixel for grey, four for CMYK (YCCK
        // included), otherwise three.
        const int components = pic.Kind == JpegKind::Grey ? 1 : pic.Kind == JpegKind::CMYK ? 4 : 3;
        for (std::uint16_t v : samples(21, 17, components, 8)) {
            pic.Samples.push_back(static_cast<std::uint8_t>(v));
        }
        const bytes file = encodeJPEG(pic);
        // The same encoded file is reused behind different leading bytes. Here they ask for 21
        // stitches and 4 colours; 0x76 below is limit 6 plus all three option bits, with the
        // stream bit clear.
        put(folder, std::string("jpeg-") + s.name, seed(20, 4, file));
        // The full thread range, matched by footprint, cleaned up.
        put(folder, std::string("jpeg-options-") + s.name, seed(30, 0x76, file));
        // 0x80 sets the stream bit alone, which sends the file through decodeSampled instead of
        // the whole conversion; the colour limit and options then play no part.
        if (pic.Progressive) {
            put(folder, std::string("jpeg-stream-") + s.name, seed(7, 0x80, file));
        }
    }
}

// Sixteen blocks: orientations 1 to 8 in both byte orders, named after the TIFF marks II
// (little-endian) and MM (big-endian).
void exifBlocks(const fs::path& folder) {
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            put(folder, "orientation-" + std::to_string(orientation) + (bigEndian ? "-mm" : "-ii"),
                exifOrientation(orientation, bigEndian));
        }
    }
}

void bridgeMessages(const fs::path& folder) {
    // Must stay equal to the token bridge_target.cpp hands to parseMessage; change both together.
    const std::string token = "\"token\":\"0123456789abcdef0123456789abcdef\"";
    // Bodies lack the outer braces and token, which the loop adds. Some are wrong on purpose:
    // fractional and huge numbers where the bound method takes int64_t, and an unbound method
    // whose args are an object.
    const char* bodies[] = {
        R"("object":"App","method":"PickFile","args":[])",
        R"("object":"App","method":"GetImageBase64","args":["/tmp/photo.jpg"])",
        R"("object":"App","method":"ProcessImage","args":["/tmp/photo.jpg",80,12])",
        R"("object":"App","method":"ProcessImage","args":["/tmp/photo.jpg",1.5,-1e300])",
        R"("object":"App","method":"SaveImage","args":["/tmp/chart.jpg",80,0,20])",
        R"("object":"App","method":"ProcessImageWith","args":["a.png",80,0,{"threads":"full"}])",
        R"("object":"App","method":"Missing","args":{})",
        R"("openURL":"https://example.org/threads?colour=310")",
        R"("openURL":null)",
    };
    // Names follow the position in the array, so inserting a body in the middle renames those
    // after it.
    int n = 0;
    for (const char* body : bodies) {
        const std::string text = "{" + token + "," + body + "}";
        put(folder, "message-" + std::to_string(n++), bytes(text.begin(), text.end()));
    }
    const std::string stranger =
        R"({"token":"wrong","object":"App","method":"PickFile","args":[]})";
    // Differs from message-0 only in its token and so tests that check alone.
    put(folder, "message-stranger", bytes(stranger.begin(), stranger.end()));
}

// Chart files: one of each section, threads of two makers, a kept element of every kind.
void chartFiles(const fs::path& folder) {
    // The knot's x1 of 3 and the backstitch's y2 of 2 equal the first chart's width and height,
    // one past the last cell; keep them in step if its size changes.
    const char* files[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>
<chart><properties chartwidth="3" chartheight="2" charttitle="Owl &amp; moon" author="Bea"/>
<palette><palette_item index="0" number="cloth" color="FFFFFF"/>
<palette_item index="1" number="DMC    310" name="Black" color="000000"/>
<palette_item index="2" number="Anchor 403" name="Black" color="#1E1E1E"/></palette>
<fullstitches><stitch x="0" y="0" palindex="1"/><stitch x="2" y="1" palindex="2"/></fullstitches>
<partstitches><partstitch x="1" y="1" palindex1="1" palindex2="0" direction="3"/></partstitches>
<backstitches><backstitch x1="0" y1="0" x2="2" y2="2" palindex="1"/></backstitches>
<ornaments_inc_knots_and_beads><object x1="3" y1="1" palindex="2" objecttype="knot"/>
</ornaments_inc_knots_and_beads>
<commentboxes><commentbox text="a"><line>b</line><![CDATA[c < d]]></commentbox></commentboxes>
</chart>)",
        R"(<chart><properties chartwidth="1" chartheight="1" tramelia_photo="a.png"
 tramelia_width="1" tramelia_colors="0" tramelia_threads="full" tramelia_match="perceptual"
 tramelia_cleanup="true"/><palette><palette_item/><palette_item number="DMC B5200"
 color="ffffff"/></palette><fullstitches><stitch x="0" y="0" palindex="1"/></fullstitches></chart>)",
    };
    int n = 0;
    for (const char* file : files) {
        // The raw strings' line breaks become part of the file; the terminating null does not.
        const std::string text(file);
        put(folder, "chart-" + std::to_string(n++), bytes(text.begin(), text.end()));
    }
}

// Chart documents as the page sends them back: a photo's chart, a blend, kept sections, texts
// that need escaping, bare fabric.
void documents(const fs::path& folder) {
    // Cells must number Width times Height, six in the first document. In the last the palette is
    // empty, so -1 is the only cell value that can fit. The first photo has a folder path because
    // document_target.cpp expects just the part after the last slash back, garden.png.
    const char* texts[] = {
        R"({"Width":3,"Height":2,"Title":"garden.png","Designer":"","Copyright":"",
"Origin":{"Photo":"/home/ana/garden.png","Width":3,"ColorLimit":24,
"Options":{"threads":"basic","match":"rgb","cleanup":false}},
"Palette":[{"ID":"310","Name":"Black","Hex":"#000000","R":0,"G":0,"B":0,"Brand":"DMC"},
{"ID":"BLANC","Name":"White","R":252,"G":251,"B":248}],"Cells":[0,1,-1,1,0,0]})",
        R"({"Width":2,"Height":1,"Title":"Rosa & "Maio" <1>	2","Designer":"Ana
Lúcia",
"Copyright":"© 2026","Origin":null,
"Palette":[{"ID":"158","Name":"Cornflower","R":76,"G":82,"B":140,"Brand":"DMC",
"Blend":{"ID":"3865","Name":"Winter White","R":249,"G":247,"B":241,"Brand":"DMC"}},
{"ID":"403","Name":"Black","R":30,"G":30,"B":30,"Brand":"Anchor Mouliné"}],"Cells":[0,1],
"Kept":[{"Section":"backstitches","Count":2,
"XML":"<backstitch x1="0" y1="0" x2="1" y2="1" palindex="1"/><backstitch x1="1"/>"},
{"Section":"commentboxes","Count":1,"XML":"<commentbox text="a &amp; b"><line>c</line></commentbox>"}]})",
        R"({"Width":1,"Height":1,"Palette":[],"Cells":[-1],
"Origin":{"Photo":"a.png","Width":1,"ColorLimit":-1,
"Options":{"threads":"full","match":"perceptual","cleanup":true,"blends":true}}})",
    };
    int n = 0;
    for (const char* text : texts) {
        const std::string document(text);
        put(folder, "document-" + std::to_string(n++), bytes(document.begin(), document.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Each target gets its own subfolder, since their inputs differ in form. The replay program
    // does not descend into subfolders, so it must be given one of these, not the root.
    const fs::path root(argv[1]);
    pictures(root / "picture");
    exifBlocks(root / "exif");
    bridgeMessages(root / "bridge");
    chartFiles(root / "chart_file");
    documents(root / "document");
    return 0;
}
