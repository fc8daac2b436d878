#pragma once
// SIGINT and SIGTERM while the window runs: two lines on standard error ("" and "Ctrl+C
// detected. Shutting down...") and the window's loop ends, so the program ends as after a
// close. GUI thread only.

#include <glib.h>

namespace shell {

class SignalWatch {
  public:
    SignalWatch();  // from here on the signals end the loop instead of the process
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

  private:
    guint interrupt = 0;
    guint terminate = 0;
};

}  // namespace shell
