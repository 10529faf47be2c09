/*
 * Turns ffmpeg's progress output, key=value lines closed by a "progress" line, into snapshots, and
 * renders each snapshot as one status line. feed accepts pieces cut anywhere, hands each complete
 * line to takeLine, and keeps an unfinished tail in m_pending for the next call. takeLine fills
 * m_current key by key. The progress line pushes a copy of it and resets it, so one snapshot comes
 * out per block and any key a block lacks starts from its default.
 */
#include "common/progressformatter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tools
{

namespace
{

std::string trimmed(const std::string &text)
{
    // Strips spaces, tabs and carriage returns, so CR LF endings and padding do not spoil a key or
    // value; an all-blank string gives an empty one.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// "N/A", "inf", "nan" and empty values give nothing.
std::optional<double> number(const std::string &text)
{
    const std::string value = trimmed(text);
    if (value.empty() || value == "N/A")
        return std::nullopt;
    char *end = nullptr;
    // strtod reads a numeric prefix, so "12.5x" gives 12.5; text with no leading number leaves end
    // at the start, and "inf" or "nan" parse but fail the finiteness test.
    const double parsed = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

// A figure too large for a count is clamped: the cast alone would be undefined.
long long count(double figure)
{
    // 2^63 is exact as a double while LLONG_MAX is not, so >= catches every value the cast cannot
    // hold; -2^63 itself fits LLONG_MIN.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (figure >= kLimit)
        return LLONG_MAX;
    if (figure <= -kLimit)
        return LLONG_MIN;
    return static_cast<long long>(figure);
}

} // namespace

std::vector<ProgressSnapshot> ProgressFormatter::feed(const std::string &piece)
{
    std::vector<ProgressSnapshot> done;
    m_pending += piece;
    size_t start = 0;
    for (size_t newline = m_pending.find('\n', start); newline != std::string::npos;
         newline = m_pending.find('\n', start)) {
        takeLine(m_pending.substr(start, newline - start), done);
        start = newline + 1;
    }
    m_pending.erase(0, start);
    return done;
}

void ProgressFormatter::takeLine(const std::string &line, std::vector<ProgressSnapshot> &done)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    const std::string key = trimmed(line.substr(0, equals));
    const std::string value = line.substr(equals + 1);
    const std::optional<double> figure = number(value);

    if (key == "frame") {
        if (figure)
            m_current.frame = count(*figure);
    } else if (key == "fps") {
        m_current.fps = figure.value_or(0);
    } else if (key.rfind("stream_", 0) == 0 && key.size() > 2 &&
               key.compare(key.size() - 2, 2, "_q") == 0) {
        // The first video stream's quantizer, as the old line showed it.
        if (figure && m_current.quality == 0)
            m_current.quality = *figure;
    } else if (key == "total_size") {
        m_current.totalBytes = figure ? count(*figure) : -1;
    } else if (key == "out_time_us") {
        if (figure)
            m_current.outTimeUs = *figure > 0 ? count(*figure) : 0;
    } else if (key == "bitrate") {
        // -1 marks an unknown rate, which makes format derive one from size and time.
        m_current.bitrateKbps = figure.value_or(-1);
    } else if (key == "progress") {
        m_current.end = trimmed(value) == "end";
        done.push_back(m_current);
        // The reset also lets the quantizer test take the first stream_*_q key of the next block
        // again.
        m_current = ProgressSnapshot();
    }
}

std::string ProgressFormatter::format(const ProgressSnapshot &snapshot, long long sizeOverride)
{
    char buffer[256];
    std::string line;
    if (snapshot.frame) {
        // fps is rounded by adding 0.5 and clamped into int's range before the cast, so 29.97
        // shows as 30.
        std::snprintf(
            buffer, sizeof buffer, "frame=%5lld fps=%3d q=%.1f ", *snapshot.frame,
            static_cast<int>(std::clamp(snapshot.fps + 0.5, double(INT_MIN), double(INT_MAX))),
            snapshot.quality);
        line += buffer;
    }
    // A size override replaces the reported size and forces the rate to be recomputed from it:
    // 250000 bytes over 10 s give 250000*8/10/1000 = 200 kbit/s, shown as 244 kB since a kB is
    // 1024 bytes here.
    const long long bytes = sizeOverride >= 0 ? sizeOverride : snapshot.totalBytes;
    const double seconds = static_cast<double>(snapshot.outTimeUs) / 1e6;
    double kbps = snapshot.bitrateKbps;
    if (sizeOverride >= 0 || kbps < 0)
        kbps = seconds > 0 && bytes >= 0 ? static_cast<double>(bytes) * 8 / seconds / 1000 : 0;
    std::snprintf(buffer, sizeof buffer, "size=%8.0fkB time=%.2f bitrate=%6.1fkbits/s",
                  bytes > 0 ? static_cast<double>(bytes) / 1024 : 0.0, seconds, kbps);
    line += buffer;
    return line;
}

} // namespace tools
