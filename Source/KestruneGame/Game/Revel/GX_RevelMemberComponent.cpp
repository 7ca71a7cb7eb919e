/*
 * Ties an actor's membership in the revel to its play time. BeginPlay looks up the world's member
 * list and keeps a weak pointer to it, and registration then asks that list for an id. RevelId is
 * the sole record of being registered: zero or above means yes. It replicates, while the list
 * pointer is found locally on each machine. Until TryInitialize has found the list, registering
 * and unregistering do nothing.
 */
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Net/UnrealNetwork.h"

KCLASS_DEFINE(UGX_RevelMemberComponent, KPROPERTY(RevelMemberObjectTypeClass, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(RevelId, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly), KPROPERTY(RegisterToRevelOnBeginPlay, CPF_Edit | CPF_BlueprintVisible))

void UGX_RevelMemberComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_RevelMemberComponent, RevelId);
}

UGX_RevelMemberListComponent* UGX_RevelMemberComponent::GetRevelMemberListComponent() const
{
	return RevelMemberListComponent.Get();
}

UGX_RevelMemberDataObject* UGX_RevelMemberComponent::GetRevelMemberDataObject() const
{
	const UGX_RevelMemberListComponent* List = RevelMemberListComponent.Get();
	// Looked up by id on each call and not cached, so the answer follows RevelId, including an id
	// that arrived by replication.
	return IsValid(List) ? List->GetRevelMemberDataObjectByRevelId(RevelId) : nullptr;
}

void UGX_RevelMemberComponent::BeginPlay()
{
	Super::BeginPlay();
	// TryInitialize stands first so that the list is found even when automatic registration is
	// off; a later manual RegisterToRevel depends on it.
	if (TryInitialize() && RegisterToRevelOnBeginPlay)
	{
		RegisterToRevel();
	}
}

void UGX_RevelMemberComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// A member that never registered has nothing to leave (and nothing to report).
	if (IsRegisteredToRevel())
	{
		// A client holding a replicated id gets this far too; CanChangeMembership then stops the
		// call there.
		UnregisterFromRevel();
	}
}

bool UGX_RevelMemberComponent::TryInitialize()
{
	const TCHAR* Function = TEXT("UGX_RevelMemberComponent::TryInitialize");
	UWorld* World = GetWorld();
	UGX_RevelSubsystem* Subsystem = World ? World->GetSubsystem<UGX_RevelSubsystem>() : nullptr;
	if (!IsValid(Subsystem))
	{
		UE_LOG(LogKestrune, Error, TEXT("%s: RevelSubsystem does not exit, which is always should"), Function);
		return false;
	}
	AGX_RevelSubsystemActor* Actor = Subsystem->GetActor<AGX_RevelSubsystemActor>();
	if (!IsValid(Actor))
	{
		UE_LOG(LogKestrune, Error, TEXT("%s: RevelSubsystemActor does not exit, which is always should"), Function);
		return false;
	}
	RevelMemberListComponent = Actor->GetRevelMemberListComponent();
	return true;
}

bool UGX_RevelMemberComponent::CanChangeMembership() const
{
	const AActor* Owner = GetOwner();
	// Refuses without a message, because clients come through here in normal play when
	// RegisterToRevelOnBeginPlay is set. The ensure below is thus reached only with authority,
	// where a missing class is a setup mistake.
	if (!IsValid(Owner) || !Owner->HasAuthority())
	{
		return false;
	}
	return ensureMsgf(RevelMemberObjectTypeClass.Get() != nullptr, TEXT("RevelMemberObjectTypeClass was not set in %s"), *GetName());
}

void UGX_RevelMemberComponent::RegisterToRevel()
{
	if (!CanChangeMembership())
	{
		return;
	}
	if (IsRegisteredToRevel())
	{
		UE_LOG(LogKestrune, Warning, TEXT("UGX_RevelMemberComponent::RegisterToRevel: %s is registered already (revel id %d); nothing new was registered."),
			*GetPathName(), RevelId.Id);
		return;
	}
	RegisterToRevel_Internal();
}

void UGX_RevelMemberComponent::RegisterToRevel_Internal()
{
	UGX_RevelMemberListComponent* List = RevelMemberListComponent.Get();
	if (!IsValid(List))
	{
		return;
	}
	RevelId = List->RegisterRevelMember(this, RevelMemberObjectTypeClass);
	// The list may hand back a negative id, which counts as not registered; the event is then not
	// raised.
	if (IsRegisteredToRevel())
	{
		ReceiveRevelMemberRegistered();
	}
}

void UGX_RevelMemberComponent::UnregisterFromRevel()
{
	if (!CanChangeMembership())
	{
		return;
	}
	// Whether the member is registered is not tested here; EndPlay does that before it calls.
	UnregisterToRevel_Internal();
}

void UGX_RevelMemberComponent::UnregisterToRevel_Internal()
{
	UGX_RevelMemberListComponent* List = RevelMemberListComponent.Get();
	if (!IsValid(List))
	{
		return;
	}
	List->UnregisterRevelMember(this);
	// Cleared after the list call, so the list still sees the component with its old id, and
	// before the event, whose handlers can therefore no longer reach the data object through that
	// id.
	RevelId = FRevelId();
	ReceiveRevelMemberUnregistered();
}
