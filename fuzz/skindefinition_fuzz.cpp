// The skin file skn.skn of the program folder, which a user may replace.
#include "scratchfolder.h"
#include "shell/skin/skindefinition.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ScratchFolder::write(QStringLiteral("skn.skn"), data, size);
    QString error;
    const std::optional<skin::SkinDef> skin = skin::readSkinFile(path, &error);
    if (!skin) {
        // A refused file always says why.
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // What the engine relies on when it builds the windows from an accepted file.
    if (skin->forms.empty() || !skin->form(skin->defaultForm))
        std::abort();
    for (const skin::FormDef &form : skin->forms) {
        if (form.size.isEmpty() || form.size.width() > 10000 || form.size.height() > 10000)
            std::abort();
        QSet<QString> names;
        for (const skin::ObjectDef &object : form.objects) {
            if (object.name.isEmpty() || names.contains(object.name))
                std::abort();
            names.insert(object.name);
            if (object.rect.width() < 0 || object.rect.height() < 0)
                std::abort();
        }
        for (const skin::ObjectDef &object : form.objects) {
            if (!object.parent.isEmpty() && !form.find(object.parent))
                std::abort();
        }
    }
    return 0;
}
