/*
 * Turns SIGINT and SIGTERM into a quit of the running GTK loop, through two GLib sources that live
 * as long as a SignalWatch.
 */
#include "signals.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

namespace shell {

namespace {

gboolean onSignal(gpointer) {
    std::fputs("\nCtrl+C detected. Shutting down...\n", stderr);
    std::fflush(stderr);
    if (gtk_main_level() > 0)
        gtk_main_quit();
    // Keeps the source installed, so the destructor still has it to remove.
    return G_SOURCE_CONTINUE;
}

}  // namespace

SignalWatch::SignalWatch()
    : interrupt(g_unix_signal_add(SIGINT, onSignal, nullptr)),
      terminate(g_unix_signal_add(SIGTERM, onSignal, nullptr)) {}

SignalWatch::~SignalWatch() {
    g_source_remove(interrupt);
    g_source_remove(terminate);
}

}  // namespace shell
