/*
 * Checks that JobListModel mirrors a JobList as a Qt item model. Rows and cells follow edits made
 * to the list, and the caption column's check box writes through to the list. The status column
 * (4) gives tool tips for failed rows and for encoder notes, and custom roles expose each row's
 * state and progress. The model only observes the list: every change in these tests is made on the
 * JobList, and the model's answers and signals are checked against it.
 */
#include "shell/joblistmodel.h"

#include "core/joblist.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace
{

struct ModelFixture : ::testing::Test {
    JobList jobs;
    // Declared after jobs, so the list exists when the model is built from it and is destroyed
    // after the model.
    JobListModel model{jobs};
    // Fails the test on any change announced out of order or any inconsistent answer.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Reads one cell's display role as text.
    QString text(int row, int column) const { return model.index(row, column).data().toString(); }
};

} // namespace

TEST_F(ModelFixture, FollowsEveryChangeOfTheJobList)
{
    for (const char *caption : {"a", "b", "c"})
        jobs.appendRow(QString::fromLatin1(caption));
    ASSERT_EQ(model.rowCount(), 3);
    // The size lands in view column 1 and the status in column 4, as the checks below read them.
    jobs.setCell(1, JobList::SizeColumn, QStringLiteral("320x240"));
    jobs.setStatus(2, QStringLiteral("42.00%"));
    EXPECT_EQ(text(1, 1), QStringLiteral("320x240"));
    EXPECT_EQ(text(2, 4), QStringLiteral("42.00%"));

    // Removing row 0 moves the old row 1 up with its cells intact.
    jobs.removeRow(0);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(0, 0), QStringLiteral("b"));
    EXPECT_EQ(text(0, 1), QStringLiteral("320x240"));

    // The captions of the chapter view start with blanks; they are shown as they are.
    jobs.appendRow(QStringLiteral("  Chapter_1"));
    EXPECT_EQ(text(2, 0), QStringLiteral("  Chapter_1"));

    jobs.clearRows();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ModelFixture, CheckMarksGoBackToTheJobList)
{
    jobs.appendRow(QStringLiteral("a"));
    const QModelIndex caption = model.index(0, 0);
    EXPECT_TRUE(model.flags(caption) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(caption.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    // Unchecking through the model changes the list itself.
    ASSERT_TRUE(model.setData(caption, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(jobs.isChecked(0));
    // Anything other than the caption's check state is refused.
    EXPECT_FALSE(model.setData(model.index(0, 4), QStringLiteral("x"), Qt::EditRole));
    // A change made on the list side is read back through the model.
    jobs.setChecked(0, true);
    EXPECT_EQ(caption.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
}

TEST_F(ModelFixture, AFailedRowTellsWhyInItsStatusCell)
{
    jobs.appendRow(QStringLiteral("broken"));
    jobs.appendRow(QStringLiteral("good"));
    for (int row : {0, 1}) {
        jobs.addEncoderLine(row, QStringLiteral("broken.avi: Invalid data found"));
        // Both rows get the same encoder line; only row 0 also gets exit code 1 and the Failed
        // state.
        jobs.setExitCode(row, row == 0 ? 1 : 0);
    }
    jobs.setState(0, JobState::Failed);
    jobs.setStatus(0, QStringLiteral("Failed"));
    const QString why = model.index(0, 4).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(why.contains(QStringLiteral("Invalid data found")));
    EXPECT_TRUE(why.contains(QStringLiteral("Exit code 1")));
    // The good row has no tool tip despite its encoder line, and the caption column has none at
    // all.
    EXPECT_FALSE(model.index(1, 4).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
}

// A converted row tells what the encoder noted on the way (the graphics card that could not
// be used, a size made to suit the codec); ffmpeg's own lines are not notes.
TEST_F(ModelFixture, AConvertedRowTellsTheEncodersNotes)
{
    jobs.appendRow(QStringLiteral("noted"));
    jobs.appendRow(QStringLiteral("plain"));
    jobs.addEncoderLine(0, QStringLiteral("register.dat: note: the graphics card could not encode "
                                          "this, so it was converted in software; no driver: "
                                          "no VA display found for device /dev/dri/renderD128"));
    jobs.addEncoderLine(0, QStringLiteral("[mp4 @ 0x1] a warning of ffmpeg's"));
    jobs.addEncoderLine(1, QStringLiteral("[mp4 @ 0x1] a warning of ffmpeg's"));
    for (int row : {0, 1}) {
        jobs.setExitCode(row, 0);
        jobs.setState(row, JobState::Done);
    }
    // The file prefix before "note:" is dropped from the tool tip.
    const QString notes = model.index(0, 4).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(notes.startsWith(QStringLiteral("note: the graphics card could not encode")))
        << notes.toStdString();
    // A tool tip does not wrap: the long note comes in lines, every word kept.
    EXPECT_TRUE(notes.contains(QLatin1Char('\n')));
    for (const QString &line : notes.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 90) << line.toStdString();
    // Joining the lines with spaces gives back the note exactly, so wrapping only turns spaces
    // into line breaks.
    EXPECT_EQ(QString(notes).replace(QLatin1Char('\n'), QLatin1Char(' ')),
              QStringLiteral("note: the graphics card could not encode this, so it was converted "
                             "in software; no driver: no VA display found for device "
                             "/dev/dri/renderD128"));
    EXPECT_FALSE(notes.contains(QStringLiteral("ffmpeg's")));
    EXPECT_FALSE(model.index(1, 4).data(Qt::ToolTipRole).isValid());
}

// The view reads a row's run from the job through roles, and each change of state or
// progress reaches it as a change of the row.
TEST_F(ModelFixture, StateAndProgressAreRolesOfEveryCell)
{
    jobs.appendRow(QStringLiteral("clip"));
    int changes = 0;
    // Each dataChanged must cover row 0 up to the last column, that is, the whole row.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         EXPECT_EQ(from.row(), 0);
                         EXPECT_EQ(to.column(), JobListModel::ColumnCount - 1);
                         ++changes;
                     });
    const QModelIndex status = model.index(0, 4);
    EXPECT_EQ(JobState(status.data(JobListModel::StateRole).toInt()), JobState::Idle);
    // Before any progress arrives, the progress role reads below zero.
    EXPECT_LT(status.data(JobListModel::ProgressRole).toDouble(), 0);
    jobs.setState(0, JobState::Running);
    jobs.setProgress(0, 12.345);
    EXPECT_EQ(JobState(model.index(0, 0).data(JobListModel::StateRole).toInt()),
              JobState::Running);
    EXPECT_NEAR(status.data(JobListModel::ProgressRole).toDouble(), 12.345, 1e-9);
    // Shown as the progress rounded to two decimals plus a percent sign: 12.345 becomes "12.35%".
    EXPECT_EQ(status.data().toString(), QStringLiteral("12.35%")) << "shown, not kept as text";
    jobs.setState(0, JobState::Done);
    // Once done, the cell shows Finish instead of a percentage.
    EXPECT_EQ(status.data().toString(), QStringLiteral("Finish"));
    // Running, the progress and Done make three row changes.
    EXPECT_EQ(changes, 3);
}

TEST_F(ModelFixture, HeaderCaptionsCanBeReplaced)
{
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
    EXPECT_TRUE(model.setHeaderData(4, Qt::Horizontal, QStringLiteral("Zustand")));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Zustand"));
    // Section 5 is past the last column, so the call is refused.
    EXPECT_FALSE(model.setHeaderData(5, Qt::Horizontal, QStringLiteral("x")));
}
