/*
 * Registers the revel's structs and classes by asking each for its reflection object. The calls
 * matter for their effect, and the results are dropped. A new revel type needs its own line here.
 */
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"
#include "KestruneGame/Game/Revel/GX_RevelTypes.h"

namespace KestruneRevelTypes
{
	void RegisterTypes()
	{
		FRevelId::StaticStruct();
		FDwellingId::StaticStruct();
		UGX_RevelMemberDataObject::StaticClass();
		UGX_RevelMemberListComponent::StaticClass();
		UGX_RevelMemberComponent::StaticClass();
		AGX_RevelSubsystemActor::StaticClass();
		UGX_RevelSubsystem::StaticClass();
	}
}
