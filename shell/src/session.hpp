#pragma once
// What one window run shares between the GUI thread and its workers (the window's own files
// only). Workers hold it by shared_ptr, so it outlives the window; the GTK members are touched
// on the GUI thread only and are cleared when the window goes.

#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "shell/bind.hpp"
#include "shell/page_service.hpp"
#include "shell/work_pool.hpp"

namespace shell {

struct session {
    // Written before the loop starts, read-only afterwards: any thread.
    std::vector<BoundObject> objects;
    PageFiles pages;
    std::string token;
    std::shared_future<void> started;  // the start-up hook has returned
    std::function<void(const std::string&)> openAddressHook;

    // Jobs are submitted on the GUI thread; it is stopped there when the window goes.
    WorkPool pool;

    // GUI thread only.
    bool alive = true;
    WebKitWebView* view = nullptr;
};
using SessionPtr = std::shared_ptr<session>;

// The page's address in the web view: our scheme's root.
inline constexpr const char* pageScheme = "tramelia";
inline constexpr const char* pageOrigin = "tramelia://app";

// Whether `address` is one of the page's own files at our origin. GUI thread (pages.Files may
// be the owner's reader); any thread when the page is the embedded one.
inline bool isOurPage(std::string_view address, const PageFiles& pages) {
    return isPageAddress(address, pageOrigin, pages.Root,
                         [&](const std::string& path) { return hasPageFile(pages, path); });
}

}  // namespace shell
