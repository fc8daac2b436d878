/*
 * Defines what travels between page and program, and which addresses count as web addresses.
 * bridgeScript builds the page's side, which posts JSON carrying the token; parseMessage turns
 * that text into a call or an address to open; encodeReply writes the answer that the script takes
 * apart again. Script and C++ must therefore change together: the key names, the leading "R" or
 * "E" and the colon. isWebAddress and isLocalHost judge an address by its text alone, with no name
 * lookup.
 */
#include "shell/bridge_protocol.hpp"

#include <arpa/inet.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "core/excerpt.hpp"
#include "gobject_ptr.hpp"

namespace shell {

namespace {

// Whether arrays and objects nest no deeper than `limit` in a JSON text: brackets inside strings
// do not count. The text need not be valid; the parser judges that afterwards.
bool nestsWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and "[[[1]]]" stops at its third bracket.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take this below zero, but the parser stops at the first
            // of them and never reaches what follows.
            --depth;
        }
    }
    return true;
}

}  // namespace

backend::Result<BridgeMessage> parseMessage(std::string_view text, std::string_view token) {
    // Comes before parsing, so a deeply nested text never becomes a tree that recursive code such
    // as dump would have to walk.
    if (!nestsWithin(text, maxMessageDepth)) {
        return backend::fail("bridge: message nested deeper than " +
                             std::to_string(maxMessageDepth) + " levels");
    }
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return backend::fail("bridge: malformed message");
    }
    auto t = message.find("token");
    // The kind is tested before get, which throws on anything but a string. No other field is read
    // until the token matches.
    if (t == message.end() || !t->is_string() || t->get<std::string>() != token) {
        return backend::fail("bridge: message from outside the page");
    }
    // A message with this key is taken as an address even when it also has the fields of a call.
    // The script sends null for openURL(undefined), which ends in the error below.
    if (auto address = message.find("openURL"); address != message.end()) {
        if (!address->is_string()) {
            return backend::fail("openURL: not a text: " + backend::excerpt(address->dump()));
        }
        return OpenAddress{address->get<std::string>()};
    }
    auto object = message.find("object");
    auto method = message.find("method");
    auto args = message.find("args");
    // `args` may be of any JSON kind here; the script sends a list.
    if (object == message.end() || !object->is_string() || method == message.end() ||
        !method->is_string() || args == message.end()) {
        return backend::fail("bridge: malformed message");
    }
    return BridgeCall{object->get<std::string>(), method->get<std::string>(), *args};
}

// A result "[1,2]" becomes "R[1,2]"; a NotFound error with the text "a: b" becomes "ENotFound:a:
// b". The script splits at the first colon, so the text may contain colons but a code's name must
// not.
std::string encodeReply(const CallResult& result) {
    if (result) {
        return "R" + *result;
    }
    return "E" + std::string(backend::errorCodeName(result.error().Code)) + ":" +
           result.error().Message;
}

std::string bridgeScript(std::string_view global, std::string_view handlerName,
                         std::string_view token, const std::vector<BoundObject>& objects) {
    using nlohmann::json;
    std::string members;
    for (const auto& object : objects) {
        std::string methods;
        for (const auto& method : object.Methods) {
            // Dumping the names as JSON makes them valid JavaScript string literals, whatever
            // quotes or backslashes they hold.
            methods += json(method.Name).dump() + ": (...args) => call(" +
                       json(object.Name).dump() + ", " + json(method.Name).dump() + ", args),\n";
        }
        // Object names must differ: in a JavaScript literal the later of two equal keys wins,
        // while findBound looks from the front. "openURL" and "errorCode" follow the members in
        // the script and would replace objects of those names.
        members += json(object.Name).dump() + ": Object.freeze({\n" + methods + "}),\n";
    }
    // Handler, token and activation getter are captured at document start, before the page's own
    // scripts run, and stay inside the closure. `remember` deletes a text before setting it again,
    // which moves it to the newest end of the map; a 65th distinct text drops the oldest. Codes
    // are looked up by text, so equal texts share the latest code. openURL does nothing without a
    // current user gesture, and it swallows refusals.
    return R"((() => {
"use strict";
const handlers = window.webkit && window.webkit.messageHandlers;
const handler = handlers && handlers[)" +
           json(handlerName).dump() + R"(];
if (!handler) return;
const post = handler.postMessage.bind(handler);
const token = )" +
           json(token).dump() +
           R"(;
const activation = navigator.userActivation;
const activeGetter = activation &&
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(activation), "isActive");
const apply = Reflect.apply;
const userActive = () => Boolean(activeGetter && activeGetter.get && apply(activeGetter.get, activation, []));
const text = (e) => (e && typeof e === "object" && "message" in e ? String(e.message) : String(e));
// The code of each rejection's text ("NotFound", "NoSpace", ...), for the page to choose its
// words by: the rejection itself stays the plain text. The latest few texts are kept.
const codes = new Map();
const remember = (message, code) => {
  codes.delete(message);
  codes.set(message, code);
  if (codes.size > 64) codes.delete(codes.keys().next().value);
};
const call = (object, method, args) => {
  let message;
  try {
    message = JSON.stringify({ token, object, method, args });
  } catch (e) {
    const message = "error parsing arguments: " + text(e);
    remember(message, "BadArgument");
    return Promise.reject(message);
  }
  return post(message).then(
    (reply) => {
      if (typeof reply !== "string" || reply.length === 0) throw "bridge: no reply";
      if (reply[0] === "R") return JSON.parse(reply.slice(1));
      const colon = reply.indexOf(":");
      const message = reply.slice(colon + 1);
      remember(message, reply.slice(1, colon));
      throw message;
    },
    (e) => {
      throw text(e);
    });
};
const api = Object.freeze({
)" + members +
           R"(openURL: (address) => {
  if (!userActive()) return undefined;
  let message;
  try {
    message = JSON.stringify({ token, openURL: address === undefined ? null : address });
  } catch (e) {
    return undefined;
  }
  post(message).catch(() => {});
  return undefined;
},
errorCode: (message) => codes.get(String(message)) || "",
});
Object.defineProperty(window, )" +
           json(global).dump() + R"(, { value: api, enumerable: true });
})();
)";
}

std::string newToken() {
    std::random_device random;
    std::string out;
    // Each round adds 32 random bits as eight zero-padded hex digits, 32 characters in all; the
    // ninth byte of `part` holds the NUL.
    for (int i = 0; i < 4; ++i) {
        char part[9];
        g_snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        out += part;
    }
    return out;
}

namespace {

// The host as the browser reads it, its %-escapes decoded; "localhost" when it holds %00, so
// that it is refused.
std::string plainHost(const char* host) {
    // A broken escape such as "%zz" gives null too, and is refused in the same way.
    CharsPtr plain(g_uri_unescape_string(host, nullptr));
    return plain ? std::string(plain.get()) : std::string("localhost");
}

}  // namespace

bool isLocalHost(std::string_view host) {
    std::string name(host);
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    // Brackets go before trailing dots and all comparisons: "[::1]" becomes "::1", and
    // "LOCALHOST." ends up as "localhost".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    // localhost, its subdomains, and the names Debian's /etc/hosts gives this machine.
    if (name == "localhost" || name.ends_with(".localhost") || name == "localhost.localdomain" ||
        name == "ip6-localhost" || name == "ip6-loopback")
        return true;
    // The mask keeps the upper four bits of the second byte, so 172.16 to 172.31 match and 172.32
    // does not.
    const auto privateV4 = [](const std::array<std::uint8_t, 4>& a) {
        return a[0] == 0 || a[0] == 127 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
               (a[0] == 192 && a[1] == 168) || (a[0] == 169 && a[1] == 254);
    };
    // inet_aton reads the forms a browser also takes for IPv4: "127.1", "0x7f.0.0.1",
    // "2130706433".
    in_addr v4{};
    // 2130706433 is 0x7F000001, which the shifts split into 127, 0, 0 and 1.
    if (::inet_aton(name.c_str(), &v4) != 0) {
        const std::uint32_t value = ntohl(v4.s_addr);
        return privateV4({static_cast<std::uint8_t>(value >> 24),
                          static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, name.c_str(), &v6) != 1)
        return false;
    const std::uint8_t* b = v6.s6_addr;
    // ::, ::1 and IPv4 addresses in IPv6 form (::127.0.0.1, ::ffff:127.0.0.1) are IPv4's.
    const bool zeroes = std::all_of(b, b + 10, [](std::uint8_t x) { return x == 0; });
    if (zeroes && ((b[10] == 0 && b[11] == 0) || (b[10] == 0xFF && b[11] == 0xFF)))
        return privateV4({b[12], b[13], b[14], b[15]});
    // Masking with 0xFE lets both fc and fd match; 0xC0 keeps the top two bits, so fe80 to febf
    // match the second test and fec0 to feff the third.
    return (b[0] & 0xFE) == 0xFC ||                    // fc00::/7, unique local
           (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) ||  // fe80::/10, link local
           (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0);    // fec0::/10, site local
}

bool isWebAddress(std::string_view address) {
    // Browsers read a backslash in a web address as a slash and GLib does not, so the two could
    // see different hosts. Text outside ASCII must arrive already encoded.
    bool printable = std::ranges::all_of(address, [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '\\';
    });
    if (!printable)
        return false;
    std::string text(address);  // holds no NUL, so the parser sees all of it
    HandlePtr<GUri, g_uri_unref> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
    if (!uri)
        return false;
    const char* scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    return scheme &&
           (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
           host && *host && !g_uri_get_userinfo(uri.get()) && !isLocalHost(plainHost(host));
}

}  // namespace shell
