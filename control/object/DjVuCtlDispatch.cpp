#include "control/object/DjVuCtlProperties.h"
#include "control/object/IDjVuCtl.h"

namespace vellora {

using platform::DispProperty;
using platform::DispReadOnly;

namespace {

// One member a row of the property table, calling the interface's slots.
#define VELLORA_MEMBER_GetPut(name, id) DispProperty<&IDjVuCtl::get_##name, &IDjVuCtl::put_##name>(u"" #name, id)
#define VELLORA_MEMBER_PutGet(name, id) VELLORA_MEMBER_GetPut(name, id)
#define VELLORA_MEMBER_GetOnly(name, id) DispReadOnly<&IDjVuCtl::get_##name>(u"" #name, id)
#define VELLORA_MEMBER(name, dispid, type, slots, ...) VELLORA_MEMBER_##slots(name, dispid),

// The methods, after the properties.
#define VELLORA_METHOD(name, dispid) platform::DispMethod<&IDjVuCtl::name>(u"" #name, dispid),

const platform::DispatchMember kMembers[] = {VELLORA_DJVUCTL_PROPERTIES(VELLORA_MEMBER) VELLORA_DJVUCTL_METHODS(VELLORA_METHOD)};

#undef VELLORA_METHOD

#undef VELLORA_MEMBER
#undef VELLORA_MEMBER_GetOnly
#undef VELLORA_MEMBER_PutGet
#undef VELLORA_MEMBER_GetPut

}  // namespace

platform::DispatchTable DjVuCtlDispatchTable() { return kMembers; }

}  // namespace vellora
