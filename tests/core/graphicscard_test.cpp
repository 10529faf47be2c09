// The encoder's answer on the graphics card, as the settings and the session read it.
#include "core/graphicscard.h"

#include <gtest/gtest.h>

TEST(GraphicsCard, ReadsTheEncodersAnswer)
{
    const struct {
        const char *what;
        const char *answer;
        const char *device;
        bool h264, hevc;
        const char *why; // how the reason begins; empty when the card encodes something
    } cases[] = {
        {"both work", "device: /dev/dri/renderD128\nh264: works\nhevc: works\n",
         "/dev/dri/renderD128", true, true, ""},
        {"H.264 only", "device: /dev/dri/renderD129\nh264: works\nhevc: refused: no entrypoint\n",
         "/dev/dri/renderD129", true, false, ""},
        {"no render node", "device: none\nh264: no device: none here\nhevc: no device: none here\n",
         "", false, false, "no device"},
        {"no driver", "device: /dev/dri/renderD128\nh264: no driver: vaInitialize failed\nhevc: "
                      "no driver: vaInitialize failed\n",
         "/dev/dri/renderD128", false, false, "no driver"},
        {"an encoder too old to answer", "", "", false, false, "no answer"},
        {"a device path with a blank is not used", "device: /dev/a b\nh264: works\nhevc: works\n",
         "", false, false, "no device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const GraphicsCard card = GraphicsCard::fromAnswer(c.answer);
        EXPECT_EQ(card.device, QString::fromLatin1(c.device));
        EXPECT_EQ(card.h264, c.h264);
        EXPECT_EQ(card.hevc, c.hevc);
        if (*c.why)
            EXPECT_TRUE(card.why.startsWith(QString::fromLatin1(c.why))) << card.why.toStdString();
        else
            EXPECT_TRUE(card.why.isEmpty());
    }
    // Which device a conversion gets: the card's, for a codec it encodes.
    const GraphicsCard card = GraphicsCard::fromAnswer(
        "device: /dev/dri/renderD128\nh264: works\nhevc: refused: no entrypoint\n");
    EXPECT_EQ(card.deviceFor(QStringLiteral("-vcodec libx264 -crf 23")),
              QStringLiteral("/dev/dri/renderD128"));
    EXPECT_EQ(card.deviceFor(QStringLiteral("-vcodec mpeg4 -vcodec h264")),
              QStringLiteral("/dev/dri/renderD128")); // the last codec counts
    EXPECT_TRUE(card.deviceFor(QStringLiteral("-vcodec libx265")).isEmpty());
    EXPECT_TRUE(card.deviceFor(QStringLiteral("-vcodec libx264 -vcodec copy")).isEmpty());
    EXPECT_TRUE(card.deviceFor(QStringLiteral("-acodec aac")).isEmpty());
    // A DVD row's name is one word of the options, whatever it says.
    EXPECT_TRUE(
        card.deviceFor(QStringLiteral("-vcodec libx265 -title \"x -vcodec libx264\"")).isEmpty());
}
