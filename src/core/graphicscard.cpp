/*
 * Finds out which VAAPI encoders the graphics card can run, and which device to hand the encoder
 * for a given conversion. GraphicsCardProbe::start runs the encoder with "-probe-hardware" through
 * the shared PipedRunner. When the job ends, the probe parses the answer with
 * GraphicsCard::fromAnswer, sets checked, and emits finished; card() holds the default, unusable
 * card until then. deviceFor then compares the profile's last picture codec with the codecs that
 * worked, and returns the device only on a match.
 */
#include "core/graphicscard.h"

#include "core/commandline.h"
#include "core/pipedrunner.h"

#include <QPointer>
#include <QStringList>

GraphicsCard GraphicsCard::fromAnswer(const QByteArray &answer)
{
    GraphicsCard card;
    QString refusal;
    for (const QString &line : QString::fromUtf8(answer).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        // A line without ": ", or with nothing before it, is skipped.
        if (colon <= 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 2).trimmed();
        if (key == QLatin1String("device")) {
            // A device path goes onto a command line split at blanks: none may be in it.
            card.device = value == QLatin1String("none") || value.contains(QLatin1Char(' '))
                              ? QString()
                              : value;
            // A blank in the path always sets the refusal, replacing any codec refusal read
            // earlier. A codec refusal never replaces it.
            if (value.contains(QLatin1Char(' ')))
                refusal = QStringLiteral("no device: the device's path \"%1\" holds a blank")
                              .arg(value);
        } else if (key == QLatin1String("h264") || key == QLatin1String("hevc")) {
            // Any value other than exactly "works", such as "no driver: ...", counts as failure,
            // and becomes the refusal if none is set yet.
            const bool works = value == QLatin1String("works");
            (key == QLatin1String("h264") ? card.h264 : card.hevc) = works;
            if (!works && refusal.isEmpty())
                refusal = value;
        }
    }
    // Without a usable device, codecs reported as working are cleared too, so encodesAnything is
    // false and why gets filled.
    if (card.device.isEmpty())
        card.h264 = card.hevc = false;
    if (!card.encodesAnything())
        card.why = refusal.isEmpty() ? QStringLiteral("no answer from the encoder") : refusal;
    return card;
}

QString GraphicsCard::deviceFor(const QString &profileOptions) const
{
    if (device.isEmpty())
        return {};
    // The last picture codec of the options is the one used; the options are read as the
    // encoder reads them (a quoted title is one word, whatever it says).
    const QStringList words = splitCommandLine(profileOptions);
    QString codec;
    // Stopping at size - 1 ignores a codec option that is the last word, since it has no value.
    // Later options overwrite earlier ones: "-c:v libx264 -vcodec libx265" ends with "libx265",
    // which counts as HEVC.
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("-vcodec") || words[i] == QLatin1String("-c:v") ||
            words[i] == QLatin1String("-codec:v"))
            codec = words[i + 1].toLower();
    const bool isH264 = codec == QLatin1String("libx264") || codec == QLatin1String("h264") ||
                        codec == QLatin1String("x264") || codec == QLatin1String("avc");
    const bool isHevc = codec == QLatin1String("libx265") || codec == QLatin1String("hevc") ||
                        codec == QLatin1String("h265") || codec == QLatin1String("x265");
    // Any other codec, or none given, yields an empty device.
    return (isH264 && h264) || (isHevc && hevc) ? device : QString();
}

GraphicsCardProbe::GraphicsCardProbe(PipedRunner &runner, QObject *parent)
    : QObject(parent), m_runner(runner)
{
}

void GraphicsCardProbe::start(const QString &encoderPath, const QString &workDir)
{
    // Lets the callback tell whether the probe was deleted before the job ended; if so, the result
    // is dropped and finished is not emitted.
    const QPointer<GraphicsCardProbe> self(this);
    m_runner.startJob({encoderPath, QStringLiteral("-probe-hardware")}, workDir,
                      [self](const PipedRunner::Result &result) {
                          if (!self)
                              return;
                          // A nonzero exit is read as an empty answer, giving a card with no
                          // device.
                          self->m_card = GraphicsCard::fromAnswer(
                              result.exitCode == 0 ? result.output : QByteArray());
                          // Set before the signal, so handlers of finished already see checked()
                          // true.
                          self->m_checked = true;
                          emit self->finished();
                      });
}
