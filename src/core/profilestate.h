#pragma once

#include <QString>

#include <array>

// Video CD, Super Video CD and DVD: the profiles whose format the disc standard fixes.
inline bool isDiscTargetProfile(int number)
{
    return number == 112 || number == 113 || number == 114;
}

// Today's outputs, numbered after the older profiles so that stored choices keep
// their numbers. Quality: a codec at a constant quality (CRF or its equal) chosen
// by the quality list; FitSize: H.264 in two passes to a file size; KeepAll: every
// sound and subtitle track, chapters and metadata kept beside a re-encoded picture;
// Copy: the streams copied as they are.
enum class ModernKind { None, Quality, FitSize, KeepAll, Copy };

constexpr int kFirstModernProfile = 133;
constexpr int kLastPickerButton = 142; // the last number a picker button has

inline ModernKind modernKind(int number)
{
    if (number >= 133 && number <= 136)
        return ModernKind::Quality;
    if (number == 137)
        return ModernKind::FitSize;
    if (number == 138)
        return ModernKind::KeepAll;
    if (number == 140 || number == 141)
        return ModernKind::Copy;
    return ModernKind::None;
}

inline bool isModernProfile(int number)
{
    return modernKind(number) != ModernKind::None;
}

// The active output profile as the command line reads it.
struct ProfileState {
    int activeProfile = -1;   // last number passed to selectProfile
    int currentCategory = -1; // picker category 1..14
    QString profileDescription;
    QString profileOptions;
    // By video quality position: 0 "Higher Quality" .. 4 "Lower Quality". Slots are
    // only ever overwritten; slot 0 is "*" after a profile without video.
    std::array<QString, 5> videoRateSlots;
    // Today's profiles: the encoder's own quality value (CRF) by the same positions.
    std::array<QString, 5> qualityScale;

    // The text after the first "*" of the description up to its last character:
    // "AVI-DivX Movie(*.avi)" gives ".avi". Letter case as written.
    QString profileExtension() const;

    bool isDiscTarget() const { return isDiscTargetProfile(activeProfile); }
    ModernKind modern() const { return modernKind(activeProfile); }
};

// The streams of a DVD title a profile keeps: the chosen audio stream and subtitle (burnt
// in), as the device profiles take them; or, for today's profiles that encode at a quality
// and the one that keeps everything, every audio stream as a track of its own, with
// every subtitle as a track where the container carries DVD subtitles (MKV).
enum class KeptDvdStreams { Chosen, EveryAudio, Every };

inline KeptDvdStreams keptDvdStreams(const ProfileState &profile)
{
    const ModernKind kind = profile.modern();
    if (kind != ModernKind::Quality && kind != ModernKind::KeepAll)
        return KeptDvdStreams::Chosen;
    return profile.profileExtension().compare(QLatin1String(".mkv"), Qt::CaseInsensitive) == 0
               ? KeptDvdStreams::Every
               : KeptDvdStreams::EveryAudio;
}

QString extensionOfDescription(const QString &description);
