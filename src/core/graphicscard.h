#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class PipedRunner;

// What the machine's graphics card does for a conversion: the encoder's one-second trial
// of VAAPI's H.264 and HEVC encoders on the render device ("register.dat -probe-hardware"),
// read from its answer.
struct GraphicsCard {
    QString device; // the render node tried; empty when there is none
    bool h264 = false;
    bool hevc = false;
    QString why; // why the card encodes neither, in the encoder's words

    // From the answer's lines "device: PATH", "h264: works", "hevc: no driver: ...".
    static GraphicsCard fromAnswer(const QByteArray &answer);
    bool encodesAnything() const { return h264 || hevc; }
    // The device to hand the encoder for a conversion with these options: the card encodes
    // the picture codec they ask for (x264's or x265's); empty otherwise.
    QString deviceFor(const QString &profileOptions) const;
};

// Asks the encoder once, in the background, what the card does; the answer comes from the
// event loop. Until then, and where the encoder cannot be asked, the card is not used.
class GraphicsCardProbe : public QObject
{
    Q_OBJECT
public:
    explicit GraphicsCardProbe(PipedRunner &runner, QObject *parent = nullptr);
    void start(const QString &encoderPath, const QString &workDir);
    bool checked() const { return m_checked; }
    const GraphicsCard &card() const { return m_card; }

signals:
    void finished();

private:
    PipedRunner &m_runner;
    GraphicsCard m_card;
    bool m_checked = false;
};
