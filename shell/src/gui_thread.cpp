/*
 * Runs `work` once in the default main context, at once if the calling thread owns it, otherwise
 * from its loop, then frees it.
 */
#include "shell/gui_thread.hpp"

#include <glib.h>

#include "gobject_ptr.hpp"

namespace shell {

void onGuiThread(std::move_only_function<void()> work) {
    using box = CallbackData<std::move_only_function<void()>>;
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            box::of(data)();
            return G_SOURCE_REMOVE;
        },
        box::give(std::move(work)), box::destroy);
}

}  // namespace shell
