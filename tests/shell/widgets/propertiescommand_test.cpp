/*
 * Checks PropertiesCommand, which fills a PropertiesDialog from the first selected row of a
 * JobList, or tells the user through a message box when no row is selected. Rows are filled with
 * Toriginalinfo records. The expected fields are maps from each line edit's object name to its
 * text, so every comparison also fixes exactly which line edits the dialog has. Most cases hand
 * the command a showing function that records the fields instead of running the dialog modally;
 * the last case runs the real modal showing through runModal and ends it with the dialog's button.
 */
#include "shell/widgets/propertiescommand.h"

#include "core/joblist.h"
#include "shell/widgets/propertiesdialog.h"
#include "support/fakes.h"

#include "modalrun.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{

using Fields = std::map<QString, QString>;

// Bitrates are given bare; the expected fields show the dialog adding " Kb/s".
const Toriginalinfo kAvi{.sourcePath = QStringLiteral("/videos/a.avi"),
                         .resolution = QStringLiteral("640x480"),
                         .durationText = QStringLiteral("00:01:30"),
                         .unused = {},
                         .videoBitrate = QStringLiteral("1200"),
                         .audioBitrate = QStringLiteral("128"),
                         .videoFormat = QStringLiteral("mpeg4"),
                         .audioFormat = QStringLiteral("mp3"),
                         .sampleRate = QStringLiteral("44100"),
                         .channels = QStringLiteral("2"),
                         .frameRate = QStringLiteral("25.00")};
const Toriginalinfo kMp4{.sourcePath = QStringLiteral("/videos/b.mp4"),
                         .resolution = QStringLiteral("1280x720"),
                         .durationText = QStringLiteral("00:42:07"),
                         .unused = {},
                         .videoBitrate = QStringLiteral("2500"),
                         .audioBitrate = QStringLiteral("192"),
                         .videoFormat = QStringLiteral("h264"),
                         .audioFormat = QStringLiteral("aac"),
                         .sampleRate = QStringLiteral("48000"),
                         .channels = QStringLiteral("6"),
                         .frameRate = QStringLiteral("23.98")};
// Default-constructed, so every fact is an empty string.
const Toriginalinfo kDvdTitle{}; // DVD rows leave the facts empty

const Fields kMp4Fields{
    {"ed_duration", "00:42:07"},   {"ed_videobit", "2500 Kb/s"}, {"ed_videoformat", "h264"},
    {"ed_resolution", "1280x720"}, {"ed_frame", "23.98"},        {"ed_audioformat", "aac"},
    {"ed_audiobit", "192 Kb/s"},   {"ed_sample", "48000"},       {"ed_channels", "6"},
};
const Fields kAviFields{
    {"ed_duration", "00:01:30"},  {"ed_videobit", "1200 Kb/s"}, {"ed_videoformat", "mpeg4"},
    {"ed_resolution", "640x480"}, {"ed_frame", "25.00"},        {"ed_audioformat", "mp3"},
    {"ed_audiobit", "128 Kb/s"},  {"ed_sample", "44100"},       {"ed_channels", "2"},
};
// Only the two bitrate fields are non-empty: the unit is added even to an empty value, giving "
// Kb/s".
const Fields kEmptyFields{
    {"ed_duration", ""},      {"ed_videobit", " Kb/s"}, {"ed_videoformat", ""},
    {"ed_resolution", ""},    {"ed_frame", ""},         {"ed_audioformat", ""},
    {"ed_audiobit", " Kb/s"}, {"ed_sample", ""},        {"ed_channels", ""},
};

Fields fieldsOf(const PropertiesDialog &dialog)
{
    Fields out;
    // Every line edit in the dialog, keyed by object name; a second edit with the same name would
    // overwrite the first.
    for (const QLineEdit *field : dialog.findChildren<QLineEdit *>())
        out[field->objectName()] = field->text();
    return out;
}

class PropertiesCommandTest : public ::testing::Test
{
public:
    void addRows(const std::vector<Toriginalinfo> &infos)
    {
        // The row appendRow returns is used at once to write the whole record into that row's
        // original info.
        for (const Toriginalinfo &info : infos)
            jobs.originalInfo(jobs.appendRow(info.sourcePath)) = info;
    }

    // The command with a stand-in for the modal showing, which records what it shows.
    PropertiesCommand recordingCommand()
    {
        return PropertiesCommand({jobs, boxes, texts, dialog},
                                 [this](PropertiesDialog &shownDialog) {
                                     // The command must show the dialog it was given, not one of
                                     // its own.
                                     EXPECT_EQ(&shownDialog, &dialog);
                                     // Fields are read at the moment of showing.
                                     shown.push_back(fieldsOf(shownDialog));
                                 });
    }

    JobList jobs;
    RecordingBoxes boxes;
    FakeTexts texts;
    PropertiesDialog dialog;
    std::vector<Fields> shown;
};

TEST_F(PropertiesCommandTest, ShowsTheFirstSelectedRow)
{
    struct Case {
        const char *name;
        std::vector<Toriginalinfo> rows;
        std::vector<int> selected;
        Fields expected;
    };
    // Selections are listed in the order they are set; {2, 0} still shows row 0, so the first
    // selected row means the lowest selected row.
    const Case cases[] = {
        {"two rows selected", {kAvi, kMp4, kAvi}, {1, 2}, kMp4Fields},
        {"the first and last selected", {kAvi, kMp4, kMp4}, {2, 0}, kAviFields},
        {"a DVD row: empty facts, the units still shown", {kAvi, kDvdTitle}, {1}, kEmptyFields},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lasts across cases, so rows and recorded showings are cleared; boxes.calls
        // is not cleared, and each case checks that it stays empty.
        jobs.clearRows();
        shown.clear();
        addRows(c.rows);
        for (int row : c.selected)
            jobs.setSelected(row, true);

        // A new command for each case; one click must show exactly once.
        recordingCommand().Properties1Click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front(), c.expected);
        // No message box appears when a row is selected.
        EXPECT_TRUE(boxes.calls.isEmpty());
    }
}

TEST_F(PropertiesCommandTest, WithoutASelectedRowTellsSoAndShowsNoDialog)
{
    struct Case {
        const char *name;
        std::vector<Toriginalinfo> rows;
    };
    const Case cases[] = {{"an empty list", {}}, {"rows, none selected", {kAvi, kMp4}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        jobs.clearRows();
        boxes.calls.clear();
        addRows(c.rows);

        recordingCommand().Properties1Click();
        // The one information box carries the interface string the command loads; FakeTexts
        // renders number n as "string n", so this fixes the number asked for.
        EXPECT_EQ(boxes.calls, QStringList{QStringLiteral("information: string 30")});
        // shown is not cleared between cases; since neither case may show the dialog, it must stay
        // empty throughout.
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(PropertiesCommandTest, AFailedRowShowsWhyAndTheNextRowDoesNot)
{
    addRows({kAvi, kMp4});
    // Row 0's encoder lines are kept in order and come back one per line in the reason.
    jobs.addEncoderLine(0, QStringLiteral("Unknown encoder 'libxvid'"));
    jobs.addEncoderLine(0, QStringLiteral("Error while opening encoder for output stream #0:0"));
    // The exit code together with the Failed state yields the "Exit code 1" line that ends the
    // reason.
    jobs.setExitCode(0, 1);
    jobs.setState(0, JobState::Failed);
    // The failure widgets exist in the dialog from the start, so they can be found before any
    // showing.
    const auto *failure = dialog.findChild<QPlainTextEdit *>(QStringLiteral("ed_failure"));
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("lb_failure"));
    ASSERT_TRUE(failure && label);

    struct Step {
        int row;
        QString reason; // empty: no failure field
    };
    // Each reason is every encoder line followed by a newline, then "Exit code " and the code.
    const Step steps[] = {
        {0, QStringLiteral("Unknown encoder 'libxvid'\n"
                           "Error while opening encoder for output stream #0:0\n"
                           "Exit code 1")},
        {1, QString()},
    };
    // One command serves both steps, so row 1's showing must clear and hide what row 0 put there.
    PropertiesCommand command = recordingCommand();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.row);
        jobs.selectOnly(step.row);
        command.Properties1Click();
        EXPECT_EQ(failure->isVisibleTo(&dialog), !step.reason.isEmpty());
        EXPECT_EQ(label->isVisibleTo(&dialog), !step.reason.isEmpty());
        EXPECT_EQ(failure->toPlainText(), step.reason);
    }
}

TEST_F(PropertiesCommandTest, ShownModallyUntilOkIsPressed)
{
    addRows({kMp4});
    jobs.selectOnly(0);
    // With no showing function, the command uses its default showing, which must be modal.
    PropertiesCommand command({jobs, boxes, texts, dialog});
    runModal(
        dialog, [&] { command.Properties1Click(); },
        [&] {
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(fieldsOf(dialog), kMp4Fields);
            // Button1 must accept the dialog and so end the modal showing.
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button1")),
                              Qt::LeftButton);
        });
    // Accepted, not the Rejected that runModal's guard would leave after five seconds.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
