#include "app/picture_files.hpp"

#include "core/picture_file.hpp"
#include "core/signatures.hpp"

backend::Result<std::string> readPictureFile(const std::string& path) {
    auto bytes = backend::readPicture(path);
    if (!bytes)
        return backend::fail(bytes.error());
    if (backend::pictureType(*bytes).empty())
        return backend::fail("not a PNG or JPEG picture", backend::ErrorCode::NotAPicture);
    return bytes;
}

std::string imageMediaType(const std::string& path) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    std::string extension;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot);
    }
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".png" ? "image/png" : "image/jpeg";
}

void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data() + start;
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        *o++ = alphabet[v >> 6 & 63];
        *o++ = alphabet[v & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        *o++ = alphabet[v >> 18 & 63];
        *o++ = alphabet[v >> 12 & 63];
        if (rest == 2)
            *o++ = alphabet[v >> 6 & 63];
    }
}

std::string base64Encode(const std::string& bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}
