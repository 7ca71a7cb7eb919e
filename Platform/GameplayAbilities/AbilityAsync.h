// UAbilityAsync: an asynchronous action bound to one actor's ability system component, the base of
// the waits that scripts start and that report later (a tag's count changed, an attribute changed,
// an ability was given, ...).
//
// Life: a factory makes the action (in the transient package) and calls SetAbilityActor, which finds the
// actor's ability system component; Activate subscribes; the action reports through its delegates
// while ShouldBroadcastDelegates holds (it has not ended and its component lives); EndAction
// unsubscribes (subclasses) and releases the action. Ending twice does nothing.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;

class UAbilityAsync : public UObject
{
	KCLASS(UAbilityAsync, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	UAbilityAsync() = default;

	virtual void Activate();
	// Stops the action: it reports nothing more and is released.
	virtual void EndAction();
	// Whether reports may still go out.
	virtual bool ShouldBroadcastDelegates() const;

	// The ability system component of Actor (through its interface or its components).
	void SetAbilityActor(AActor* InActor);
	void SetAbilitySystemComponent(UAbilitySystemComponent* InAbilitySystemComponent);
	UAbilitySystemComponent* GetAbilitySystemComponent() const { return AbilitySystemComponent.Get(); }
	bool IsActive() const { return bActivated && !bEnded; }
	bool HasEnded() const { return bEnded; }

private:
	TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;
	bool bActivated = false;
	bool bEnded = false;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FAsyncWaitGameplayTagCountDelegate, int32, TagCount);

// Waits for the count of one tag on an actor to change (any change, parents counted as the component
// counts them) and reports the new count, until ended.
class UAbilityAsync_WaitGameplayTagCountChanged : public UAbilityAsync
{
	KCLASS(UAbilityAsync_WaitGameplayTagCountChanged, UAbilityAsync, KPROPERTY(Tag))

public:
	static UAbilityAsync_WaitGameplayTagCountChanged* WaitGameplayTagCountChangedOnActor(AActor* TargetActor, FGameplayTag Tag);

	FAsyncWaitGameplayTagCountDelegate TagCountChanged;
	FGameplayTag Tag;

	void Activate() override;
	void EndAction() override;

protected:
	virtual void GameplayTagCallback(const FGameplayTag InTag, int32 NewCount);

private:
	FDelegateHandle GameplayTagCountChangedHandle;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FAsyncWaitAttributeChangedDelegate, FGameplayAttribute, Attribute, float, NewValue, float, OldValue);

// Waits for the current value of one attribute on an actor to change and reports the attribute with its
// new and old values; with OnlyTriggerOnce it ends after the first report.
class UAbilityAsync_WaitAttributeChanged : public UAbilityAsync
{
	KCLASS(UAbilityAsync_WaitAttributeChanged, UAbilityAsync, KPROPERTY(Attribute), KPROPERTY(OnlyTriggerOnce))

public:
	static UAbilityAsync_WaitAttributeChanged* WaitForAttributeChanged(AActor* TargetActor, FGameplayAttribute Attribute, bool OnlyTriggerOnce = false);

	FAsyncWaitAttributeChangedDelegate Changed;
	FGameplayAttribute Attribute;
	bool OnlyTriggerOnce = false;

	void Activate() override;
	void EndAction() override;

protected:
	void OnAttributeChanged(const FOnAttributeChangeData& ChangeData);

private:
	FDelegateHandle AttributeChangedHandle;
};
