#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The test DVD (tests/fixtures/make_dvd.sh) as libdvdread describes it: title set 1 holds a
// 15 s title of five cells, title set 2 an 8 s title of one.
namespace dvdfixture
{

QString root();     // the folder holding VIDEO_TS
QString isoImage(); // the same disc as an image

struct Cell {
    long long first = 0;
    long long last = 0;
    double start = 0; // seconds from the title's start, from the cells' playback times
    double end = 0;
};

// The cells of the title set's first program chain; empty when the IFO cannot be read.
std::vector<Cell> cells(const QString &root, int titleSet);
// The VOBU start sectors of the IFO's address map.
std::vector<long long> vobuStarts(const QString &root, int titleSet);

// A NAV pack's presentation start (90 kHz); -1 when the sector is not a NAV pack.
int64_t navStart(const QString &root, int titleSet, long long sector);

// The converter's DVD input text for sectors first..last of a title set.
std::string source(const QString &root, int titleSet, long long first, long long last, int audio,
                   int subpicture);

} // namespace dvdfixture
