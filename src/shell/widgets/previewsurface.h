#pragma once

#include "preview/videosurface.h"

#include <QOpenGLWidget>

// The preview's picture in a panel: an OpenGL widget that the preview engine renders into,
// through Qt's own platform (xcb or Wayland) alike. It paints black while nothing plays.
// Its OpenGL context (and with it the system's OpenGL libraries) comes when it is first
// shown, not with the window.
class PreviewSurface : public QOpenGLWidget, public preview::VideoSurface
{
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget *parent = nullptr);
    ~PreviewSurface() override;

    // Whether this display gives OpenGL contexts at all (asked once; loads the system's
    // OpenGL libraries). Without them a window holding a surface could not be drawn.
    static bool available();

    void setRenderer(Renderer *renderer) override;
    bool makeCurrent() override;
    void doneCurrent() override;
    void *procAddress(const char *name) override;
    void requestFrame() override;

    // Frames painted so far (for the tests and the benchmark: a picture has been drawn).
    int framesPainted() const { return m_frames; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // The context is about to go (the widget moves to another window or is destroyed).
    void contextGoing();

    Renderer *m_renderer = nullptr;
    int m_frames = 0;
};
