#pragma once

#include <functional>

namespace preview
{

// A place in a window where the preview's picture is drawn with OpenGL. The surface owns a
// render thread with an OpenGL context of its own (shared with the window's): the engine's
// renderer draws there, never on the UI thread, so that libmpv's core, which waits for a
// frame to be drawn, never waits for the UI thread while that thread waits for libmpv.
// The same on X11 and on Wayland: nothing here is a native window.
class VideoSurface
{
public:
    // What draws into the surface. Its calls come on the surface's render thread with the
    // render context current; they call nothing of libmpv but its render functions.
    class Renderer
    {
    public:
        virtual ~Renderer() = default;
        // Draws the picture into the framebuffer object, of that size in device pixels.
        virtual void render(unsigned framebuffer, int width, int height) = 0;
        // The surface is going away: free what was made in its context now. The surface is
        // not used again by this renderer.
        virtual void surfaceLost() = 0;
    };

    virtual ~VideoSurface() = default;

    // Runs the function on the render thread with the render context current and returns
    // once it has run; false (and nothing runs) while the surface has no context yet (never
    // shown). The function must not wait for the calling thread.
    virtual bool runInContext(const std::function<void()> &function) = 0;
    // An OpenGL function of the render context; call it inside runInContext.
    virtual void *procAddress(const char *name) = 0;
    // The renderer drawing from now on; nullptr: the surface shows black. A render under
    // way ends first when the next runInContext runs.
    virtual void setRenderer(Renderer *renderer) = 0;
    // Asks for a new frame to be drawn; may be called from any thread.
    virtual void requestFrame() = 0;
};

} // namespace preview
