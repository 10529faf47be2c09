// The command line of a batch: what is an option, what is a path, what is refused.
#include "core/batchrequest.h"

#include <gtest/gtest.h>

TEST(BatchRequest, ReadsOptionsAndPaths)
{
    // Each case gives an argument list and what wanted() and parse() should make of it. A profile
    // of -1 and an empty output are what the passing cases expect when the option is not given.
    struct Case {
        QStringList arguments;
        bool wanted;
        int profile;
        QString output;
        QStringList paths;
        QString error; // a part of it; empty: none
    };
    // Order matters: in the second case "--" comes before "--batch", which turns "--batch" into a
    // path, so wanted() is false. Options may come before or after "--batch", in both the "--opt
    // value" and the "--opt=value" form.
    const QList<Case> cases = {
        // Without --batch or --help the window opens with the paths.
        {{QStringLiteral("a.mp4")}, false, -1, {}, {QStringLiteral("a.mp4")}, {}},
        {{QStringLiteral("--"), QStringLiteral("--batch")}, false, -1, {}, {}, {}},
        {{QStringLiteral("--batch"), QStringLiteral("--profile"), QStringLiteral("133"),
          QStringLiteral("--output"), QStringLiteral("out dir"), QStringLiteral("a b.mp4")},
         true, 133, QStringLiteral("out dir"), {QStringLiteral("a b.mp4")}, {}},
        {{QStringLiteral("--profile=7"), QStringLiteral("--output=o"), QStringLiteral("--batch"),
          QStringLiteral("x")},
         true, 7, QStringLiteral("o"), {QStringLiteral("x")}, {}},
        // After "--" everything is a path, a leading dash too; "-" alone is a path.
        {{QStringLiteral("--batch"), QStringLiteral("--"), QStringLiteral("-dash.avi"),
          QStringLiteral("--help")},
         true, -1, {}, {QStringLiteral("-dash.avi"), QStringLiteral("--help")}, {}},
        {{QStringLiteral("--batch"), QStringLiteral("-")}, true, -1, {}, {QStringLiteral("-")}, {}},
        {{QStringLiteral("--batch")}, true, -1, {}, {}, QStringLiteral("needs files")},
        {{QStringLiteral("--batch"), QStringLiteral("--profile"), QStringLiteral("0"),
          QStringLiteral("x")},
         true, -1, {}, {}, QStringLiteral("profile number")},
        {{QStringLiteral("--batch"), QStringLiteral("x"), QStringLiteral("--profile")},
         true, -1, {}, {}, QStringLiteral("profile number")},
        {{QStringLiteral("--batch"), QStringLiteral("--output=")}, true, -1, {}, {},
         QStringLiteral("needs a folder")},
        {{QStringLiteral("--batch"), QStringLiteral("-x"), QStringLiteral("a")}, true, -1, {}, {},
         QStringLiteral("unknown option \"-x\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // wanted() is checked for every case. parse() is only run for the cases that want a batch,
        // so the first two cases test wanted() alone.
        EXPECT_EQ(BatchRequest::wanted(c.arguments), c.wanted);
        if (!c.wanted)
            continue;
        const BatchRequest r = BatchRequest::parse(c.arguments);
        if (!c.error.isEmpty()) {
            // The error is matched on a part of its text. Once a case expects an error, its other
            // fields are not compared.
            EXPECT_TRUE(r.error.contains(c.error)) << r.error.toStdString();
            continue;
        }
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.profile, c.profile);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.paths, c.paths);
    }
    // The short "-h" is checked outside the table because Case has no field for help.
    EXPECT_TRUE(BatchRequest::parse({QStringLiteral("-h")}).help);
}
