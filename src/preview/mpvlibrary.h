#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <mpv/stream_cb.h>

#include <string>

// libmpv, loaded the first time the preview plays. Linked at start it would bring in some
// two hundred libraries (FFmpeg's, a speech synthesizer's voices, TLS) and tens of
// megabytes that the window does not need until then, and would slow its first showing.
struct MpvLibrary {
    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_set_property) set_property;
    decltype(&::mpv_set_property_string) set_property_string;
    decltype(&::mpv_get_property) get_property;
    decltype(&::mpv_command) command;
    decltype(&::mpv_command_ret) command_ret;
    decltype(&::mpv_free_node_contents) free_node_contents;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_stream_cb_add_ro) stream_cb_add_ro;
    decltype(&::mpv_render_context_create) render_context_create;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&::mpv_render_context_update) render_context_update;
    decltype(&::mpv_render_context_render) render_context_render;
    decltype(&::mpv_render_context_free) render_context_free;

    // Loads it once; nullptr (and why in error) when it cannot be loaded.
    static const MpvLibrary *load(std::string *error = nullptr);
    // Once load() has succeeded.
    static const MpvLibrary &loaded();
    // Whether it is loaded in this process (for the tests of the lazy load).
    static bool isLoaded();
};
