#pragma once
// The events of _IDjVuCtlEvents by DISPID, and the locale they are fired in.

#include "platform/com/Com.h"

namespace vellora {

inline constexpr platform::DISPID kEventPageChange = 2;
inline constexpr platform::DISPID kEventZoomChange = 3;
inline constexpr platform::DISPID kEventDisplayModeChange = 4;
inline constexpr platform::DISPID kEventBackForwardChange = 5;
inline constexpr platform::DISPID kEventScrollEvent = 6;
inline constexpr platform::DISPID kEventHyperlinkClick = 8;
inline constexpr platform::DISPID kEventPlugInError = 9;
inline constexpr platform::DISPID kEventLayoutChange = 10;
inline constexpr platform::DISPID kEventRequestPassword = 11;

// LOCALE_USER_DEFAULT
inline constexpr platform::LCID kLocaleUserDefault = 1024;

}  // namespace vellora
