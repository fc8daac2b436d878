#pragma once
// The fallback handler of the page service: "/image?path=<file>" answers the bytes of a PNG or
// JPEG file, typed by its signature, with "nosniff" and the page's security policy; another kind
// of file "415 Not a PNG or JPEG picture"; a file that cannot be read (missing, not a regular
// file, over the 256 MB of backend::pictureLimits) "File not found"; any other path "404 page not
// found". Keeps no state; any thread.

#include "shell/http.hpp"

shell::Response imageRequest(const shell::Request& request);
