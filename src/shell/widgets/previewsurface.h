#pragma once

#include "preview/videosurface.h"

#include <QOpenGLTextureBlitter>
#include <QOpenGLWidget>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// The preview's picture in a panel, through Qt's own platform (xcb or Wayland) alike. The
// renderer draws on a render thread of the surface's own, into one of two framebuffers of a
// context shared with the widget's; the widget shows the last one finished. It shows black
// while nothing plays. Its OpenGL contexts (and with them the system's OpenGL libraries)
// come when it is first shown, not with the window.
class PreviewSurface : public QOpenGLWidget, public preview::VideoSurface
{
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget *parent = nullptr);
    ~PreviewSurface() override;

    // Whether this display gives OpenGL contexts at all (asked once; loads the system's
    // OpenGL libraries). Without them a window holding a surface could not be drawn.
    static bool available();

    bool runInContext(const std::function<void()> &function) override;
    void *procAddress(const char *name) override;
    void setRenderer(Renderer *renderer) override;
    void requestFrame() override;

    // Frames of the renderer shown so far (for the tests and the benchmark).
    int framesShown() const { return m_shown; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    // On the render thread.
    void renderFrame();
    void releaseRenderThread();

    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread: what is run there is run through it
    QOpenGLContext *m_renderContext = nullptr;
    std::unique_ptr<QOffscreenSurface> m_offscreen;
    QOpenGLTextureBlitter m_blitter;

    // Shared between the threads.
    std::mutex m_mutex;
    Renderer *m_renderer = nullptr;
    int m_width = 0; // device pixels
    int m_height = 0;
    // The framebuffers live in the render context; only the render thread makes, draws into
    // and deletes them, the widget samples the front one's texture under the lock.
    std::unique_ptr<QOpenGLFramebufferObject> m_front;
    std::unique_ptr<QOpenGLFramebufferObject> m_back;
    bool m_hasFrame = false;
    std::atomic<bool> m_frameQueued{false};
    int m_shown = 0;
};
