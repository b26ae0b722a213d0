#pragma once
// The platform is one shared library per process, as a system's libraries
// are: the viewer, Vellora, plug-ins and tests all reach the same registry,
// drive map, windows, module records and last error through it.
//
// The tree builds with hidden symbol visibility, so a module offers only what
// it marks. A public platform header opens its namespace as
//
//     namespace platform PLATFORM_API {
//
// and everything declared in that block is offered by the library: functions,
// classes with their vtables and type information (one of each per process,
// so interfaces compare equal across modules), and the static variables of
// inline functions. Helpers that a source file declares for itself stay
// hidden. A header whose definitions live outside the platform library (the
// Qt picture loader) opens its namespace without the mark.
#define PLATFORM_API __attribute__((visibility("default")))
