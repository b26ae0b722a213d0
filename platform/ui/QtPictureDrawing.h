#pragma once
// Drawing and saving pictures with Qt's image readers and painter. Needs no
// display and no application object.

#include "platform/fs/FileSystem.h"
#include "platform/ui/PictureDrawing.h"

namespace platform::ui {

class QtPictureDrawing final : public IPictureDrawing {
public:
    explicit QtPictureDrawing(IFileSystem& fs) : fs_(fs) {}
    FsStatus SaveBmp(const PaintedPicture& painting, int width, int height, std::string_view target) override;

private:
    IFileSystem& fs_;
};

}  // namespace platform::ui
