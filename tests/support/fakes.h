#pragma once

// Recording stand-ins for the window, the desktop and the encoder, so the logic
// runs without a display and every call it makes can be checked.

#include "core/commandstates.h"
#include "core/encodercontrol.h"
#include "core/mergecontrol.h"
#include "core/messageboxes.h"
#include "core/outputfolderfield.h"
#include "core/skinobjects.h"
#include "core/textlookup.h"
#include "platform/shellactions.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

struct RecordingBoxes : MessageBoxes {
    // One entry per call, in call order.
    QStringList calls; // "warning: text", "information: text", ...
    // What question answers; a test sets it to false to take the No path.
    bool answer = true;
    void warning(const QString &t) override { calls << QStringLiteral("warning: ") + t; }
    void information(const QString &t) override { calls << QStringLiteral("information: ") + t; }
    void question(const QString &t, std::function<void(bool)> answered) override
    {
        calls << QStringLiteral("question: ") + t;
        // The answer is given at once, before question returns; a null callback is only recorded.
        if (answered)
            answered(answer);
    }
    void error(const QString &t) override { calls << QStringLiteral("error: ") + t; }
};

struct FakeSkin : SkinObjects {
    QHash<QString, QString> texts;
    QHash<QString, bool> visible;
    QHash<QString, int> sliders;
    QHash<QString, int> bars;
    QStringList status;
    QStringList pictures;
    void SetObjectText(const QString &o, const QString &t) override { texts[o] = t; }
    // An object whose text was never set reads as an empty string.
    QString GetObjectText(const QString &o) override { return texts.value(o); }
    void SetObjectVisible(const QString &o, bool v) override { visible[o] = v; }
    void SetSliderPosition(const QString &o, int p) override { sliders[o] = p; }
    // An unset slider reads 0.
    int GetSliderPosition(const QString &o) override { return sliders.value(o); }
    void SetStatusText(const QString &t) override { status << t; }
    void SetBarFraction(const QString &b, int v, const QString &, int cap) override
    {
        // The text argument is ignored and the value is capped, e.g. v = 150 with cap = 100 stores
        // 100; a value below the cap is kept as it is.
        bars[b] = std::min(v, cap);
    }
    // Kept as "object=picture".
    void ShowPicture(const QString &o, const QString &p) override { pictures << o + '=' + p; }
};

struct CountingCommands : CommandStates {
    int updates = 0;
    // Only counts calls; a test compares the count before and after an action.
    void UpdateCommandStates() override { ++updates; }
};

// Built-in English texts, with optional replacements; numbered texts read "string N".
struct FakeTexts : TextLookup {
    QHash<QString, QString> replaced; // "section/key" -> text
    std::vector<int> numbersAsked;
    QString LookUpText(const QString &s, const QString &k, const QString &def) const override
    {
        // A replacement is keyed by section and key joined with '/'; without one, the caller's
        // default comes back unchanged.
        return replaced.value(s + '/' + k, def);
    }
    QString LoadInterfaceString(int n) override
    {
        // Every number asked for is kept, repeats included, in order.
        numbersAsked.push_back(n);
        return QStringLiteral("string %1").arg(n);
    }
};

struct RecordingShell : ShellActions {
    QStringList calls;
    void openFolder(const QString &p) override { calls << QStringLiteral("open folder ") + p; }
    void openDocument(const QString &p) override { calls << QStringLiteral("open ") + p; }
    void powerOff() override { calls << QStringLiteral("power off"); }
};

struct FakeOutputField : OutputFolderField {
    QString value;
    // Returns the last text set, or an empty string before any.
    QString text() const override { return value; }
    void setText(const QString &t) override { value = t; }
};

// Records the rows it was asked to encode; the test ends each run by hand.
struct FakeEncoder : EncoderControl {
    // Whole records, so a test can check what each run was given; events logs starts and display
    // calls together in one ordered list.
    std::vector<intputrec> started;
    QStringList events;
    void startEncoder(const intputrec &r) override
    {
        started.push_back(r);
        events << QStringLiteral("start ") + r.outputPath;
    }
    void terminateEncoder(int code) override { events << QStringLiteral("terminate %1").arg(code); }
    void resetProgressDisplay() override { events << QStringLiteral("progress 0"); }
    void endRowDisplay() override { events << QStringLiteral("end row"); }
    void startPreProgress() override { events << QStringLiteral("pre-progress on"); }
    void stopPreProgress() override { events << QStringLiteral("pre-progress off"); }
    void resetPreProgressTicks() override { events << QStringLiteral("ticks 0"); }
    void resetPauseCaption() override { events << QStringLiteral("pause caption"); }
};

struct FakeMerge : MergeControl {
    QStringList calls;
    void startMergeCommand() override { calls << QStringLiteral("start"); }
    void addMergeInput(int row, const QString &p) override
    {
        // Row number, then path, e.g. "input 2 /out/b.mp4".
        calls << QStringLiteral("input %1 ").arg(row) + p;
    }
    void mergeOutputs() override { calls << QStringLiteral("merge"); }
};
