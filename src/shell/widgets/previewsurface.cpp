#include "shell/widgets/previewsurface.h"

#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

PreviewSurface::PreviewSurface(QWidget *parent) : QOpenGLWidget(parent)
{
    setObjectName(QStringLiteral("previewSurface"));
    // Clicks and the wheel belong to the panel beneath, as they did without a picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_thread.setObjectName(QStringLiteral("preview render"));
}

PreviewSurface::~PreviewSurface()
{
    releaseRenderThread();
    if (context()) {
        makeCurrent();
        m_blitter.destroy();
        doneCurrent();
    }
}

bool PreviewSurface::available()
{
    static const bool available = [] {
        QOpenGLContext probe;
        if (probe.create())
            return true;
        qWarning("no OpenGL on this display: the preview plays without its picture");
        return false;
    }();
    return available;
}

bool PreviewSurface::runInContext(const std::function<void()> &function)
{
    if (!m_renderContext)
        return false;
    QMetaObject::invokeMethod(
        m_worker,
        [this, &function] {
            m_renderContext->makeCurrent(m_offscreen.get());
            function();
            m_renderContext->doneCurrent();
        },
        Qt::BlockingQueuedConnection);
    return true;
}

void *PreviewSurface::procAddress(const char *name)
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    return current ? reinterpret_cast<void *>(current->getProcAddress(name)) : nullptr;
}

void PreviewSurface::setRenderer(Renderer *renderer)
{
    {
        std::lock_guard lock(m_mutex);
        m_renderer = renderer;
        if (!renderer)
            m_hasFrame = false;
    }
    update();
    if (renderer)
        requestFrame();
}

void PreviewSurface::requestFrame()
{
    // From any thread; requests while one waits are one frame.
    if (!m_worker || m_frameQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            m_frameQueued = false;
            renderFrame();
        },
        Qt::QueuedConnection);
}

void PreviewSurface::initializeGL()
{
    if (m_renderContext)
        return;
    m_blitter.create();
    // The render thread's context shares the widget's textures: it draws a frame into a
    // texture that the widget then shows.
    m_offscreen = std::make_unique<QOffscreenSurface>();
    m_offscreen->setFormat(context()->format());
    m_offscreen->create();
    auto renderContext = std::make_unique<QOpenGLContext>();
    renderContext->setFormat(context()->format());
    renderContext->setShareContext(context());
    if (!renderContext->create()) {
        qWarning("cannot make the preview's render context: the preview plays without its "
                 "picture");
        return;
    }
    m_renderContext = renderContext.release();
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_renderContext->moveToThread(&m_thread);
    m_thread.start();
}

void PreviewSurface::resizeGL(int, int)
{
    const qreal ratio = devicePixelRatioF();
    {
        std::lock_guard lock(m_mutex);
        m_width = qRound(width() * ratio);
        m_height = qRound(height() * ratio);
    }
    requestFrame();
}

void PreviewSurface::paintGL()
{
    QOpenGLFunctions *gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    std::lock_guard lock(m_mutex);
    if (!m_renderer || !m_hasFrame || !m_front)
        return;
    m_blitter.bind();
    m_blitter.blit(m_front->texture(), QMatrix4x4(), QOpenGLTextureBlitter::OriginBottomLeft);
    m_blitter.release();
    // Done with the texture before the render thread may draw into it again.
    gl->glFinish();
    ++m_shown;
}

void PreviewSurface::renderFrame()
{
    Renderer *renderer;
    QSize size;
    {
        std::lock_guard lock(m_mutex);
        renderer = m_renderer;
        size = QSize(m_width, m_height);
    }
    if (!renderer || size.isEmpty() || !m_renderContext->makeCurrent(m_offscreen.get()))
        return;
    if (!m_back || m_back->size() != size)
        m_back = std::make_unique<QOpenGLFramebufferObject>(size);
    renderer->render(m_back->handle(), size.width(), size.height());
    // The frame is complete before the widget's context samples it.
    m_renderContext->functions()->glFinish();
    {
        // A frame of a renderer taken away meanwhile is not shown (nor later, with the next).
        std::lock_guard lock(m_mutex);
        if (m_renderer == renderer) {
            std::swap(m_front, m_back);
            m_hasFrame = true;
        }
    }
    m_renderContext->doneCurrent();
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void PreviewSurface::releaseRenderThread()
{
    if (!m_renderContext)
        return;
    Renderer *renderer;
    {
        std::lock_guard lock(m_mutex);
        renderer = m_renderer;
        m_renderer = nullptr;
        m_hasFrame = false;
    }
    QThread *home = thread();
    // The renderer lets go of the context and the framebuffers go, on the render thread;
    // then the context comes back to be deleted here.
    QMetaObject::invokeMethod(
        m_worker,
        [this, renderer, home] {
            m_renderContext->makeCurrent(m_offscreen.get());
            if (renderer)
                renderer->surfaceLost();
            m_front.reset();
            m_back.reset();
            m_renderContext->doneCurrent();
            m_renderContext->moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_renderContext;
    m_renderContext = nullptr;
    delete m_worker;
    m_worker = nullptr;
    m_offscreen.reset();
}
