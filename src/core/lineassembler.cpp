#include "core/lineassembler.h"

#include <utility>

namespace
{
constexpr char32_t kNul = 0;
constexpr char32_t kBel = 7;
constexpr char32_t kBackspace = 8;
constexpr char32_t kTab = 9;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kCarriageReturn = 13;
constexpr int kTabWidth = 8;

// The bytes at the end that the decoder would keep for a character the next piece
// completes: a lead byte followed by fewer continuation bytes than it announces. Such a
// start before them is taken too, as the decoder cannot tell it from a broken one
// without the byte after it.
qsizetype unfinishedTail(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    for (;;) {
        qsizetype start = 0;
        for (qsizetype back = 1; back <= 3 && back <= end; ++back) {
            const auto c = static_cast<unsigned char>(bytes[end - back]);
            if ((c & 0xc0) == 0x80)
                continue;
            const qsizetype length = c >= 0xc2 && c <= 0xdf   ? 2
                                     : c >= 0xe0 && c <= 0xef ? 3
                                     : c >= 0xf0 && c <= 0xf4 ? 4
                                                              : 0;
            start = back < length ? back : 0;
            break;
        }
        if (start == 0)
            return bytes.size() - end;
        end -= start;
    }
}

} // namespace

LineAssembler::LineAssembler(LineHandler onLine, LineHandler onCompleted)
    : m_onLine(std::move(onLine)), m_onCompleted(std::move(onCompleted))
{
}

void LineAssembler::finish()
{
    if (m_line.empty())
        return;
    const QString line = currentLine();
    m_line.clear();
    m_cursor = 0;
    if (m_onCompleted)
        m_onCompleted(line);
}

void LineAssembler::feed(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    // A character cut off at the end waits for the next piece here, not in the decoder:
    // Qt's decoder loses the byte after a cut-off character that turns out broken.
    m_cutOff.append(piece);
    const qsizetype whole = m_cutOff.size() - unfinishedTail(m_cutOff);
    const QString text = m_decoder.decode(QByteArrayView(m_cutOff).first(whole));
    m_cutOff.remove(0, whole);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (c) {
        case kNul:
        case kBel:
            write(U' ');
            break;
        case kBackspace:
            if (m_cursor > 0)
                --m_cursor;
            break;
        case kTab:
            for (int k = 0; k < kTabWidth; ++k)
                write(U' ');
            break;
        case kLineFeed: {
            const QString line = currentLine();
            m_line.clear();
            m_cursor = 0;
            if (m_onLine)
                m_onLine(line);
            if (m_onCompleted)
                m_onCompleted(line);
            break;
        }
        case kCarriageReturn:
            m_cursor = 0;
            break;
        default:
            write(c);
            break;
        }
    }
    if (m_onLine)
        m_onLine(currentLine());
}

QString LineAssembler::currentLine() const
{
    return QString::fromUcs4(m_line.data(), static_cast<qsizetype>(m_line.size()));
}

void LineAssembler::write(char32_t c)
{
    if (m_cursor < m_line.size())
        m_line[m_cursor] = c;
    else
        m_line.push_back(c);
    ++m_cursor;
}
