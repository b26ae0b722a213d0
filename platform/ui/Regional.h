#pragma once
// The clock and the regional settings: the current local date and time, how
// the system writes them, and its decimal separator.

#include <string>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::ui {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

class IRegional {
public:
    virtual ~IRegional() = default;
    virtual LocalDateTime Now() const = 0;
    virtual std::string DecimalSeparator() const = 0;
    virtual std::string FormatDate(const LocalDateTime& t) const = 0;
    virtual std::string FormatTime(const LocalDateTime& t) const = 0;
};

// The host's clock and decimal separator (from LC_ALL, LC_NUMERIC or LANG;
// a comma, as in the program's own Russian settings, when the host names no
// regional settings). Dates and times are written the Russian way:
// "12.12.2026", "9:05:07".
class HostRegional : public IRegional {
public:
    LocalDateTime Now() const override;
    std::string DecimalSeparator() const override;
    std::string FormatDate(const LocalDateTime& t) const override;
    std::string FormatTime(const LocalDateTime& t) const override;
};

// A clock that stands still until told otherwise, with the same formats.
class FakeRegional final : public HostRegional {
public:
    LocalDateTime now{2026, 12, 12, 9, 5, 7};
    std::string decimalSeparator = ",";
    LocalDateTime Now() const override { return now; }
    std::string DecimalSeparator() const override { return decimalSeparator; }
};

}  // namespace platform::ui
PLATFORM_API_END
