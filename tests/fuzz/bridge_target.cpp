// Fuzz target: any text posted to the bridge, read as the window reads it, then dispatched to
// bound methods of every argument shape the program binds (operations that do nothing), and the
// reply encoded. Whatever the text, the answer is a value: an error message or a result.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/bind.hpp"
#include "shell/bridge_protocol.hpp"

namespace {

constexpr std::string_view token = "0123456789abcdef0123456789abcdef";

const std::vector<shell::BoundObject>& boundObjects() {
    using std::int64_t;
    using std::string;
    static const std::vector<shell::BoundObject> objects = {
        {"App",
         {
             shell::bindMethod<>("PickFile", [] { return shell::CallResult("null"); }),
             shell::bindMethod<string>("GetImageBase64",
                                       [](string path) { return shell::jsonString(path); }),
             shell::bindMethod<string, int64_t, int64_t>(
                 "ProcessImage",
                 [](string path, int64_t width, int64_t limit) -> shell::CallResult {
                     if (width < 0) {
                         return backend::fail(std::string("width must not be negative"));
                     }
                     return shell::jsonString(path) + std::to_string(width + limit);
                 }),
             shell::bindMethod<string, int64_t, int64_t, int64_t>(
                 "SaveImage",
                 [](string, int64_t, int64_t, int64_t) -> shell::CallResult { return "null"; }),
             shell::bindMethod<string, int64_t, int64_t, shell::JsonObject>(
                 "ProcessImageWith",
                 [](string, int64_t, int64_t, shell::JsonObject options) -> shell::CallResult {
                     return options.Value.dump();
                 }),
         }},
    };
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = shell::parseMessage(text, token);
    if (!message) {
        (void)shell::encodeReply(backend::fail(message.error().Message));
        return 0;
    }
    if (const auto* call = std::get_if<shell::BridgeCall>(&*message)) {
        const shell::CallResult result =
            shell::callBound(boundObjects(), call->Object, call->Method, call->Arguments);
        if (shell::encodeReply(result).empty()) {
            std::abort();
        }
    } else {
        (void)shell::isWebAddress(std::get<shell::OpenAddress>(*message).Address);
    }
    (void)shell::jsonString(text);
    return 0;
}
