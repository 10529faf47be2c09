#include "shell/widgets/previewsurface.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

PreviewSurface::PreviewSurface(QWidget *parent) : QOpenGLWidget(parent)
{
    setObjectName(QStringLiteral("previewSurface"));
    // Clicks and the wheel belong to the panel beneath, as they did without a picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

PreviewSurface::~PreviewSurface()
{
    // The base class destroys the context after this object is gone: the renderer lets go
    // of it now, while it still can, and the context's end no longer calls in here.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    contextGoing();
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

void PreviewSurface::setRenderer(Renderer *renderer)
{
    m_renderer = renderer;
    update();
}

bool PreviewSurface::makeCurrent()
{
    if (!context())
        return false;
    QOpenGLWidget::makeCurrent();
    return QOpenGLContext::currentContext() == context();
}

void PreviewSurface::doneCurrent()
{
    QOpenGLWidget::doneCurrent();
}

void *PreviewSurface::procAddress(const char *name)
{
    QOpenGLContext *current = QOpenGLContext::currentContext();
    return current ? reinterpret_cast<void *>(current->getProcAddress(name)) : nullptr;
}

void PreviewSurface::requestFrame()
{
    // From any thread: the paint happens on the widget's own.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void PreviewSurface::initializeGL()
{
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &PreviewSurface::contextGoing,
            Qt::DirectConnection);
}

void PreviewSurface::paintGL()
{
    if (m_renderer) {
        const qreal ratio = devicePixelRatioF();
        m_renderer->render(defaultFramebufferObject(), qRound(width() * ratio),
                           qRound(height() * ratio));
    } else {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    ++m_frames;
}

void PreviewSurface::contextGoing()
{
    if (!m_renderer || !makeCurrent())
        return;
    Renderer *renderer = m_renderer;
    m_renderer = nullptr;
    renderer->surfaceLost();
    doneCurrent();
}
