/*
 * Opens libmpv at run time with dlopen and fills one process-wide table of its functions with
 * dlsym. The work runs once per process under std::call_once, and later calls return the same
 * outcome without trying again. load returns the table only when the library opened and every
 * symbol resolved; otherwise it returns nullptr and hands back the saved reason. loaded() returns
 * the table unchecked, so it is only usable after load has succeeded.
 */
#include "preview/mpvlibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace
{

MpvLibrary g_library;
// Written only inside the once block; atomic so isLoaded and load can read it from any thread.
std::atomic<bool> g_loaded{false};
std::string g_error;

// Casts the dlsym result to the member's own pointer type and records the first missing name. The
// && chain in load stops there, so members after it stay null.
template <typename Function> bool resolve(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        g_error = std::string("libmpv has no ") + name;
    return function != nullptr;
}

} // namespace

const MpvLibrary *MpvLibrary::load(std::string *error)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The ABI this program was built against: libmpv's major version.
        const std::string name =
            "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
        // RTLD_NOW resolves all of the library's symbols now, so an unresolvable dependency fails
        // here rather than at a first call. RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            g_error = dlerror();
            return;
        }
        MpvLibrary &l = g_library;
        const bool all = resolve(handle, "mpv_create", l.create) &&
                         resolve(handle, "mpv_initialize", l.initialize) &&
                         resolve(handle, "mpv_terminate_destroy", l.terminate_destroy) &&
                         resolve(handle, "mpv_set_option_string", l.set_option_string) &&
                         resolve(handle, "mpv_set_property", l.set_property) &&
                         resolve(handle, "mpv_set_property_string", l.set_property_string) &&
                         resolve(handle, "mpv_get_property", l.get_property) &&
                         resolve(handle, "mpv_command", l.command) &&
                         resolve(handle, "mpv_command_ret", l.command_ret) &&
                         resolve(handle, "mpv_free_node_contents", l.free_node_contents) &&
                         resolve(handle, "mpv_observe_property", l.observe_property) &&
                         resolve(handle, "mpv_request_log_messages", l.request_log_messages) &&
                         resolve(handle, "mpv_set_wakeup_callback", l.set_wakeup_callback) &&
                         resolve(handle, "mpv_wait_event", l.wait_event) &&
                         resolve(handle, "mpv_stream_cb_add_ro", l.stream_cb_add_ro) &&
                         resolve(handle, "mpv_render_context_create", l.render_context_create) &&
                         resolve(handle, "mpv_render_context_set_update_callback",
                                 l.render_context_set_update_callback) &&
                         resolve(handle, "mpv_render_context_update", l.render_context_update) &&
                         resolve(handle, "mpv_render_context_render", l.render_context_render) &&
                         resolve(handle, "mpv_render_context_free", l.render_context_free);
        // The library stays loaded for the rest of the run: its threads may outlive a player.
        g_loaded = all;
    });
    // Because the load is never retried, every later failing call reports the same first reason.
    if (!g_loaded && error)
        *error = g_error;
    return g_loaded ? &g_library : nullptr;
}

// No check is made here; before a successful load every member is null.
const MpvLibrary &MpvLibrary::loaded()
{
    return g_library;
}

bool MpvLibrary::isLoaded()
{
    return g_loaded;
}
