#pragma once
// Test pictures made by code: PNG and JPEG writers that cover the kinds a stitcher's photos come
// in, a plain reference JPEG reader, and a temporary folder that cleans up after itself.
// Every function reports failure by throwing std::runtime_error (tests only), so a broken fixture
// fails the test that made it instead of testing the wrong thing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testpics {

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    // root / name, as a string for the C APIs.
    std::string file(const std::string& name) const;

  private:
    std::filesystem::path root;
};

enum class PngKind { Grey, GreyAlpha, RGB, RGBA, Palette };

struct PngColor {
    std::uint8_t R = 0, G = 0, B = 0, A = 255;
};

// A PNG to write. `Samples` holds Width*Height*channels values, row-major from the top-left,
// channels in PNG order (grey; grey, alpha; r, g, b; r, g, b, a; or one palette index), each in
// the range of `BitDepth` (1, 2, 4, 8 or 16, as PNG allows for the kind; the writer packs them).
// For Palette, `Palette` holds the entries; any entry with A < 255 puts a tRNS chunk in.
// For Grey and RGB, `TransparentKey` (one grey value, or red, green, blue) writes a tRNS chunk
// that makes pixels of exactly that colour fully transparent.
struct PngImage {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    PngKind Kind = PngKind::RGB;
    int BitDepth = 8;
    bool Interlaced = false;  // Adam7
    // Row filter: -1 lets libpng choose per row; 0..4 forces None, Sub, Up, Average or Paeth.
    int Filter = -1;
    std::vector<std::uint16_t> Samples{};
    std::vector<PngColor> Palette{};
    std::vector<std::uint16_t> TransparentKey{};
};

int channels(PngKind kind);
void writePNG(const std::string& path, const PngImage& pic);

// One PNG chunk with its length and CRC.
std::vector<std::uint8_t> pngChunk(const char* type, const std::vector<std::uint8_t>& data);
// A non-interlaced PNG assembled by hand, for layouts a writer never makes: IHDR, then
// `stream` (image data as stored: each row's filter byte and bytes, before compression; it may
// be short, long or carry bad filter bytes) compressed and cut into IDAT chunks of at most
// `idatSize` bytes, then `after` (whole chunks), then IEND.
std::vector<std::uint8_t> handmadePNG(std::uint32_t width, std::uint32_t height, PngKind kind,
                                      int depth, const std::vector<std::uint8_t>& stream,
                                      std::size_t idatSize,
                                      const std::vector<std::vector<std::uint8_t>>& after = {});

// Chroma sampling of RGB JPEGs, as the camera trade names them: 4:4:0 halves chroma rows only,
// 4:1:1 keeps a quarter of the chroma columns.
enum class Subsampling { S444, S422, S420, S440, S411 };
enum class JpegKind { RGB, Grey, CMYK };

// A JPEG to write. `Samples` holds Width*Height*components bytes, row-major: r, g, b for RGB
// (stored as JFIF YCbCr), one byte for Grey, c, m, y, k for CMYK (stored as Adobe YCCK-free
// CMYK exactly as given; the Adobe marker is written unless `AdobeMarker` is false).
// `Orientation` 1..8 puts an EXIF APP1 block with that orientation tag in; 0 writes none.
// `BigEndianExif` writes the TIFF block as "MM" instead of "II".
struct JpegSpec {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    JpegKind Kind = JpegKind::RGB;
    std::vector<std::uint8_t> Samples{};
    int Quality = 90;
    Subsampling Chroma = Subsampling::S420;
    bool Progressive = false;
    bool AdobeMarker = true;
    bool Ycck = false;        // CMYK stored as YCCK (Adobe transform 2)
    int RestartInterval = 0;  // MCUs between restart markers; 0 writes none
    bool ScanFlood = false;   // progressive in 704 valid scans a component (RGB: 2090)
    int FloodScans = 0;       // with ScanFlood: only the first this many scans, if not 0
    int Orientation = 0;
    bool BigEndianExif = false;
};

// The whole file in memory, for tests that damage or compare bytes.
std::vector<std::uint8_t> encodeJPEG(const JpegSpec& pic);
void writeJPEG(const std::string& path, const JpegSpec& pic);

// First byte of the entropy-coded data after the first start-of-scan header.
std::size_t scanData(const std::vector<std::uint8_t>& jpeg);
// Writes the frame header's width and height, wherever the SOF0/SOF2 marker sits.
void setJpegSize(std::vector<std::uint8_t>& jpeg, std::uint16_t width, std::uint16_t height);

// An EXIF APP1 payload ("Exif\0\0" + TIFF) with IFD0 holding only the orientation tag.
std::vector<std::uint8_t> exifOrientation(int orientation, bool bigEndian = false);

// A plain libjpeg decode of every row: JFIF YCbCr to RGB (grey pictures come back as grey
// repeated three times; CMYK and YCCK as the light each ink leaves under the black, Adobe's
// inverted inks undone), with the engine's settings: islow DCT, no fancy upsampling.
struct RGBPicture {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::vector<std::uint8_t> RGB;  // three bytes a pixel, row-major
};
RGBPicture readJPEG(const std::string& path);

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// An RGB picture whose every pixel differs from its neighbours and from its mirror images, so a
// wrong row, column, flip or turn shows.
std::vector<std::uint8_t> asymmetricRGB(std::uint32_t width, std::uint32_t height);

// An 8-bit RGB PNG of asymmetricRGB(width, height) at `path`; returns the path.
std::string writeAsymmetricPNG(const std::string& path, std::uint32_t width, std::uint32_t height);

}  // namespace testpics
