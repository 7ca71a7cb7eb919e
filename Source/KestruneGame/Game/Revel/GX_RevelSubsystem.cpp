/*
 * Finds the configured actor class on the server and spawns the revel actor from it.
 * PostInitialize asks for the class; if it is already in memory, the actor is spawned at once,
 * otherwise a load begins and its callback does the spawning. A missing, unloadable or unsuitable
 * class sets bGaveUp, after which later asks return null without another attempt.
 */
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"

#include "Engine/Assets/StreamableManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystemActor.h"
#include "KestruneGame/System/KestruneLogChannels.h"

namespace
{
	bool IsRevelActorClass(const UClass* Class)
	{
		return Class && Class->IsChildOf(AGX_RevelSubsystemActor::StaticClass());
	}
}

void UGX_RevelSubsystem::PostInitialize()
{
	Super::PostInitialize();
	const UWorld* World = GetWorld();
	// Standalone games and servers of both kinds pass this test; only clients stop here.
	if (!World || World->IsNetMode(NM_Client))
	{
		return;
	}
	if (GetSubsystemActorClass())
	{
		SpawnSubsystemActor();
	}
}

TSubclassOf<AGX_SubsystemActor> UGX_RevelSubsystem::GetSubsystemActorClass() const
{
	if (!IsRevelActorClass(RevelActor))
	{
		// The getter is const but may have to fill RevelActor or start the load, hence the cast.
		// The class is checked again afterwards because LoadRevelActor can set it before
		// returning.
		const_cast<UGX_RevelSubsystem*>(this)->LoadRevelActor();
	}
	return IsRevelActorClass(RevelActor) ? RevelActor : nullptr;
}

void UGX_RevelSubsystem::LoadRevelActor()
{
	// Repeated asks while a load is running must not start a second one.
	if (bGaveUp || (RevelActorLoadHandle.IsValid() && RevelActorLoadHandle->IsLoadingInProgress()))
	{
		return;
	}
	const TSoftClassPtr<AActor>& SoftRevelActor = UGX_RevelDeveloperSettings::GetRef().RevelActor;
	if (SoftRevelActor.IsNull())
	{
		// A programming error the game cannot play around: the revel stays without its actor.
		bGaveUp = true;
		UE_LOG(LogKestrune, Error, TEXT("%s TSoftClassPtr to AGX_RevelSubsystemActor was nullptr in developer settings"),
			TEXT("UGX_RevelSubsystem::LoadRevelActor"));
		return;
	}
	// Get only looks in memory and never loads. No spawn is needed on this path, since the caller
	// sees the class as soon as this returns.
	if (UClass* InMemory = SoftRevelActor.Get())
	{
		TakeRevelActorClass(InMemory);
		return;
	}
	UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(RevelActorLoadHandle,
		TSoftClassPtr<UObject>(SoftRevelActor.ToSoftObjectPath()), FStreamableDelegate::CreateUObject(this, &UGX_RevelSubsystem::OnRevelActorLoaded));
}

// Class must not be null, as the failure log reads its path; both callers check that first.
bool UGX_RevelSubsystem::TakeRevelActorClass(UClass* Class)
{
	if (!IsRevelActorClass(Class))
	{
		bGaveUp = true;
		UE_LOG(LogKestrune, Error, TEXT("UGX_RevelSubsystem::LoadRevelActor: the revel actor class %s is no AGX_RevelSubsystemActor; the revel has no actor."),
			*Class->GetPathName());
		return false;
	}
	RevelActor = Class;
	return true;
}

void UGX_RevelSubsystem::OnRevelActorLoaded()
{
	const TCHAR* Function = TEXT("UGX_RevelSubsystem::OnRevelActorLoaded");
	TArray<UClass*> Classes;
	if (RevelActorLoadHandle.IsValid())
	{
		RevelActorLoadHandle->GetLoadedClasses(Classes);
	}
	UClass* Class = Classes.IsEmpty() ? nullptr : Classes[0];
	if (!Class)
	{
		// Not retried: the next ask would only fail the same way.
		bGaveUp = true;
		const bool bLoadedSomething = RevelActorLoadHandle.IsValid() && RevelActorLoadHandle->GetLoadedAsset() != nullptr;
		if (bLoadedSomething)
		{
			UE_LOG(LogTemp, Warning, TEXT("%s Failed to cast RevelActorClass to UClass: %s"), Function, *GetName());
		}
		else
		{
			UE_LOG(LogTemp, Warning, TEXT("%s Failed to load asset for : %s"), Function, *GetName());
		}
		return;
	}
	if (TakeRevelActorClass(Class))
	{
		// When the ask in PostInitialize came back empty, nothing was spawned there, so it falls
		// to this callback.
		SpawnSubsystemActor();
	}
}
