/*
 * Runs two waits that listen to an ability system component, one for a tag's count and one for an
 * attribute's value. The factories only fill in the action; nothing is heard until Activate
 * subscribes, and an invalid component, tag or attribute makes Activate end the action at once.
 * The component is held weakly, so the callbacks check that reports may still go out, and each
 * EndAction override looks the component up again before it takes its own delegate off.
 */
#include "GameplayAbilities/AbilityAsync.h"

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemGlobals.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

void UAbilityAsync::Activate()
{
	bActivated = true;
}

void UAbilityAsync::EndAction()
{
	// An action can end from inside its own report and again from whoever holds it; only the first
	// call marks it as garbage.
	if (bEnded)
	{
		return;
	}
	bEnded = true;
	MarkAsGarbage();
}

bool UAbilityAsync::ShouldBroadcastDelegates() const
{
	return !bEnded && IsValid(AbilitySystemComponent.Get());
}

void UAbilityAsync::SetAbilityActor(AActor* InActor)
{
	AbilitySystemComponent = UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(InActor);
}

void UAbilityAsync::SetAbilitySystemComponent(UAbilitySystemComponent* InAbilitySystemComponent)
{
	AbilitySystemComponent = InAbilitySystemComponent;
}

UAbilityAsync_WaitGameplayTagCountChanged* UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(AActor* TargetActor, FGameplayTag Tag)
{
	UAbilityAsync_WaitGameplayTagCountChanged* Action = NewObject<UAbilityAsync_WaitGameplayTagCountChanged>(GetTransientPackage());
	if (Action)
	{
		Action->SetAbilityActor(TargetActor);
		Action->Tag = Tag;
	}
	return Action;
}

void UAbilityAsync_WaitGameplayTagCountChanged::Activate()
{
	Super::Activate();
	UAbilitySystemComponent* Component = GetAbilitySystemComponent();
	if (!IsValid(Component) || !Tag.IsValid())
	{
		EndAction();
		return;
	}
	GameplayTagCountChangedHandle = Component->RegisterGameplayTagEvent(Tag, EGameplayTagEventType::AnyCountChange)
										.AddUObject(this, &UAbilityAsync_WaitGameplayTagCountChanged::GameplayTagCallback);
}

void UAbilityAsync_WaitGameplayTagCountChanged::GameplayTagCallback(const FGameplayTag InTag, int32 NewCount)
{
	if (ShouldBroadcastDelegates())
	{
		TagCountChanged.Broadcast(NewCount);
	}
	else
	{
		// The component still calls, but this action may no longer report, so it takes the chance
		// to unsubscribe.
		EndAction();
	}
}

void UAbilityAsync_WaitGameplayTagCountChanged::EndAction()
{
	// Unsubscribing needs the same Tag and event type that Activate used, since they select the
	// delegate the handle belongs to. Without a live component there is nothing to remove from,
	// and the reset handle makes a second call skip this step.
	if (UAbilitySystemComponent* Component = GetAbilitySystemComponent(); Component && GameplayTagCountChangedHandle.IsValid())
	{
		Component->UnregisterGameplayTagEvent(GameplayTagCountChangedHandle, Tag, EGameplayTagEventType::AnyCountChange);
		GameplayTagCountChangedHandle.Reset();
	}
	Super::EndAction();
}

UAbilityAsync_WaitAttributeChanged* UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute Attribute,
	bool OnlyTriggerOnce)
{
	UAbilityAsync_WaitAttributeChanged* Action = NewObject<UAbilityAsync_WaitAttributeChanged>(GetTransientPackage());
	if (Action)
	{
		Action->SetAbilityActor(TargetActor);
		Action->Attribute = Attribute;
		Action->OnlyTriggerOnce = OnlyTriggerOnce;
	}
	return Action;
}

void UAbilityAsync_WaitAttributeChanged::Activate()
{
	Super::Activate();
	UAbilitySystemComponent* Component = GetAbilitySystemComponent();
	if (!IsValid(Component) || !Attribute.IsValid())
	{
		EndAction();
		return;
	}
	AttributeChangedHandle = Component->GetGameplayAttributeValueChangeDelegate(Attribute).AddUObject(this, &UAbilityAsync_WaitAttributeChanged::OnAttributeChanged);
}

void UAbilityAsync_WaitAttributeChanged::OnAttributeChanged(const FOnAttributeChangeData& ChangeData)
{
	if (!ShouldBroadcastDelegates())
	{
		EndAction();
		return;
	}
	Changed.Broadcast(ChangeData.Attribute, ChangeData.NewValue, ChangeData.OldValue);
	// A listener may already have ended the action during the broadcast; EndAction then finds the
	// handle reset and bEnded set, and changes nothing.
	if (OnlyTriggerOnce)
	{
		EndAction();
	}
}

void UAbilityAsync_WaitAttributeChanged::EndAction()
{
	if (UAbilitySystemComponent* Component = GetAbilitySystemComponent(); Component && AttributeChangedHandle.IsValid())
	{
		Component->GetGameplayAttributeValueChangeDelegate(Attribute).Remove(AttributeChangedHandle);
		AttributeChangedHandle.Reset();
	}
	Super::EndAction();
}
