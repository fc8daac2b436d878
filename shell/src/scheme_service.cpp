/*
 * Answers the page scheme's requests for one web context. onSchemeRequest tries servePageFile
 * first and finishes a hit on the spot; a miss becomes a pool job that runs serveFallback and
 * posts the Response back to the GUI thread, where finish turns it into a WebKit response. The
 * session travels with both hops, and its `alive` flag, checked on the GUI thread, decides whether
 * a late answer is still delivered.
 */
#include "scheme_service.hpp"

#include <libsoup/soup.h>

#include "gobject_ptr.hpp"
#include "shell/gui_thread.hpp"

namespace shell {

namespace {

using RequestPtr = ObjectPtr<WebKitURISchemeRequest>;

// GUI thread only.
void finish(WebKitURISchemeRequest* request, Response response) {
    BytesPtr bytes = bytesOf(std::move(response.Body));
    ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    ObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    auto status = static_cast<guint>(response.Status);
    // The phrase comes from libsoup by number, so 503 gives "Service Unavailable".
    webkit_uri_scheme_response_set_status(answer.get(), status, soup_status_get_phrase(status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.Headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (auto type = response.header("Content-Type"))
        webkit_uri_scheme_response_set_content_type(answer.get(), type->c_str());
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    SessionPtr s = CallbackData<SessionPtr>::of(data);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    Request r =
        requestFromAddress(method ? method : "GET", webkit_uri_scheme_request_get_uri(request));
    if (auto page = servePageFile(r, s->pages.Root, [&](const std::string& path) {
            return readPageFile(s->pages, path);
        })) {
        finish(request, std::move(*page));
        return;
    }
    // WebKit lends the request for this call only, so a reference of our own keeps it until the
    // GUI task has answered.
    RequestPtr held(static_cast<WebKitURISchemeRequest*>(g_object_ref(request)));
    auto queued =
        s->pool.submit("page service", [s, held = std::move(held), r = std::move(r)]() mutable {
            Response response;
            // An exception from the fallback becomes a 500 answer, so the page's request still
            // ends.
            try {
                response = serveFallback(r, s->pages.Fallback);
            } catch (const std::exception& e) {
                response = errorResponse(500, e.what());
            }
            onGuiThread([s, held = std::move(held), response = std::move(response)]() mutable {
                if (s->alive)
                    finish(held.get(), std::move(response));
            });
        });
    // A refused job never runs, so the answer is given here; `held` has been moved away by now,
    // and `request` is still valid inside this callback.
    if (!queued)
        finish(request, errorResponse(503, queued.error().Message));
}

}  // namespace

void servePageScheme(WebKitWebContext* context, SessionPtr session) {
    using box = CallbackData<SessionPtr>;
    webkit_web_context_register_uri_scheme(context, pageScheme, onSchemeRequest,
                                           box::give(std::move(session)), box::destroy);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, pageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, pageScheme);
}

}  // namespace shell
