/*
 * Builds the actor around its single member list component. The default constructor forwards to
 * the one taking a component class, so both create the list under the same name and flags.
 */
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"

#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"

KCLASS_DEFINE(AGX_RevelSubsystemActor, KCLASS_FLAGS(CLASS_Transient),
	KPROPERTY(RevelMemberListComponent, CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

AGX_RevelSubsystemActor::AGX_RevelSubsystemActor() : AGX_RevelSubsystemActor(UGX_RevelMemberListComponent::StaticClass())
{
}

AGX_RevelSubsystemActor::AGX_RevelSubsystemActor(UClass* ListComponentClass)
{
	PrimaryActorTick.bCanEverTick = false;
	// Null or an unrelated class falls back to the plain list, so NewObject below gets a
	// compatible class.
	if (!ListComponentClass || !ListComponentClass->IsChildOf(UGX_RevelMemberListComponent::StaticClass()))
	{
		ListComponentClass = UGX_RevelMemberListComponent::StaticClass();
	}
	EObjectFlags SubFlags = RF_DefaultSubObject;
	// The component of the class default object is itself a template, so it is flagged as an
	// archetype.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		SubFlags |= RF_ArchetypeObject;
	}
	RevelMemberListComponent =
		NewObject<UGX_RevelMemberListComponent>(this, ListComponentClass, FName(TEXT("RevelMemberListComponent")), SubFlags);
}
