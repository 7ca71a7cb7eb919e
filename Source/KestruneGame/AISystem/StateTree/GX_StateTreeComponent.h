// UGX_StateTreeComponent: the brain that runs a character's state tree, on the character (the pawn).
// It takes its tree from the character's behaviour data (BaseStateTree) while the character base
// pre-initialises its components, and starts it itself at begin play (RunStateTree): only where the
// owner has authority and is controlled by an AI controller, never on a client or for a pawn a player
// controls (both logged as errors; a later RunStateTree tries again).
// The context it gives the tree: "AIController" (the cached AI controller) and "Actor" (of the schema's
// context actor class: the controller, else its pawn; without a controller, the owner). The external
// data: world subsystems, the owner's components, the pawn, the AI controller and other actors. Errors
// of the context fill are logged (visual log, LogStateTree) when the caller asks for them.
// It also holds the hand-over buffer of a planned path: one task sets world locations in it, the next
// takes them out (ConsumePathPoints appends them to the caller's array and empties the buffer).
// Game thread only; the tree runs only on the authority.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/Core/GX_ActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "StateTree/StateTreeComponent.h"

class AAIController;
class UBrainComponent;

class UGX_StateTreeComponent : public UStateTreeComponent, public IGX_ActorComponentInterface
{
	KCLASS(UGX_StateTreeComponent, UStateTreeComponent,
		KCLASS_META("BlueprintSpawnableComponent", ""), KCLASS_META("ClassGroupNames", "Custom"),
		KCLASS_META("HideCategories", "Activation Collision Sockets Collision"))

public:
	UGX_StateTreeComponent();

	void BeginPlay() override;
	// IGX_ActorComponentInterface: the tree of the owner's behaviour data.
	void PreInitialize() override;

	// Starts the tree (see the banner).
	void RunStateTree();
	void StopStateTree();
	void PauseLogic(const FString& Reason) override;
	// Copies tree, parameters and overrides into the component's reference, then syncs the parameters.
	void SetStateTreeReference(const FStateTreeReference& InReference);

	bool SetContextRequirements(FStateTreeExecutionContext& Context, bool bLogErrors = false) override;
	bool CollectExternalData(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
		const TArray<FStateTreeExternalDataDesc>& Descs, TArray<FStateTreeDataView>& OutDataViews) const override;

	// Replaces the buffer with Points.
	void SetPathPoints(const TArray<FVector>& Points);
	// Appends the buffer to OutPoints (not emptied first) and empties the buffer.
	void ConsumePathPoints(TArray<FVector>& OutPoints);
	[[nodiscard]] const TArray<FVector>& GetPathPoints() const { return PathPoints; }
	[[nodiscard]] AAIController* GetCachedAIController() const { return CachedAIController.Get(); }

private:
	bool SetContextRequirements_Internal(UBrainComponent& BrainComponent, FStateTreeExecutionContext& Context, bool bLogErrors);

	TWeakObjectPtr<AAIController> CachedAIController;
	TArray<FVector> PathPoints;
	// Bound once: binding anew each tick would allocate each tick.
	FOnCollectStateTreeExternalData CollectDelegate;
};
