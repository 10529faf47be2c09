/*
 * Turns skin JSON into a `SkinDef`: `parseSkin` checks the format tag, reads the named palette,
 * then each form and its objects, and `readSkinFile` loads the file and hands its bytes to
 * `parseSkin`. A file-local `Reader` carries the palette and the first error message across the
 * per-object helpers, so colours resolve by palette name before plain colour strings. Parsing
 * stops at the first problem and yields no skin, only the reason. `FormDef::find` and
 * `SkinDef::form` are the lookups both the parser and the engine use afterwards.
 */
#include "shell/skin/skindefinition.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace skin
{

// Linear search returning the first object with that name; `parseSkin` rejects duplicate names
// within a form, so the match is unique for parsed skins.
const ObjectDef *FormDef::find(const QString &name) const
{
    for (const ObjectDef &o : objects)
        if (o.name == name)
            return &o;
    return nullptr;
}

// Linear search over the forms; duplicate form names are not rejected, so with two of the same
// name the first one is returned.
const FormDef *SkinDef::form(const QString &name) const
{
    for (const FormDef &f : forms)
        if (f.name == name)
            return &f;
    return nullptr;
}

namespace
{

// Shared state for reading one skin: the palette, filled before any object is read, and the first
// failure reason.
struct Reader {
    QHash<QString, QColor> palette;
    QString error;

    // Keeps only the first reason, so a later, derived failure cannot hide the one that caused it;
    // always returns false so callers can `return fail(...)`.
    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    // Accepts exactly four JSON numbers as x, y, width, height; width and height must each lie in
    // 0..10000, so a zero-sized rectangle is allowed.
    std::optional<QRect> rect(const QJsonValue &v, const QString &where)
    {
        const QJsonArray a = v.toArray();
        if (a.size() != 4) {
            fail(where + QStringLiteral(": a rectangle needs four numbers"));
            return std::nullopt;
        }
        for (const QJsonValue &n : a)
            if (!n.isDouble()) {
                fail(where + QStringLiteral(": a rectangle needs four numbers"));
                return std::nullopt;
            }
        const QRect r(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        if (r.width() < 0 || r.height() < 0 || r.width() > 10000 || r.height() > 10000) {
            fail(where + QStringLiteral(": a rectangle has an impossible size"));
            return std::nullopt;
        }
        return r;
    }

    // A missing or null value gives an invalid QColor without an error, which callers read as "not
    // set". A palette name wins over the colour syntax. A bad colour only records the failure and
    // still returns, so `object` checks `error` at its end.
    QColor color(const QJsonValue &v, const QString &where)
    {
        if (v.isUndefined() || v.isNull())
            return {};
        const QString s = v.toString();
        if (palette.contains(s))
            return palette.value(s);
        const QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(where + QStringLiteral(": \"%1\" is not a colour").arg(s));
        return c;
    }

    // Unknown words are ignored, and a missing axis gets its default: "right" gives right and
    // vertical-centre, "top" gives left and top, an empty string gives left and vertical-centre.
    // "center" sets both axes, so nothing is added to it.
    static Qt::Alignment alignment(const QString &s)
    {
        Qt::Alignment a;
        for (const QString &part : s.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("left"))
                a |= Qt::AlignLeft;
            else if (part == QLatin1String("right"))
                a |= Qt::AlignRight;
            else if (part == QLatin1String("center"))
                a |= Qt::AlignCenter;
            else if (part == QLatin1String("top"))
                a |= Qt::AlignTop;
            else if (part == QLatin1String("bottom"))
                a |= Qt::AlignBottom;
            else if (part == QLatin1String("vcenter"))
                a |= Qt::AlignVCenter;
        }
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        if (!(a & Qt::AlignHorizontal_Mask))
            a |= Qt::AlignLeft;
        return a;
    }

    // Fills `d` from one object entry; `form` is used only to prefix error messages as
    // "form/name".
    bool object(const QJsonObject &o, const QString &form, ObjectDef &d)
    {
        static const QHash<QString, ObjectKind> kinds = {
            {QStringLiteral("text"), ObjectKind::Text},     {QStringLiteral("button"), ObjectKind::Button},
            {QStringLiteral("image"), ObjectKind::Image},   {QStringLiteral("bar"), ObjectKind::Bar},
            {QStringLiteral("slider"), ObjectKind::Slider}, {QStringLiteral("panel"), ObjectKind::Panel},
            {QStringLiteral("region"), ObjectKind::Region}};
        d.name = o.value(QStringLiteral("name")).toString();
        const QString where = form + QLatin1Char('/') + d.name;
        if (d.name.isEmpty())
            return fail(form + QStringLiteral(": an object without a name"));
        const QString kind = o.value(QStringLiteral("kind")).toString();
        if (!kinds.contains(kind))
            return fail(where + QStringLiteral(": unknown kind \"%1\"").arg(kind));
        d.kind = kinds.value(kind);
        // A missing or malformed rectangle fails the object, because `rect` needs four numbers.
        const auto r = rect(o.value(QStringLiteral("rect")), where);
        if (!r)
            return false;
        d.rect = *r;
        d.parent = o.value(QStringLiteral("parent")).toString();
        d.visible = o.value(QStringLiteral("visible")).toBool(true);
        // "caption" takes precedence over "text" when both keys are present; either fills the same
        // field.
        d.text = o.value(o.contains(QStringLiteral("caption")) ? QStringLiteral("caption")
                                                                 : QStringLiteral("text"))
                     .toString();
        // Optional; when absent `captionRect` stays an empty QRect, which the engine reads as "the
        // whole object".
        if (o.contains(QStringLiteral("captionRect"))) {
            const auto c = rect(o.value(QStringLiteral("captionRect")), where);
            if (!c)
                return false;
            d.captionRect = *c;
        }
        d.hasFace = o.value(QStringLiteral("face")).isObject();
        d.picture = o.value(QStringLiteral("picture")).toString();
        d.frame = o.value(QStringLiteral("frame")).toString();
        d.role = o.value(QStringLiteral("role")).toString();
        d.value = o.value(QStringLiteral("value")).toString();
        // An empty role is allowed; any other role must be one of the four known words.
        if (!d.role.isEmpty() && d.role != QLatin1String("button") &&
            d.role != QLatin1String("popup") && d.role != QLatin1String("none") &&
            d.role != QLatin1String("progress"))
            return fail(where + QStringLiteral(": unknown role \"%1\"").arg(d.role));
        const QJsonObject font = o.value(QStringLiteral("font")).toObject();
        // Font size defaults to 12 and is forced into 6..72, so for example 200 becomes 72 and 0
        // becomes 6.
        d.fontSize = std::clamp(font.value(QStringLiteral("size")).toInt(12), 6, 72);
        d.bold = font.value(QStringLiteral("bold")).toBool(false);
        d.color = color(o.value(QStringLiteral("color")), where);
        d.fill = color(o.value(QStringLiteral("fill")), where);
        d.border = color(o.value(QStringLiteral("border")), where);
        d.track = color(o.value(QStringLiteral("track")), where);
        d.thumb = color(o.value(QStringLiteral("thumb")), where);
        // Radius defaults to 0 and is forced into 0..100; the painter also limits it to half the
        // shorter side.
        d.radius = std::clamp(o.value(QStringLiteral("radius")).toInt(0), 0, 100);
        d.align = alignment(o.value(QStringLiteral("align")).toString());
        const QString elide = o.value(QStringLiteral("elide")).toString();
        // Any value other than the three known words, including a missing one, means no eliding.
        d.elide = elide == QLatin1String("right")    ? Qt::ElideRight
                  : elide == QLatin1String("middle") ? Qt::ElideMiddle
                  : elide == QLatin1String("left")   ? Qt::ElideLeft
                                                     : Qt::ElideNone;
        d.wrap = o.value(QStringLiteral("wrap")).toBool(false);
        // An object without a text colour gets a fixed default, so drawn text never uses an
        // invalid pen.
        if (!d.color.isValid())
            d.color = QColor(0x1f, 0x23, 0x28);
        // The colour reads above may have recorded a failure without returning, so the result
        // comes from `error`, not just from reaching this point.
        return error.isEmpty();
    }
};

} // namespace

std::optional<SkinDef> parseSkin(const QByteArray &json, QString *error)
{
    Reader reader;
    // Writes the reason only when the caller passed somewhere to put it; every failure path
    // returns through this.
    const auto failed = [&](const QString &why) -> std::optional<SkinDef> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A parse error gives a null document; the message carries Qt's reason and the byte offset.
    if (doc.isNull())
        return failed(QStringLiteral("not a skin file: %1 at offset %2")
                          .arg(parseError.errorString())
                          .arg(parseError.offset));
    const QJsonObject root = doc.object();
    // Anything without the expected format tag, including valid JSON of another kind, is refused.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String("marlo-skin"))
        return failed(QStringLiteral("not a skin file: no \"format\": \"marlo-skin\""));
    const QJsonObject palette = root.value(QStringLiteral("palette")).toObject();
    // Palette entries are checked before any form, so objects can refer to them by name; one bad
    // entry fails the whole skin.
    for (auto it = palette.begin(); it != palette.end(); ++it) {
        const QColor c = QColor::fromString(it.value().toString());
        if (!c.isValid())
            return failed(QStringLiteral("palette: \"%1\" is not a colour").arg(it.key()));
        reader.palette.insert(it.key(), c);
    }
    SkinDef skin;
    skin.defaultForm = root.value(QStringLiteral("defaultForm")).toString();
    skin.font = root.value(QStringLiteral("font")).toString(QStringLiteral("DejaVu Sans"));
    for (const QJsonValue &fv : root.value(QStringLiteral("forms")).toArray()) {
        const QJsonObject f = fv.toObject();
        FormDef form;
        form.name = f.value(QStringLiteral("name")).toString();
        if (form.name.isEmpty())
            return failed(QStringLiteral("a form without a name"));
        const int w = f.value(QStringLiteral("width")).toInt();
        const int h = f.value(QStringLiteral("height")).toInt();
        // Form sizes must be 1..10000 in each direction, unlike object rectangles, which may be
        // empty.
        if (w <= 0 || h <= 0 || w > 10000 || h > 10000)
            return failed(form.name + QStringLiteral(": impossible size"));
        form.size = QSize(w, h);
        form.background = f.value(QStringLiteral("background")).toString();
        // Without "dragArea" the form keeps an empty rectangle, so no part of it drags the window.
        if (f.contains(QStringLiteral("dragArea"))) {
            const auto r = reader.rect(f.value(QStringLiteral("dragArea")), form.name);
            if (!r)
                return failed(reader.error);
            form.dragArea = *r;
        }
        for (const QJsonValue &ov : f.value(QStringLiteral("objects")).toArray()) {
            ObjectDef d;
            if (!reader.object(ov.toObject(), form.name, d))
                return failed(reader.error);
            // The check runs before `push_back`, so `find` sees only earlier objects and the
            // second of two same-named objects is the one reported.
            if (form.find(d.name))
                return failed(form.name + QStringLiteral(": two objects named \"%1\"").arg(d.name));
            form.objects.push_back(d);
        }
        // Parents are checked only after all objects are read, so a child may be listed before its
        // parent; only existence is checked here.
        for (const ObjectDef &d : form.objects)
            if (!d.parent.isEmpty() && !form.find(d.parent))
                return failed(form.name + QLatin1Char('/') + d.name +
                              QStringLiteral(": no parent \"%1\"").arg(d.parent));
        skin.forms.push_back(std::move(form));
    }
    if (skin.forms.empty())
        return failed(QStringLiteral("the skin has no forms"));
    // Without "defaultForm" the first form listed is the default.
    if (skin.defaultForm.isEmpty())
        skin.defaultForm = skin.forms.front().name;
    if (!skin.form(skin.defaultForm))
        return failed(QStringLiteral("no default form \"%1\"").arg(skin.defaultForm));
    return skin;
}

std::optional<SkinDef> readSkinFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // A skin file is a few kilobytes; anything huge is not one.
    if (file.size() > 4 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1 is too large for a skin file").arg(path);
        return std::nullopt;
    }
    // The size check above runs before `readAll`, so an oversized file is never loaded into
    // memory.
    return parseSkin(file.readAll(), error);
}

} // namespace skin
