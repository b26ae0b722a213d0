#pragma once
// The type information of the control: IDjVuCtl, the events of
// _IDjVuCtlEvents and the class DjVuCtl that joins them, as late-binding
// containers read it to find members by name and the class's event source.

#include "platform/com/TypeInfo.h"

namespace vellora {

// Each hands out a new reference; the descriptions are built once per process.
platform::HRESULT DjVuCtlInterfaceTypeInfo(platform::ITypeInfo** info);
platform::HRESULT DjVuCtlEventsTypeInfo(platform::ITypeInfo** info);
platform::HRESULT DjVuCtlClassTypeInfo(platform::ITypeInfo** info);

}  // namespace vellora
