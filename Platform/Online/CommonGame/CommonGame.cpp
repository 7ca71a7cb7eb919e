// The common game classes: UI manager and policy, common local player and controller, game instance.
#include "Core/Logging/Log.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Online/CommonGame/CommonGameInstance.h"
#include "Online/CommonGame/CommonLocalPlayer.h"
#include "Online/CommonGame/CommonPlayerController.h"
#include "Online/CommonGame/GameUIManagerSubsystem.h"
#include "Online/CommonGame/PrimaryGameLayout.h"
#include "Online/CommonUser/CommonUserSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogCommonGameInstance, Log, All);

UGameUIPolicy::UGameUIPolicy()
{
	LayoutClass = UPrimaryGameLayout::StaticClass();
}

UPrimaryGameLayout* UGameUIPolicy::GetRootLayout(const UCommonLocalPlayer* LocalPlayer) const
{
	// Find gives a pointer to the map's value, itself a pointer, hence the double indirection. A
	// null or unknown player has no entry and yields null.
	UPrimaryGameLayout* const* Layout = RootLayouts.Find(LocalPlayer);
	return Layout ? *Layout : nullptr;
}

void UGameUIPolicy::NotifyPlayerAdded(UCommonLocalPlayer* LocalPlayer)
{
	// The same player can be reported twice, by AddLocalPlayer and again by
	// PlayerControllerInitialized. The second report must not replace the layout, or the widgets
	// already pushed on the first would be lost from view.
	if (!LocalPlayer || RootLayouts.Contains(LocalPlayer))
	{
		return;
	}
	// LayoutClass reads as null when it was cleared or given a class that is not a layout, so the
	// base layout stands in.
	UClass* Class = LayoutClass ? LayoutClass.Get() : UPrimaryGameLayout::StaticClass();
	// The player must be the outer, because GetOwningLocalPlayer finds the player through it. If
	// NewObject refuses the class, nothing is stored and a later report can try again.
	if (UPrimaryGameLayout* Layout = NewObject<UPrimaryGameLayout>(LocalPlayer, Class))
	{
		RootLayouts.Add(LocalPlayer, Layout);
	}
}

void UGameUIPolicy::NotifyPlayerRemoved(UCommonLocalPlayer* LocalPlayer)
{
	// Layout points into the map, so the object is marked before Remove makes that pointer
	// invalid. Collection later frees the widgets created inside the layout with it.
	if (UPrimaryGameLayout* const* Layout = RootLayouts.Find(LocalPlayer))
	{
		(*Layout)->MarkAsGarbage();
		RootLayouts.Remove(LocalPlayer);
	}
}

bool UGameUIManagerSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	// A game's own manager replaces this one.
	TArray<UClass*> Derived;
	// The check starts from the object's own class, so it also works for derived managers. With a
	// chain Base, A, B only B finds no derived class and is created; two siblings would both be
	// created.
	GetDerivedClasses(GetClass(), Derived, true);
	return Derived.IsEmpty();
}

void UGameUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// A policy that a derived manager set before calling this Initialize is kept.
	if (!CurrentPolicy)
	{
		UClass* PolicyClass = DefaultUIPolicyClass ? DefaultUIPolicyClass.Get() : UGameUIPolicy::StaticClass();
		SwitchToPolicy(NewObject<UGameUIPolicy>(this, PolicyClass));
	}
}

void UGameUIManagerSubsystem::Deinitialize()
{
	// From here on the Notify calls do nothing and GetRootUILayout returns null.
	CurrentPolicy = nullptr;
	Super::Deinitialize();
}

void UGameUIManagerSubsystem::NotifyPlayerAdded(UCommonLocalPlayer* LocalPlayer)
{
	if (CurrentPolicy)
	{
		CurrentPolicy->NotifyPlayerAdded(LocalPlayer);
	}
}

void UGameUIManagerSubsystem::NotifyPlayerRemoved(UCommonLocalPlayer* LocalPlayer)
{
	if (CurrentPolicy)
	{
		CurrentPolicy->NotifyPlayerRemoved(LocalPlayer);
	}
}

void UGameUIManagerSubsystem::PlayerControllerInitialized(APlayerController* PlayerController)
{
	if (!IsValid(PlayerController) || !PlayerController->IsLocalController())
	{
		return;
	}
	// Entries of dead controllers are dropped on each call, so the list does not grow as
	// controllers are replaced.
	InitializedControllers.RemoveAll([](const TWeakObjectPtr<APlayerController>& Each) { return !Each.IsValid(); });
	// A repeated call adds no second entry, but it still broadcasts below.
	InitializedControllers.AddUnique(PlayerController);
	// A player added before this manager had its policy gets its layout now.
	if (UCommonLocalPlayer* LocalPlayer = Cast<UCommonLocalPlayer>(PlayerController->GetLocalPlayer()))
	{
		// This comes before the broadcast, so that listeners can already find the layout.
		NotifyPlayerAdded(LocalPlayer);
	}
	OnPlayerControllerInitialized.Broadcast(PlayerController);
}

bool UGameUIManagerSubsystem::IsPlayerControllerInitialized(const APlayerController* PlayerController) const
{
	// The const_cast only serves to build the weak pointer. Entries match on slot index and serial
	// number, so a new controller in a reused slot is not taken for an old one.
	return IsValid(PlayerController) && InitializedControllers.Contains(TWeakObjectPtr<APlayerController>(const_cast<APlayerController*>(PlayerController)));
}

UPrimaryGameLayout* UCommonLocalPlayer::GetRootUILayout() const
{
	// The layout is looked up on each call and not cached, so a removed layout or a switched
	// policy shows at once. A null at any step ends in null.
	const UGameInstance* GameInstance = GetGameInstance();
	const UGameUIManagerSubsystem* Manager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
	const UGameUIPolicy* Policy = Manager ? Manager->GetCurrentUIPolicy() : nullptr;
	return Policy ? Policy->GetRootLayout(this) : nullptr;
}

void ACommonPlayerController::ReceivedPlayer()
{
	Super::ReceivedPlayer();
	// The cast gives null for a missing player or a plain ULocalPlayer, and then nothing is
	// broadcast.
	if (UCommonLocalPlayer* LocalPlayer = Cast<UCommonLocalPlayer>(GetLocalPlayer()))
	{
		LocalPlayer->OnPlayerControllerSet.Broadcast(LocalPlayer, this);
	}
}

void UCommonGameInstance::Init()
{
	Super::Init();
	if (UCommonUserSubsystem* UserSubsystem = GetSubsystem<UCommonUserSubsystem>())
	{
		// HandleSystemMessage is virtual, so this binding reaches a derived game instance's
		// override.
		UserSubsystem->OnHandleSystemMessage.AddUObject(this, &UCommonGameInstance::HandleSystemMessage);
	}
}

int32 UCommonGameInstance::AddLocalPlayer(ULocalPlayer* NewPlayer, int32 ControllerId)
{
	const int32 Index = Super::AddLocalPlayer(NewPlayer, ControllerId);
	// A player the base class refused gets no layout. One that is not a UCommonLocalPlayer is
	// passed on as null, which UGameUIPolicy ignores.
	if (Index != INDEX_NONE)
	{
		if (UGameUIManagerSubsystem* Manager = GetSubsystem<UGameUIManagerSubsystem>())
		{
			Manager->NotifyPlayerAdded(Cast<UCommonLocalPlayer>(NewPlayer));
		}
	}
	return Index;
}

bool UCommonGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
	// The reverse order of AddLocalPlayer: the layout is dropped before the base class lets go of
	// the player.
	if (UGameUIManagerSubsystem* Manager = GetSubsystem<UGameUIManagerSubsystem>())
	{
		Manager->NotifyPlayerRemoved(Cast<UCommonLocalPlayer>(ExistingPlayer));
	}
	return Super::RemoveLocalPlayer(ExistingPlayer);
}

void UCommonGameInstance::HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message)
{
	UE_LOG(LogCommonGameInstance, Error, TEXT("%s: %s (%s)"), *Title.ToString(), *Message.ToString(), *MessageType.ToString());
}

#include "Online/CommonSession/CommonSessionSubsystem.h"
#include "Online/OnlineClasses.h"

void RegisterOnlineClasses()
{
	// The static's initialiser runs once, even with several threads calling, so later calls cost
	// nothing. The StaticClass calls are made for their effect and their results are dropped.
	static const bool bRegistered = []()
	{
		UCommonUserSubsystem::StaticClass();
		UCommonSessionSubsystem::StaticClass();
		UCommonSession_HostSessionRequest::StaticClass();
		UGameUIManagerSubsystem::StaticClass();
		UGameUIPolicy::StaticClass();
		UPrimaryGameLayout::StaticClass();
		UCommonActivatableWidget::StaticClass();
		UCommonLocalPlayer::StaticClass();
		ACommonPlayerController::StaticClass();
		UCommonGameInstance::StaticClass();
		return true;
	}();
	(void)bRegistered;
}
