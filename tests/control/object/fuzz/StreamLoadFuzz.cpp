// Loads a control from a stream of any bytes: it must answer S_OK or an
// error, never read past the data or allocate what a length claims.
#include <cstddef>
#include <cstdint>

#include "platform/com/Storage.h"
#include "tests/control/object/fuzz/ControlLoadFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* control = new vellora::CDjVuCtl(fuzz_support::MissingPlugin());
    platform::IStream* stream = nullptr;
    if (platform::CreateMemoryStream(std::string(reinterpret_cast<const char*>(data), size), &stream) ==
        platform::S_OK) {
        control->Load(stream);
        stream->Release();
    }
    control->Release();
    return 0;
}
