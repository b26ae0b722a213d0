#pragma once
// The picture loader over Qt's image readers (BMP, JPEG, GIF, PNG and the
// formats of the installed image plug-ins), with our own reader for Windows
// metafiles, which Qt does not read. Needs no display and no application
// object.

#include "platform/ui/PictureLoader.h"

namespace platform::ui {

class QtPictureLoader final : public IPictureLoader {
public:
    std::optional<PictureProbe> Probe(const std::filesystem::path& hostFile) const override;
};

}  // namespace platform::ui
