#pragma once
// Handing work to the GUI thread from any thread.

#include <functional>

namespace shell {

// Runs `work` once on the GUI thread, from the default main context's next iteration (at once
// when called on the GUI thread itself). Any thread. Work queued after the main loop has ended
// runs only if someone iterates the context again, and is freed unrun otherwise.
void onGuiThread(std::move_only_function<void()> work);

}  // namespace shell
