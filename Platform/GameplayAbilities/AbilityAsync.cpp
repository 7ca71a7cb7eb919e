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
		EndAction();
	}
}

void UAbilityAsync_WaitGameplayTagCountChanged::EndAction()
{
	if (UAbilitySystemComponent* Component = GetAbilitySystemComponent(); Component && GameplayTagCountChangedHandle.IsValid())
	{
		Component->UnregisterGameplayTagEvent(GameplayTagCountChangedHandle, Tag, EGameplayTagEventType::AnyCountChange);
		GameplayTagCountChangedHandle.Reset();
	}
	Super::EndAction();
}
