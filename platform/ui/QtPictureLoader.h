#pragma once
// The picture loader over Qt's image readers (BMP, JPEG, GIF, PNG and the
// formats of the installed image plug-ins), with our own reader for Windows
// metafiles, which Qt does not read. Files come through the file system it
// is given. Needs no display and no application object.

#include "platform/fs/FileSystem.h"
#include "platform/ui/PictureLoader.h"

namespace platform::ui {

class QtPictureLoader final : public IPictureLoader {
public:
    explicit QtPictureLoader(const IFileSystem& fs) : fs_(fs) {}
    std::optional<PictureProbe> Probe(std::string_view windowsPath) const override;
    std::optional<PictureProbe> ProbeBytes(std::string_view bytes) const override;

private:
    const IFileSystem& fs_;
};

}  // namespace platform::ui
