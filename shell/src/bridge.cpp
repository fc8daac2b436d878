/*
 * Injects the page's script into the web view and serves the messages it posts. onScriptMessage
 * checks each one on the GUI thread, settles refusals and addresses there, and queues bound calls
 * on the session's pool. The worker's encoded result comes back through onGuiThread to `answer`.
 * The signal's box and each queued job hold their own SessionPtr, so the session outlives both.
 */
#include "bridge.hpp"

#include "core/excerpt.hpp"
#include "gobject_ptr.hpp"
#include "navigation.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gui_thread.hpp"

namespace shell {

namespace {

constexpr const char* handlerName = "tramelia";
constexpr const char* globalName = "tramelia";

using ReplyPtr = HandlePtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using UserScriptPtr = HandlePtr<WebKitUserScript, webkit_user_script_unref>;

void refuse(WebKitScriptMessageReply* reply, const std::string& text) {
    webkit_script_message_reply_return_error_message(reply, text.c_str());
}

// GUI thread only.
void answer(ReplyPtr reply, JSCContext* context, std::string encoded) {
    BytesPtr bytes = bytesOf(std::move(encoded));
    ObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context, bytes.get()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
}

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer data) {
    SessionPtr s = CallbackData<SessionPtr>::of(data);
    const char* pageAddress = s->view ? webkit_web_view_get_uri(s->view) : nullptr;
    // Checked as each message arrives, so a view that has moved to another document is refused
    // before its text is parsed.
    if (!pageAddress || !isOurPage(pageAddress, s->pages) || !jsc_value_is_string(value)) {
        refuse(reply, "bridge: message refused");
        return TRUE;
    }
    CharsPtr text(jsc_value_to_string(value));
    auto message = parseMessage(text.get(), s->token);
    if (!message) {
        refuse(reply, message.error().Message);
        return TRUE;
    }
    if (auto* address = std::get_if<OpenAddress>(&*message)) {
        openAddress(*s, address->Address);
        return TRUE;  // answered with undefined
    }
    auto call = std::get<BridgeCall>(std::move(*message));
    const BoundMethod* method = findBound(s->objects, call.Object, call.Method);
    if (!method) {
        refuse(reply, "no bound operation " + backend::excerpt(call.Object + "." + call.Method));
        return TRUE;
    }
    // WebKit lends the reply and the context only for this handler's duration; the extra
    // references let a later GUI-thread step answer.
    ReplyPtr held(webkit_script_message_reply_ref(reply));
    ObjectPtr<JSCContext> context(
        static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(value))));
    // The captured `s` also keeps alive the objects that `method` points into.
    auto queued =
        s->pool.submit(call.Object + "." + call.Method,
                       [s, method, held = std::move(held), context = std::move(context),
                        arguments = std::move(call.Arguments)]() mutable {
                           // The page may call before the start-up hook has returned; such a call
                           // holds its worker here.
                           s->started.wait();
                           CallResult result;
                           // A std::exception from the operation becomes an ordinary error reply,
                           // so the page's promise is rejected with its text.
                           try {
                               result = method->Call(arguments);
                           } catch (const std::exception& e) {
                               result = backend::fail(std::string(e.what()));
                           }
                           // The result is encoded while still on the worker; only the finished
                           // text, the reply and the context travel to the GUI thread.
                           onGuiThread([s, held = std::move(held), context = std::move(context),
                                        encoded = encodeReply(result)]() mutable {
                               if (s->alive)
                                   answer(std::move(held), context.get(), std::move(encoded));
                           });
                       });
    // The refused job was freed together with `held`, but `reply` is still valid until this
    // handler returns.
    if (!queued)
        refuse(reply, queued.error().Message);
    return TRUE;
}

}  // namespace

// Must run before the page loads: the script is injected only at document start, and it gives up
// when the message handler is not registered by then.
void connectBridge(WebKitUserContentManager* content, SessionPtr session) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handlerName,
                                                                           nullptr);
    std::string script = bridgeScript(globalName, handlerName, session->token, session->objects);
    // Only the top frame of documents at the page's own origin gets the script, and with it the
    // token.
    std::string allowed = std::string(pageOrigin) + "/*";
    const char* allowList[] = {allowed.c_str(), nullptr};
    UserScriptPtr userScript(
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr));
    webkit_user_content_manager_add_script(content, userScript.get());

    using box = CallbackData<SessionPtr>;
    std::string signal = std::string("script-message-with-reply-received::") + handlerName;
    g_signal_connect_data(content, signal.c_str(), G_CALLBACK(onScriptMessage),
                          box::give(std::move(session)), box::closureDestroy, GConnectFlags(0));
}

}  // namespace shell
