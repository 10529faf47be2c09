#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A folder of this fuzz process for readers that take a path, removed when the
// process ends.
class ScratchFolder
{
public:
    static QString path();

    // Writes the input as `name` below the folder (subfolders are made) and gives its path.
    static QString write(const QString &name, const uint8_t *data, std::size_t size);
};
