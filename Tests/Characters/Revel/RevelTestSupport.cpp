/*
 * Records the revel's notifications as readable strings and points the revel settings at the test
 * actor for the length of a test. The list and the data objects append to their own Events in the
 * order they are called, so a test can compare the whole sequence at once. The fixture has to swap
 * the settings before a test builds its world, because the revel actor is spawned when the world
 * starts. From there a test goes from world to subsystem to actor to list, and reads ids from the
 * list's array.
 */
#include "Characters/Revel/RevelTestSupport.h"

#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Game/Revel/GX_RevelSubsystem.h"

namespace
{
	// A null object gives -2, which keeps it apart from -1, the id of a member that is not
	// registered.
	FString IdOf(const UGX_RevelMemberDataObject* DataObject)
	{
		return FString::Printf(TEXT("%d"), DataObject ? DataObject->GetRevelId().Id : -2);
	}
}

void UTestRevelList::ReceiveRevelMemberRegistered(UGX_RevelMemberDataObject* DataObject)
{
	Events.Add(TEXT("registered ") + IdOf(DataObject));
}

void UTestRevelList::ReceiveRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject)
{
	Events.Add(TEXT("unregistered ") + IdOf(DataObject));
}

// This hook writes "unregistering" and the Receive hook writes "unregistered", so the log shows
// which of the two ran first.
void UTestRevelList::OnRevelMemberUnregistered(UGX_RevelMemberDataObject* DataObject)
{
	Events.Add(TEXT("unregistering ") + IdOf(DataObject));
}

void UTestRevelData::ReceiveInitialize(UObject* WorldContext, AActor* OwnerActor)
{
	Events.Add(TEXT("initialize ") + (OwnerActor ? OwnerActor->GetName() : FString(TEXT("None"))));
}

void UTestRevelData::ReceiveDeinitialize(UObject* WorldContext)
{
	Events.Add(TEXT("deinitialize"));
}

void UTestRevelData::ReceiveRegisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem)
{
	Events.Add(InCallbackSubsystem ? TEXT("callbacks") : TEXT("callbacks without a subsystem"));
}

void UTestRevelData::ReceiveUnregisterCallbacks(UGX_CallbackSubsystem* InCallbackSubsystem)
{
	Events.Add(TEXT("uncallbacks"));
}

void UTestRevelData::ReceiveOnPlayerStateChanged(bool IsPlayerController, APlayerState* InPlayerState)
{
	Events.Add(FString::Printf(TEXT("player state %s %s"), IsPlayerController ? TEXT("true") : TEXT("false"),
		InPlayerState ? *InPlayerState->GetName() : TEXT("None")));
}

ATestRevelMember::ATestRevelMember()
{
	SetReplicates(true);
	Member = CreateDefaultSubobject<UTestRevelMemberComponent>(FName(TEXT("RevelMember")));
	Member->SetIsReplicated(true);
	Member->RevelMemberObjectTypeClass = UTestRevelData::StaticClass();
	// The static flag is copied here, at construction, so a test has to set it before it spawns
	// the member; a later change does not reach existing actors.
	Member->RegisterToRevelOnBeginPlay = bRegisterOnBeginPlay;
}

namespace RevelTest
{
	void FRevelContent::SetUp()
	{
		UGX_RevelDeveloperSettings& Settings = UGX_RevelDeveloperSettings::GetRefUnsafe();
		PreviousActor = Settings.RevelActor;
		Settings.RevelActor = TSoftClassPtr<AActor>(ATestRevelActor::StaticClass());
		ATestRevelMember::bRegisterOnBeginPlay = false;
	}

	void FRevelContent::TearDown()
	{
		UGX_RevelDeveloperSettings::GetRefUnsafe().RevelActor = PreviousActor;
		// A test may have turned the flag on. As a static it would outlive the test and make
		// members of the next one register by themselves.
		ATestRevelMember::bRegisterOnBeginPlay = false;
	}

	UTestRevelList* ListOf(UWorld* World)
	{
		// Each step passes null on, so a world without the subsystem or without a revel actor
		// gives a null list instead of a crash.
		UGX_RevelSubsystem* Subsystem = World ? World->GetSubsystem<UGX_RevelSubsystem>() : nullptr;
		ATestRevelActor* Actor = Subsystem ? Subsystem->GetActor<ATestRevelActor>() : nullptr;
		return Actor ? Actor->GetTestList() : nullptr;
	}

	UTestRevelData* DataOf(UGX_RevelMemberDataObject* Object)
	{
		return Cast<UTestRevelData>(Object);
	}

	TArray<int32> IdsOf(const UGX_RevelMemberListComponent* List)
	{
		TArray<int32> Ids;
		for (const UGX_RevelMemberDataObject* Object : List->GetRevelMemberDataObjects())
		{
			// A null entry is kept as -2 rather than skipped, so length and positions match the
			// list's array.
			Ids.Add(Object ? Object->GetRevelId().Id : -2);
		}
		return Ids;
	}
}
