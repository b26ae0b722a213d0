// What the control does for its document streams: the box of a file that
// cannot be opened, and starting downloads.
#include "control/object/CDjVuCtl.h"
#include "control/object/ControlMessageBox.h"

namespace vellora {

void CDjVuCtl::FailedToOpen(const std::string& path) {
    ShowControlMessageBox(window_, path, "Failed to open");
    RecreateEmptyInstance();
}

bool CDjVuCtl::StartDownload(dataDownLoad& document, const std::u16string& address) {
    return streams_.StartDownload(document, address);
}

}  // namespace vellora
