#pragma once
// The platform is one shared library per process, as a system's libraries
// are: the viewer, Vellora, plug-ins and tests all reach the same registry,
// drive map, windows, module records and last error through it.
//
// The tree builds with hidden symbol visibility, so a module offers only what
// it marks. A public platform header encloses its namespace, after its
// includes, in
//
//     PLATFORM_API_BEGIN
//     namespace platform { ... }
//     PLATFORM_API_END
//
// and everything declared there is offered by the library: functions (their
// definitions in the library's sources take the mark from the declaration),
// classes with their vtables and type information (one of each per process,
// so interfaces compare equal across modules), and the static variables of
// inline functions. Helpers that a source file declares for itself stay
// hidden. A header whose definitions live outside the platform library (the
// Qt picture loader) leaves the marks out.
#define PLATFORM_API_BEGIN _Pragma("GCC visibility push(default)")
#define PLATFORM_API_END _Pragma("GCC visibility pop")
