#pragma once

// A disc's title sets listed by the program's own listing into a job list, as Add DVD lists
// them: for tests that check the rows or convert them.

#include "core/joblist.h"
#include "dvd/dvdtables.h"
#include "dvd/titlelisting.h"
#include "support/fakes.h"

#include <QString>

#include <initializer_list>
#include <memory>

struct ListedDisc {
    // root: the folder holding VIDEO_TS, or an image; chapters: the chapter view.
    ListedDisc(const QString &root, std::initializer_list<int> titleSets, bool chapters)
    {
        tables.titleView = !chapters;
        for (int titleSet : titleSets) {
            tables.ifoFiles.push_back({});
            listing.readIfo(
                root +
                QStringLiteral("/VIDEO_TS/VTS_%1_0.IFO").arg(titleSet, 2, 10, QLatin1Char('0')));
        }
    }

    JobList jobs;
    DvdTables tables;
    FakeTexts texts;
    std::unique_ptr<IfoSource> reader = makeIfoReader();
    TitleListing listing{{.jobs = jobs,
                          .tables = tables,
                          .texts = texts,
                          .reader = *reader,
                          .setEstimateRow = {},
                          .outputSize = {}}};
};
