// BP_RevelMemberData: the revel state of a character of the content. The game's revel rules live in
// script; the content's characters carry no state of their own yet beyond their id.
#pragma once

#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"

class UBP_RevelMemberData : public UGX_RevelMemberDataObject
{
	KCLASS(UBP_RevelMemberData, UGX_RevelMemberDataObject, KCLASS_CONTENT("/Game/Revel/BP_RevelMemberData"))

public:
	UBP_RevelMemberData() = default;
};
