// UGX_RevelMemberComponent: makes its actor a revel member. On the server, RegisterToRevel gives it a
// revel id and a data object of RevelMemberObjectTypeClass in the world's member list (at begin play
// when RegisterToRevelOnBeginPlay is set); end play unregisters it. Every machine finds the list at
// begin play. The component does not replicate by itself: RevelId reaches clients when the owner sets
// it to replicate.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelTypes.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_RevelMemberDataObject;
class UGX_RevelMemberListComponent;

class UGX_RevelMemberComponent : public UActorComponent
{
	KCLASS_DECLARE(UGX_RevelMemberComponent, UActorComponent)

public:
	UGX_RevelMemberComponent() = default;

	TSubclassOf<UGX_RevelMemberDataObject> RevelMemberObjectTypeClass;
	FRevelId RevelId;
	bool RegisterToRevelOnBeginPlay = false;

	// With authority over a live owner, a data-object class and the member list: registers (once; a
	// second call keeps the id it has, with a warning).
	void RegisterToRevel();
	// With authority over a live owner and a data-object class: unregisters and forgets the id.
	void UnregisterFromRevel();

	bool IsRegisteredToRevel() const { return RevelId.Id >= 0; }
	FRevelId GetRevelId() const { return RevelId; }
	UGX_RevelMemberListComponent* GetRevelMemberListComponent() const;
	// The list's data object of RevelId; none without a list.
	UGX_RevelMemberDataObject* GetRevelMemberDataObject() const;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

protected:
	// Script events "RevelMemberRegistered" and "RevelMemberUnregistered".
	virtual void ReceiveRevelMemberRegistered() {}
	virtual void ReceiveRevelMemberUnregistered() {}

	// Finds the world's member list; false (logged) without the revel subsystem or its actor.
	bool TryInitialize();
	void RegisterToRevel_Internal();
	void UnregisterToRevel_Internal();

private:
	// Authority over a live owner and a live data-object class (the ensure otherwise).
	bool CanChangeMembership() const;

	TWeakObjectPtr<UGX_RevelMemberListComponent> RevelMemberListComponent;
};
