#pragma once
// What crosses between the page's script and the bridge: the script that publishes the bound
// objects, the messages it posts and the replies it receives. No GTK here; any thread.
//
// A call posts {"token", "object", "method", "args"} as JSON text and gets a text back: "R" and
// the result's JSON, or "E", the error's code name, ":" and the error message, which the script
// turns into a resolved promise or one rejected with the message, a plain text as it was;
// `errorCode(message)` beside the bound objects gives the code of a recent rejection's text.
// openURL posts {"token", "openURL"} and expects nothing; the script posts it only while the page
// holds a stitcher's click or key press (its transient user activation), so a script cannot open
// the browser on its own. The token is a secret of one window run that only the script injected
// into our page's main frame knows, so a message from any other frame or script is refused.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"

#include "shell/bind.hpp"

namespace shell {

struct BridgeCall {
    std::string Object;
    std::string Method;
    nlohmann::json Arguments;
};

struct OpenAddress {
    std::string Address;
};

using BridgeMessage = std::variant<BridgeCall, OpenAddress>;

// How deep arrays and objects may nest in a message; the deepest the page sends is 3.
inline constexpr int maxMessageDepth = 64;

// Reads a posted message; an error when it is malformed, nested deeper than maxMessageDepth
// (checked before it is parsed) or does not carry `token`.
backend::Result<BridgeMessage> parseMessage(std::string_view text, std::string_view token);

std::string encodeReply(const CallResult& result);

// The document-start script defining window.<global> with one member per bound object
// (each method returning a promise) and openURL(address), using the script message handler
// `handlerName`.
std::string bridgeScript(std::string_view global, std::string_view handlerName,
                         std::string_view token, const std::vector<BoundObject>& objects);

// 32 random hexadecimal digits.
std::string newToken();

// An absolute, well-formed http or https address with a host and no user information, written
// in printable ASCII alone (no control character, NUL, blank, backslash or byte above 0x7E),
// whose host is not this machine or a private network (isLocalHost).
bool isWebAddress(std::string_view address);

// Whether `host` (as an address holds it, IPv6 in brackets or not) names this machine or a
// private network: localhost and its subdomains, 0/8, 127/8, 10/8, 172.16/12, 192.168/16,
// 169.254/16, ::, ::1, fc00::/7, fe80::/10, fec0::/10, IPv4 addresses in IPv6 form, and the
// short and numeric forms of IPv4 a browser also reads ("127.1", "2130706433").
bool isLocalHost(std::string_view host);

}  // namespace shell
