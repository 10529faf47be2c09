#pragma once

namespace preview
{

// A place in a window where the preview's picture is drawn with OpenGL: the surface owns
// the OpenGL context and paints; the engine renders libmpv's picture when it is asked to.
// The same on X11 and on Wayland: nothing here is a native window.
class VideoSurface
{
public:
    // What draws into the surface. Its calls come on the UI thread with the surface's
    // context current.
    class Renderer
    {
    public:
        virtual ~Renderer() = default;
        // Draws the picture into the framebuffer object, of that size in device pixels.
        virtual void render(unsigned framebuffer, int width, int height) = 0;
        // The surface or its context is going away: free what was made in the context now.
        // The surface is not used again by this renderer.
        virtual void surfaceLost() = 0;
    };

    virtual ~VideoSurface() = default;

    // The renderer painting from now on; nullptr: the surface paints black.
    virtual void setRenderer(Renderer *renderer) = 0;
    // Makes the surface's OpenGL context current on the UI thread; false while it has none
    // (a surface never shown).
    virtual bool makeCurrent() = 0;
    virtual void doneCurrent() = 0;
    // An OpenGL function of the surface's context; call with the context current.
    virtual void *procAddress(const char *name) = 0;
    // Asks for a new frame to be painted; may be called from any thread.
    virtual void requestFrame() = 0;
};

} // namespace preview
