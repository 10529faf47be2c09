#pragma once

#include "core/joblist.h"

#include <QObject>
#include <QString>

#include <functional>

class CommandStates;
class ConversionSession;
class EncoderControl;
class Edition;
class JobList;
class MergeControl;
class MessageBoxes;
class OutputFolderField;
class RequestBuilder;
class ShellActions;
class TextLookup;
struct ProfileState;
struct QueueSettings;
struct intputrec;

// Everything the queue reads or drives, wired once by the program.
struct SessionContext {
    JobList &jobs;
    const Edition &edition;
    QueueSettings &settings;
    const ProfileState &profile;
    RequestBuilder &builder;
    intputrec &request;
    EncoderControl &encoder;
    MergeControl &merge;
    MessageBoxes &boxes;
    TextLookup &texts;
    CommandStates &commands;
    ShellActions &shell;
    OutputFolderField &outputField;
    std::function<bool()> previewPlaying;
    std::function<QString()> defaultOutputFolder;
    std::function<bool()> importing; // files are being probed into the list
    // The render device for a conversion with these profile options, when the graphics
    // card encodes their picture codec; empty otherwise (or unknown yet).
    std::function<QString(const QString &profileOptions)> graphicsCardFor = {};
};

// "2 files converted, 1 failed.": how a run went, for the notification at its end.
QString runSummaryText(int converted, int failed);

// Whether the machine is to stay awake: while a run converts, not while its row is paused.
// It follows the session and the rows' states.
class StayAwake : public QObject
{
    Q_OBJECT
public:
    StayAwake(const ConversionSession &session, const JobList &jobs,
              QObject *parent = nullptr);
    bool wanted() const { return m_wanted; }

signals:
    void wantedChanged(bool wanted);

private:
    void evaluate();

    const ConversionSession &m_session;
    const JobList &m_jobs;
    bool m_wanted = false;
};

// The conversion session: converts the checked rows of the job list one after
// another, one encoder at a time, names the outputs, and ends the run with the merge
// and the finish action. Each row's state and progress live in its job; the session
// says what happens through its signals. A row's end is handled when the encoder
// reports it; the next row starts from the event loop after that.
class ConversionSession : public QObject
{
    Q_OBJECT
public:
    explicit ConversionSession(SessionContext context, QObject *parent = nullptr);

    bool converting() const { return m_converting; }
    // Stopped, and the stopped row's encoder has not ended yet: it may still be
    // finishing its file. No new run starts before it has ended.
    bool stopping() const { return m_stopping; }
    int rowPointer() const { return m_rowPointer; }
    // What a converted row's Status says.
    static QString finishText() { return QStringLiteral("Finish"); }

    void startConversion();
    void stopConversion();
    // The encoder of the current row has ended.
    void JvCreateProcessTerminate(int exitCode);

    void removeRows();
    void clearRows();

    // The folder chosen in the folder dialog becomes the output folder and is shown.
    // A name holding a line break is refused with a message: the settings file could
    // not keep it. Returns whether the folder was taken.
    bool chooseOutputFolder(const QString &chosen);

    // The output folder for a text of ed_output: "~" and a relative text are taken
    // from the home folder, never from the folder the program runs in (the encoder
    // runs in the program folder and would put the outputs there).
    static QString absoluteOutputFolder(const QString &text, const QString &home);

    // First free name: folder + base + extension, else base + "_N" + extension.
    static QString uniqueOutputPath(const QString &folder, const QString &base,
                                    const QString &extension);

signals:
    // A run began (Start) or is over (its end or a Stop).
    void convertingChanged(bool converting);
    void rowStarted(int row);
    // Done, Failed or Stopped.
    void rowEnded(int row, JobState state);
    // Every checked row had its turn (not after a stop): how many were converted and
    // how many failed.
    void runEnded(int converted, int failed);

private:
    void continueRun();
    // Passes over unchecked rows; false when the list ran out and the run has ended.
    bool reachCheckedRow();
    // Names the row's output and starts its encoder.
    void convertNextRow();
    void endRun();
    void takeOutputFolder();
    void markFinished(int row);
    bool refusedWhileBusy();
    bool importing() const;

    SessionContext m_c;
    bool m_converting = false;
    bool m_stopping = false;
    int m_rowPointer = 0;
};
