/*
 * Keeps a stack of widgets per layer tag for one local player and switches widgets on and off as
 * the stacks change. Both push calls end in CreateAndPush, which deactivates the old top before it
 * activates the new one; removing the top wakes the widget below. Ownership runs through outers:
 * widgets created here sit inside the layout and the layout inside its player, and the lookups
 * from widget to controller follow that chain. The asynchronous push counts input suspensions
 * until its load settles.
 */
#include "Online/CommonGame/PrimaryGameLayout.h"

#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Online/CommonGame/CommonLocalPlayer.h"
#include "Online/CommonGame/GameUIManagerSubsystem.h"

DEFINE_LOG_CATEGORY_STATIC(LogCommonGame, Log, All);

void UCommonActivatableWidget::ActivateWidget()
{
	if (bIsActive)
	{
		return;
	}
	// The flag changes before the callbacks run, so a handler that calls ActivateWidget again
	// returns early instead of recursing. DeactivateWidget does the same.
	bIsActive = true;
	NativeOnActivated();
	OnActivatedEvent.Broadcast();
}

void UCommonActivatableWidget::DeactivateWidget()
{
	if (!bIsActive)
	{
		return;
	}
	bIsActive = false;
	NativeOnDeactivated();
	OnDeactivatedEvent.Broadcast();
}

APlayerController* UCommonActivatableWidget::GetOwningPlayer() const
{
	// Walks from the widget out to its layout, then to the player and its controller. A widget
	// outside a layout has no owning player.
	const UPrimaryGameLayout* Layout = GetTypedOuter<UPrimaryGameLayout>();
	const UCommonLocalPlayer* Player = Layout ? Layout->GetOwningLocalPlayer() : nullptr;
	return Player ? Player->PlayerController : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (!GameInstance)
	{
		// A game instance can itself be the context object, which covers calls made when no world
		// leads to one.
		GameInstance = Cast<UGameInstance>(WorldContextObject);
	}
	return GameInstance ? GetPrimaryGameLayout(Cast<UCommonLocalPlayer>(GameInstance->GetFirstGamePlayer())) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(APlayerController* PlayerController)
{
	return PlayerController ? GetPrimaryGameLayout(Cast<UCommonLocalPlayer>(PlayerController->GetLocalPlayer())) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const UCommonLocalPlayer* LocalPlayer)
{
	return LocalPlayer ? LocalPlayer->GetRootUILayout() : nullptr;
}

UCommonLocalPlayer* UPrimaryGameLayout::GetOwningLocalPlayer() const
{
	return Cast<UCommonLocalPlayer>(GetOuter());
}

void UPrimaryGameLayout::RegisterLayer(FGameplayTag LayerTag)
{
	// An existing stack is left as it is, so registering twice loses no widgets. Pushing to an
	// unregistered tag creates its stack too.
	Layers.FindOrAdd(LayerTag);
}

UCommonActivatableWidget* UPrimaryGameLayout::CreateAndPush(FGameplayTag LayerTag, UClass* WidgetClass, UCommonActivatableWidget* Prepared)
{
	UCommonActivatableWidget* Widget = Prepared;
	// A prepared widget skips the class check, which its caller has already made.
	if (!Widget)
	{
		if (!WidgetClass || !WidgetClass->IsChildOf(UCommonActivatableWidget::StaticClass()) || WidgetClass->HasAnyClassFlags(CLASS_Abstract))
		{
			UE_LOG(LogCommonGame, Error, TEXT("PushWidgetToLayerStack: %s is not a concrete activatable widget class."),
				WidgetClass ? *WidgetClass->GetName() : TEXT("null"));
			return nullptr;
		}
		Widget = NewObject<UCommonActivatableWidget>(this, WidgetClass);
	}
	if (!Widget)
	{
		return nullptr;
	}
	TArray<UCommonActivatableWidget*>& Stack = Layers.FindOrAdd(LayerTag);
	if (!Stack.IsEmpty())
	{
		// The covered widget stays in the stack. Pushing B on [A] deactivates A and leaves [A, B]
		// with B active; removing B activates A again.
		Stack.Last()->DeactivateWidget();
	}
	Stack.Add(Widget);
	Widget->ActivateWidget();
	return Widget;
}

UCommonActivatableWidget* UPrimaryGameLayout::PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass)
{
	return CreateAndPush(LayerTag, WidgetClass, nullptr);
}

TSharedPtr<FStreamableHandle> UPrimaryGameLayout::PushWidgetToLayerStackAsync(FGameplayTag LayerTag, bool bSuspendInputUntilComplete,
	TSoftClassPtr<UCommonActivatableWidget> ActivatableWidgetClass, TFunction<void(EAsyncWidgetLayerState, UCommonActivatableWidget*)> StateFunc)
{
	if (bSuspendInputUntilComplete)
	{
		// A counter and not a flag, because loads can overlap: with two pending the count is 2,
		// and it reaches 0 only when both have settled.
		++InputSuspensions;
	}
	// The layout may be gone before the load ends, so the callback holds it weakly. A layout
	// marked as garbage also reads as null.
	TWeakObjectPtr<UPrimaryGameLayout> WeakThis(this);
	auto Finish = [WeakThis, LayerTag, bSuspendInputUntilComplete, ActivatableWidgetClass, StateFunc]()
	{
		UPrimaryGameLayout* Self = WeakThis.Get();
		// Done ahead of the cancel branch, so a failed load gives back its suspension too.
		if (Self && bSuspendInputUntilComplete)
		{
			--Self->InputSuspensions;
		}
		UClass* WidgetClass = ActivatableWidgetClass.Get();
		if (!Self || !WidgetClass || WidgetClass->HasAnyClassFlags(CLASS_Abstract))
		{
			if (StateFunc)
			{
				StateFunc(EAsyncWidgetLayerState::Canceled, nullptr);
			}
			return;
		}
		UCommonActivatableWidget* Widget = NewObject<UCommonActivatableWidget>(Self, WidgetClass);
		if (StateFunc)
		{
			// Runs between creation and activation, so the caller can fill in the widget before
			// NativeOnActivated sees it.
			StateFunc(EAsyncWidgetLayerState::Initialize, Widget);
		}
		Self->CreateAndPush(LayerTag, WidgetClass, Widget);
		if (StateFunc)
		{
			StateFunc(EAsyncWidgetLayerState::AfterPush, Widget);
		}
	};
	FStreamableManager* Streamable = UAssetManager::IsInitialized() ? &UAssetManager::GetStreamableManager() : nullptr;
	TSharedPtr<FStreamableHandle> Handle;
	if (Streamable && !ActivatableWidgetClass.IsNull())
	{
		Handle = Streamable->RequestAsyncLoad(ActivatableWidgetClass.ToSoftObjectPath(), FStreamableDelegate::CreateLambda(Finish));
	}
	// Here StateFunc has run before this function returns, and the caller gets a null handle.
	if (!Handle)
	{
		// Nothing to stream (no class named, or no asset manager): settle now.
		Finish();
	}
	return Handle;
}

void UPrimaryGameLayout::FindAndRemoveWidgetFromLayer(UCommonActivatableWidget* ActivatableWidget)
{
	for (auto& Pair : Layers)
	{
		TArray<UCommonActivatableWidget*>& Stack = Pair.Value;
		// No null is ever pushed, so a null or unknown widget matches nothing and the call has no
		// effect.
		const int32 Index = Stack.Find(ActivatableWidget);
		if (Index == INDEX_NONE)
		{
			continue;
		}
		// Taken before RemoveAt changes the count. In [A, B, C], B has index 1 and the top is 2,
		// so removing B leaves C active; removing C activates B.
		const bool bWasTop = Index == Stack.Num() - 1;
		Stack.RemoveAt(Index);
		ActivatableWidget->DeactivateWidget();
		if (bWasTop && !Stack.IsEmpty())
		{
			Stack.Last()->ActivateWidget();
		}
		return;
	}
}

UCommonActivatableWidget* UPrimaryGameLayout::GetActiveWidget(FGameplayTag LayerTag) const
{
	const TArray<UCommonActivatableWidget*>* Stack = Layers.Find(LayerTag);
	// A layer stays in the map after its last widget goes, so an empty stack must be handled as
	// well as a missing one.
	return (Stack && !Stack->IsEmpty()) ? Stack->Last() : nullptr;
}

int32 UPrimaryGameLayout::GetNumWidgets(FGameplayTag LayerTag) const
{
	const TArray<UCommonActivatableWidget*>* Stack = Layers.Find(LayerTag);
	// Covered widgets count too, not just the active one.
	return Stack ? Stack->Num() : 0;
}
