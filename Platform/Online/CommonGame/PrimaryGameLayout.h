// The least of the game UI that the framework drives, headless: activatable widgets (screens that a
// player opens and dismisses), the primary game layout of a local player with its layer stacks
// (by layer tag, "UI.Layer.GameMenu"), and pushing a widget class onto a layer, now or after its
// class has loaded.
// There is no rendering or input: a widget is an object that is active or not, and dismissing it
// (DeactivateWidget) is what a player's click would do.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"

class APlayerController;
class FStreamableHandle;
class UCommonLocalPlayer;

class UCommonActivatableWidget : public UObject
{
	KCLASS(UCommonActivatableWidget, UObject)

public:
	UCommonActivatableWidget() = default;

	void ActivateWidget();
	void DeactivateWidget();
	bool IsActivated() const { return bIsActive; }
	APlayerController* GetOwningPlayer() const;

	FSimpleMulticastDelegate& OnActivated() { return OnActivatedEvent; }
	FSimpleMulticastDelegate& OnDeactivated() { return OnDeactivatedEvent; }

protected:
	virtual void NativeOnActivated() {}
	virtual void NativeOnDeactivated() {}

private:
	FSimpleMulticastDelegate OnActivatedEvent;
	FSimpleMulticastDelegate OnDeactivatedEvent;
	bool bIsActive = false;
};

enum class EAsyncWidgetLayerState : uint8
{
	Canceled,
	Initialize,
	AfterPush,
};

class UPrimaryGameLayout : public UObject
{
	KCLASS(UPrimaryGameLayout, UObject)

public:
	UPrimaryGameLayout() = default;

	// The layout of the game instance's first local player (WorldContextObject's world), or null.
	static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);
	static UPrimaryGameLayout* GetPrimaryGameLayout(APlayerController* PlayerController);
	static UPrimaryGameLayout* GetPrimaryGameLayout(const UCommonLocalPlayer* LocalPlayer);

	UCommonLocalPlayer* GetOwningLocalPlayer() const;

	void RegisterLayer(FGameplayTag LayerTag);
	bool HasLayer(FGameplayTag LayerTag) const { return Layers.Contains(LayerTag); }

	// Creates a widget of WidgetClass on top of the layer (the layer is made when missing) and
	// activates it; the widget below is deactivated. Null for an abstract or missing class.
	UCommonActivatableWidget* PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass);
	template <class T = UCommonActivatableWidget>
	T* PushWidgetToLayerStack(FGameplayTag LayerTag, TSubclassOf<T> WidgetClass)
	{
		return Cast<T>(PushWidgetToLayerStack(LayerTag, WidgetClass.Get()));
	}
	// Loads the class (a later frame), then: Initialize with the created widget before it is
	// pushed, AfterPush once it is on the layer; Canceled when the class does not load or the
	// layout went away. While bSuspendInputUntilComplete, input is suspended (IsInputSuspended).
	TSharedPtr<FStreamableHandle> PushWidgetToLayerStackAsync(FGameplayTag LayerTag, bool bSuspendInputUntilComplete,
		TSoftClassPtr<UCommonActivatableWidget> ActivatableWidgetClass,
		TFunction<void(EAsyncWidgetLayerState, UCommonActivatableWidget*)> StateFunc);

	// Removes the widget from whichever layer holds it (it is deactivated); the one below becomes active.
	void FindAndRemoveWidgetFromLayer(UCommonActivatableWidget* ActivatableWidget);
	// The widget on top of the layer, or null.
	UCommonActivatableWidget* GetActiveWidget(FGameplayTag LayerTag) const;
	int32 GetNumWidgets(FGameplayTag LayerTag) const;
	bool IsInputSuspended() const { return InputSuspensions > 0; }

private:
	UCommonActivatableWidget* CreateAndPush(FGameplayTag LayerTag, UClass* WidgetClass, UCommonActivatableWidget* Prepared);

	TMap<FGameplayTag, TArray<UCommonActivatableWidget*>> Layers;
	int32 InputSuspensions = 0;
};
