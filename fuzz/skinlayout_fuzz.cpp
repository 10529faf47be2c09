// The skin layout file Skin.ini of the program folder, which a user may edit.
#include "core/edition.h"
#include "core/textlookup.h"
#include "scratchfolder.h"
#include "shell/skinlayout.h"

#include <cstdint>
#include <cstdlib>

namespace
{

class DefaultTexts : public TextLookup
{
public:
    QString LookUpText(const QString &, const QString &, const QString &def) const override
    {
        return def;
    }
    QString LoadInterfaceString(int) override { return QString(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScratchFolder::write(QStringLiteral("Skin.ini"), data, size);
    const SkinLayout layout(ScratchFolder::path());
    Edition edition;
    edition.setExeFileName(QStringLiteral("marlo-video-converter"));
    DefaultTexts texts;

    // The file exists, so there is always a plan, whatever it says.
    if (!layout.plan(edition, texts))
        std::abort();
    // Values other parts read straight from the file.
    (void)layout.LayoutInt(QStringLiteral("help"), QStringLiteral("left"), 6);
    (void)layout.LayoutInt(QStringLiteral("convert"), QStringLiteral("pos"), 263);
    (void)layout.LayoutText(QStringLiteral("help"), QStringLiteral("url"), QString());
    return 0;
}
