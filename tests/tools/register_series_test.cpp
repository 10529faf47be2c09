// Every title and chapter of a disc laid out as series and feature discs are converts its own
// pictures and sound, whole: the rows as the listing makes them, their DVD input text as the
// queue writes it, converted by register.dat and measured in the output.
#include "tools/toolsupport.h"

#include "core/commandline.h"
#include "core/joblist.h"
#include "core/textlookup.h"
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"

#include "support/disclisting.h"
#include "support/discpatch.h"
#include "support/testenv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace toolsupport;

namespace
{

struct Listed {
    QString caption;
    std::string input;
    int duration;
};

std::vector<Listed> listedRows(const QString &root, bool chapters)
{
    const ListedDisc disc(root, {1, 2}, chapters);
    std::vector<Listed> rows;
    for (int row = 0; row < disc.jobs.rowCount(); ++row) {
        const TConvertInfo &info = disc.jobs.convertInfos()[size_t(row)];
        rows.push_back({disc.jobs.caption(row).trimmed(),
                        dvdInputText(info, disc.jobs.dvdRanges()[size_t(row)]).toStdString(),
                        int(info.duration)});
    }
    return rows;
}

double convertedSeconds(const std::string &input, const std::string &output, double *tone)
{
    const auto run =
        runTool("register.dat", {"-y", "-i", input, "-b", "400000", "-ab", "96000", "-ac", "2",
                                 "-s", "176x144", "-ar", "44100", "-sn", output});
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto media = inspectMedia(output);
    EXPECT_TRUE(media);
    *tone = toneFrequency(output);
    return media ? media->durationSeconds : -1;
}

} // namespace

TEST(RegisterSeriesDisc, EveryTitleAndChapterConvertsItsOwnPictureAndSound)
{
    const QString root = testenv::fixtureDir() + QStringLiteral("/series_dvd");
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/.done")));
    // The tones the fixture gives each title: three episodes, the title with an intro cell
    // and the feature of the second title set.
    const std::map<QString, double> toneOfTitle = {{QStringLiteral("Title_01"), 440},
                                                   {QStringLiteral("Title_02"), 550},
                                                   {QStringLiteral("Title_03"), 660},
                                                   {QStringLiteral("Title_04"), 990},
                                                   {QStringLiteral("Title_05"), 770}};
    const std::map<QString, double> lengthOfTitle = {{QStringLiteral("Title_01"), 10},
                                                     {QStringLiteral("Title_02"), 10},
                                                     {QStringLiteral("Title_03"), 10},
                                                     {QStringLiteral("Title_04"), 9},
                                                     {QStringLiteral("Title_05"), 18}};
    TempDir dir;
    int converted = 0;
    for (bool chapters : {false, true}) {
        const std::vector<Listed> rows = listedRows(root, chapters);
        ASSERT_EQ(rows.size(), chapters ? 16u : 5u);
        QString title;
        double chapterSum = 0;
        for (const Listed &row : rows) {
            const bool isTitle = row.caption.startsWith(QStringLiteral("Title_"));
            if (isTitle) {
                title = row.caption;
                chapterSum = 0;
            }
            // In the chapter view the titles were converted in the title view already.
            if (chapters && isTitle)
                continue;
            SCOPED_TRACE(title.toStdString() + " " + row.caption.toStdString() + " " + row.input);
            double tone = 0;
            const double seconds =
                convertedSeconds(row.input, dir.file(std::to_string(++converted) + ".mp4"), &tone);
            EXPECT_NEAR(tone, toneOfTitle.at(title), toneOfTitle.at(title) * 0.05);
            EXPECT_NEAR(seconds, row.duration, 1.0);
            if (isTitle)
                EXPECT_NEAR(seconds, lengthOfTitle.at(title), 1.0);
            chapterSum += seconds;
        }
        if (chapters)
            EXPECT_NEAR(chapterSum, 18, 1.5) << "the feature's chapters make the feature";
    }
}

// A title whose cells are played out of sector order (its second half lies first on the
// disc): its row ends in a sector before its first, and the whole title still converts.
TEST(RegisterSeriesDisc, ATitlePlayedOutOfSectorOrderConvertsWhole)
{
    TempDir dir;
    ASSERT_TRUE(discpatch::copyWithCellsSwapped(
        QFile::encodeName(testenv::fixtureDir() + QStringLiteral("/series_dvd")).toStdString(),
        dir.path(), 1, 0));
    const std::vector<Listed> rows = listedRows(QString::fromStdString(dir.path()), false);
    ASSERT_FALSE(rows.empty());
    const Listed &first = rows.front();
    EXPECT_EQ(first.caption, QStringLiteral("Title_01"));
    // vts://01*B*E*... with E < B: the chain decides.
    const auto input = first.input.substr(9);
    const long long begin = std::stoll(input);
    const long long end = std::stoll(input.substr(input.find('*') + 1));
    EXPECT_GT(begin, end) << first.input;
    double tone = 0;
    EXPECT_NEAR(convertedSeconds(first.input, dir.file("swapped.mp4"), &tone), 10, 1.0);
    EXPECT_NEAR(tone, 440, 440 * 0.05);
}
